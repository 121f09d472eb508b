#include "kelvostat/nodelist.h"

#include <array>
#include <charconv>
#include <optional>

namespace kelvostat {
namespace {

// The fields an entry has at least: keyword to speed.
constexpr std::size_t kFields = 7;

enum class Keyword { Zone, Region, Host, Node, Unknown };

Keyword KeywordOf(std::string_view word) noexcept {
  if (word == "Zone") return Keyword::Zone;
  if (word == "Region") return Keyword::Region;
  if (word == "Host") return Keyword::Host;
  if (word.empty() || word == "Hub" || word == "Pvt" || word == "Hold" || word == "Down") {
    return Keyword::Node;
  }
  return Keyword::Unknown;
}

std::optional<std::uint16_t> NumberOf(std::string_view text) noexcept {
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

std::string Blanked(std::string_view field) {
  std::string text(field);
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

}  // namespace

TNodelist TNodelist::Parse(std::string_view text) {
  TNodelist list;
  std::optional<std::uint16_t> zone;
  std::uint16_t net = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (text.empty() && !line.empty() && line.back() == '\x1A') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;

    std::array<std::string_view, kFields> fields;
    std::size_t count = 0;
    for (std::string_view rest = line; count < kFields;) {
      const std::size_t comma = rest.find(',');
      fields[count++] = rest.substr(0, comma);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    const Keyword keyword = KeywordOf(fields[0]);
    const std::optional<std::uint16_t> number = NumberOf(fields[1]);
    if (count < kFields || keyword == Keyword::Unknown || !number) {
      ++list.skipped_;
      continue;
    }
    std::uint16_t node = *number;
    switch (keyword) {
      case Keyword::Zone:
        zone = *number;
        [[fallthrough]];
      case Keyword::Region:
      case Keyword::Host:
        net = *number;
        node = 0;
        break;
      case Keyword::Node:
      case Keyword::Unknown:
        break;
    }
    if (!zone) {
      ++list.skipped_;
      continue;
    }
    list.entries_[Key(*zone, net, node)] =
        NodelistEntry{Blanked(fields[2]), Blanked(fields[3]), Blanked(fields[4])};
  }
  return list;
}

const NodelistEntry* TNodelist::Find(std::uint16_t zone, std::uint16_t net,
                                     std::uint16_t node) const noexcept {
  const auto found = entries_.find(Key(zone, net, node));
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace kelvostat
