#include "converter/scan/confirmations.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace converter {
namespace {

// The different lengths of the names, in the order they are met.
std::vector<std::size_t> DistinctLengths(const std::vector<std::string>& names) {
  std::vector<std::size_t> lengths;
  for (const std::string& name : names) {
    if (std::find(lengths.begin(), lengths.end(), name.size()) == lengths.end()) {
      lengths.push_back(name.size());
    }
  }
  return lengths;
}

// The names in an open-addressed table, keyed by a hash of their bytes and
// their length. A line is looked up at every place once for each length the
// names have, the hash rolled from place to place: the work grows with the
// lengths, and a mailer's names have one or two.
class THashedNames {
 public:
  explicit THashedNames(const std::vector<std::string>& names)
      : names_(names), lengths_(DistinctLengths(names)) {
    std::size_t slots = 16;
    while (slots < 2 * names.size()) slots *= 2;
    mask_ = slots - 1;
    slots_.assign(slots, TSlot{});
    for (std::size_t id = 0; id < names.size(); ++id) {
      const std::string& name = names[id];
      std::uint64_t h = 0;
      for (const char c : name) h = h * kBase + static_cast<unsigned char>(c);
      const std::uint64_t key = Key(h, name.size());
      std::size_t at = static_cast<std::size_t>(key & mask_);
      while (slots_[at].name >= 0) at = (at + 1) & mask_;
      slots_[at] = {key, static_cast<std::int32_t>(id)};
    }
  }

  // Calls found(name) for every name that occurs in text, once or more.
  template <class Found>
  void Scan(std::string_view text, Found&& found) const {
    const auto byte = [&text](std::size_t at) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(text[at]));
    };
    for (const std::size_t length : lengths_) {
      if (length == 0 || length > text.size()) continue;
      std::uint64_t top = 1;  // kBase to the power length - 1
      std::uint64_t h = 0;
      for (std::size_t k = 0; k < length; ++k) {
        h = h * kBase + byte(k);
        if (k > 0) top *= kBase;
      }
      for (std::size_t at = 0;; ++at) {
        const std::uint64_t key = Key(h, length);
        for (std::size_t slot = static_cast<std::size_t>(key & mask_); slots_[slot].name >= 0;
             slot = (slot + 1) & mask_) {
          const TSlot& entry = slots_[slot];
          if (entry.key != key) continue;
          const std::string& name = names_[static_cast<std::size_t>(entry.name)];
          if (name.size() == length && text.compare(at, length, name) == 0) {
            found(entry.name);
            break;
          }
        }
        if (at + length == text.size()) break;
        h = (h - byte(at) * top) * kBase + byte(at + length);
      }
    }
  }

 private:
  static constexpr std::uint64_t kBase = 0x100000001B3u;
  struct TSlot {
    std::uint64_t key = 0;
    std::int32_t name = -1;
  };

  static std::uint64_t Key(std::uint64_t h, std::size_t length) noexcept {
    std::uint64_t k = (h + length * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
    return k ^ (k >> 29);
  }

  const std::vector<std::string>& names_;
  std::vector<std::size_t> lengths_;
  std::vector<TSlot> slots_;
  std::size_t mask_ = 0;
};

// Where the name stands in the usual confirmation of each line class: after
// the class's text at the event column; none for no class (bit 16).
struct TUsualNames {
  std::size_t at[17];
};
consteval TUsualNames MakeUsualNames() {
  TUsualNames u{};
  for (std::size_t& at : u.at) at = std::string_view::npos;
  for (std::size_t bit = 0; bit < kClassTexts.count; ++bit) {
    u.at[bit] = texts::kEventColumn - 1 + kClassTexts.texts[bit].text.size();
  }
  return u;
}
constexpr TUsualNames kUsualNames = MakeUsualNames();

}  // namespace

std::int32_t FindConfirmation(const TSession& s, std::uint16_t confirmation, std::string_view name,
                              std::int32_t from) noexcept {
  if (name.empty()) return -1;
  const std::size_t usualAt = kUsualNames.at[std::countr_zero(confirmation)];
  for (std::int32_t i = FindLineFrom(s, confirmation, from); i != -1;
       i = FindLineFrom(s, confirmation, i + 1)) {
    const std::string_view line = s.Line(i);
    if (usualAt < line.size() && line.size() - usualAt >= name.size() &&
        std::memcmp(line.data() + usualAt, name.data(), name.size()) == 0) {
      return i;
    }
    if (Contains(line, name)) return i;
  }
  return -1;
}

void FindConfirmations(const TSession& s, std::uint16_t confirmation,
                       std::span<const TConfirmationQuery> queries,
                       std::vector<std::int32_t>& found) {
  found.clear();
  std::vector<std::int32_t> lines;
  for (std::int32_t i = 0; i < s.Count(); ++i) {
    if (s.Has(i, confirmation)) lines.push_back(i);
  }

  // The distinct names, and for each the confirmation lines it stands in.
  std::unordered_map<std::string_view, std::int32_t> ids;
  std::vector<std::string> names;
  std::vector<std::int32_t> queryName(queries.size(), -1);
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (queries[k].name.empty()) continue;
    const auto [it, added] = ids.emplace(queries[k].name, static_cast<std::int32_t>(names.size()));
    if (added) names.emplace_back(queries[k].name);
    queryName[k] = it->second;
  }
  // Every (name, line) the lines hold, in line order; then, for each name,
  // the lines it stands in, side by side in one list (a line may be there
  // more than once).
  std::vector<std::pair<std::int32_t, std::int32_t>> hits;
  const THashedNames hashed(names);
  for (const std::int32_t line : lines) {
    hashed.Scan(s.Line(line), [&](std::int32_t name) { hits.emplace_back(name, line); });
  }
  std::vector<std::size_t> from(names.size() + 1, 0);
  for (const auto& hit : hits) ++from[static_cast<std::size_t>(hit.first) + 1];
  for (std::size_t n = 0; n < names.size(); ++n) from[n + 1] += from[n];
  std::vector<std::int32_t> standsIn(hits.size());
  {
    std::vector<std::size_t> next(from.begin(), from.end() - 1);
    for (const auto& hit : hits) standsIn[next[static_cast<std::size_t>(hit.first)]++] = hit.second;
  }

  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (queryName[k] < 0) {
      found.push_back(-1);
      continue;
    }
    const auto name = static_cast<std::size_t>(queryName[k]);
    const auto begin = standsIn.begin() + static_cast<std::ptrdiff_t>(from[name]);
    const auto end = standsIn.begin() + static_cast<std::ptrdiff_t>(from[name + 1]);
    const auto it = std::lower_bound(begin, end, queries[k].line);
    found.push_back(it == end ? -1 : *it);
  }
}

}  // namespace converter
