// The bars of the summaries and the reports: an amount against the most of
// its kind, as a run of marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelvostat {

// The marks of an amount against the most, `width` for the most; rounded
// up, so that any amount at all shows a mark.
std::size_t BarMarks(std::uint64_t amount, std::uint64_t most, std::size_t width) noexcept;

// A bar of '#'.
std::string Bar(std::uint64_t amount, std::uint64_t most, std::size_t width);

// The bar of the sum of the parts, each part drawn in its own glyph: a part's
// marks end where the bar of the parts up to it would end, so that the whole
// is as long as the bar of the sum. One glyph a part.
std::string StackedBar(std::span<const std::uint64_t> parts, std::uint64_t most, std::size_t width,
                       std::span<const std::string_view> glyphs);

}  // namespace kelvostat
