/*
 * Parses a nodelist as a stream into a map keyed by zone, net and node. Feed gathers the start of
 * a line in line_ and counts its commas; at the newline EndLine splits that start, checks it and
 * stores an entry or records a fault. The zone and net last opened carry over from line to line,
 * so the bytes must come in file order. Finish takes a last line that has no newline and moves the
 * list out, which leaves the reader spent.
 */
#include "kelvostat/nodelist.h"

#include <array>
#include <charconv>
#include <optional>

namespace kelvostat {
namespace {

// The fields an entry has at least: keyword to speed.
constexpr std::size_t kFields = 7;
// The longest line start kept before its speed: no nodelist's name,
// location and sysop come near it, and a line of junk stays this small.
constexpr std::size_t kMaxKept = 4096;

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
  // from_chars reports a value over 65535 as an error and stops at the first character that is no
  // digit, so the test of end turns away "12a".
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

std::string Blanked(std::string_view field, Charset charset) {
  std::string text = ToUtf8(field, charset);
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  return text;
}

}  // namespace

void TNodelist::Fault(std::uint64_t line, std::string what) {
  ++skipped_;
  if (faults_.size() < kFaultsTold) faults_.push_back({line, std::move(what)});
}

void NodelistReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    const std::string_view part = bytes.substr(0, newline);
    if (!lineFull_) {
      // Up to the comma before the speed: the speed's field is there, and
      // nothing after it is needed.
      std::size_t take = 0;
      // commas_ and line_ outlast the call, so a line may be split between two pieces at any byte.
      // The sixth comma ends the scan and is not kept, which leaves the six fields from keyword to
      // phone.
      while (take < part.size() && commas_ < kFields - 1) {
        if (part[take] == ',' && ++commas_ == kFields - 1) break;
        ++take;
      }
      if (commas_ == kFields - 1) lineFull_ = true;
      // line_ never grows past kMaxKept, so this subtraction cannot wrap.
      const std::size_t room = kMaxKept - line_.size();
      if (take > room) {
        take = room;
        lineFull_ = true;
      }
      line_.append(part.substr(0, take));
    }
    if (newline == std::string_view::npos) return;
    EndLine();
    bytes.remove_prefix(newline + 1);
  }
}

void NodelistReader::EndLine() {
  ++lineNumber_;
  std::string kept;
  // The swap empties line_ for the next line, while kept owns the bytes that line and fields point
  // into until the return.
  kept.swap(line_);
  std::string_view line = kept;
  const bool speedSeen = commas_ == kFields - 1;
  // lineFull_ is set by the sixth comma or by the length limit, so without that comma the limit
  // was the cause.
  const bool cutShort = lineFull_ && !speedSeen;
  commas_ = 0;
  lineFull_ = false;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == ';') return;
  if (line == "\x1A") return;
  if (cutShort) {
    list_.Fault(lineNumber_, "longer than " + std::to_string(kMaxKept) + " bytes before its speed");
    return;
  }

  std::array<std::string_view, kFields - 1> fields;
  std::size_t count = 0;
  for (std::string_view rest = line; count < fields.size();) {
    const std::size_t comma = rest.find(',');
    fields[count++] = rest.substr(0, comma);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The keyword is tested before the number of fields, so a line of plain junk is told as an
  // unknown keyword.
  const Keyword keyword = KeywordOf(fields[0]);
  if (keyword == Keyword::Unknown) {
    list_.Fault(lineNumber_, "unknown keyword " + ValidUtf8(fields[0]));
    return;
  }
  if (!speedSeen) {
    list_.Fault(lineNumber_, std::to_string(count) + " fields where an entry has at least " +
                                 std::to_string(kFields));
    return;
  }
  const std::optional<std::uint16_t> number = NumberOf(fields[1]);
  if (!number) {
    list_.Fault(lineNumber_, "no number from 0 to 65535: " + ValidUtf8(fields[1]));
    return;
  }
  std::uint16_t node = *number;
  switch (keyword) {
    case Keyword::Zone:
      // A zone is a net as well: "Zone,2" sets zone_ and net_ to 2 and is stored as 2:2/0. A
      // "Host,5020" after it changes net_ alone and is stored as 2:5020/0.
      zone_ = *number;
      haveZone_ = true;
      [[fallthrough]];
    case Keyword::Region:
    case Keyword::Host:
      net_ = *number;
      node = 0;
      break;
    case Keyword::Node:
    case Keyword::Unknown:
      break;
  }
  if (!haveZone_) {
    list_.Fault(lineNumber_, "an entry before the first Zone line");
    return;
  }
  NodelistEntry entry;
  entry.Name = Blanked(fields[2], charset_);
  if (keep_ == TNodelist::Keep::kAll) {
    entry.Location = Blanked(fields[3], charset_);
    entry.Sysop = Blanked(fields[4], charset_);
  }
  // An address that comes again replaces its earlier entry.
  list_.entries_[TNodelist::Key(zone_, net_, node)] = std::move(entry);
}

TNodelist NodelistReader::Finish() {
  // When lineFull_ is clear, this test has shown that line_ is not empty, so back() below has a
  // character to read.
  if (!line_.empty() || lineFull_) {
    // A Ctrl-Z may end the file, right after the last line or after its text.
    if (!lineFull_ && line_.back() == '\x1A') line_.pop_back();
    EndLine();
  }
  return std::move(list_);
}

const NodelistEntry* TNodelist::Find(std::uint16_t zone, std::uint16_t net,
                                     std::uint16_t node) const noexcept {
  const auto found = entries_.find(Key(zone, net, node));
  return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace kelvostat
