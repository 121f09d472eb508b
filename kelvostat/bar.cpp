/*
 * Scales amounts to text bars, with one rounding rule in BarMarks setting the length of plain and
 * stacked bars alike.
 */
#include "kelvostat/bar.h"

#include <algorithm>
#include <cmath>

namespace kelvostat {

std::size_t BarMarks(std::uint64_t amount, std::uint64_t most, std::size_t width) noexcept {
  if (amount == 0 || most == 0) return 0;
  const double share = static_cast<double>(amount) / static_cast<double>(most);
  const auto marks = static_cast<std::size_t>(std::ceil(share * static_cast<double>(width)));
  // Caps an amount above the most, which would otherwise run past the width.
  return std::min(marks, width);
}

std::string Bar(std::uint64_t amount, std::uint64_t most, std::size_t width) {
  return std::string(BarMarks(amount, most, width), '#');
}

std::string StackedBar(std::span<const std::uint64_t> parts, std::uint64_t most, std::size_t width,
                       std::span<const std::string_view> glyphs) {
  std::string bar;
  std::uint64_t sum = 0;
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    sum += parts[i];
    // Rounds the running sum, not each part: parts 1 and 1 of most 4 at width 2 both end at mark
    // 1, so the second adds none.
    const std::size_t end = BarMarks(sum, most, width);
    for (; drawn < end; ++drawn) bar.append(glyphs[i]);
  }
  return bar;
}

}  // namespace kelvostat
