#include "converter/line_class.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {
namespace {

// Each text with the anchor byte it is found by and that byte's offset in it.
struct TAnchoredText {
  std::string_view text;
  std::size_t anchorOffset;
  std::uint16_t bit;
};

constexpr TAnchoredText kByS[] = {
    {"Sending '", 0, lcSending},
    {" Sent ", 1, lcSent},
    {"Session completed successfully", 0, lcCompletedSuccess},
};
constexpr TAnchoredText kByR[] = {
    {"Receiving '", 0, lcReceiving},
    {" Received ", 1, lcReceived},
};
constexpr TAnchoredText kByP[] = {
    {"Password failure?", 0, lcPasswordFailure},
    {"Password-protected session", 0, lcPasswordProtected},
    {" Part of '", 1, lcPartOf},
};
constexpr TAnchoredText kByH[] = {{" Handshake time - ", 1, lcHandshake}};
constexpr TAnchoredText kByE[] = {{": End of batch", 2, lcEndOfBatch}};
constexpr TAnchoredText kByF[] = {{" transfer protocol complete", 6, lcProtocolComplete}};
constexpr TAnchoredText kByA[] = {{"   Address : ", 3, lcAddress}};

template <std::size_t N>
std::uint16_t Match(std::string_view line, std::size_t at, const TAnchoredText (&texts)[N]) {
  std::uint16_t bits = 0;
  for (const TAnchoredText& t : texts) {
    if (at < t.anchorOffset) continue;
    const std::size_t begin = at - t.anchorOffset;
    // Most candidates fail within two bytes: test those before the call.
    if (begin + t.text.size() <= line.size() && line[begin] == t.text[0] &&
        line[begin + 1] == t.text[1] &&
        std::memcmp(line.data() + begin, t.text.data(), t.text.size()) == 0) {
      bits |= t.bit;
    }
  }
  return bits;
}

std::uint16_t MatchAt(std::string_view line, std::size_t at) {
  switch (line[at]) {
    case 'S':
      return Match(line, at, kByS);
    case 'R':
      return Match(line, at, kByR);
    case 'P':
      return Match(line, at, kByP);
    case 'H':
      return Match(line, at, kByH);
    case 'E':
      return Match(line, at, kByE);
    case 'f':
      return Match(line, at, kByF);
    case 'A':
      return Match(line, at, kByA);
    default:
      return 0;
  }
}

}  // namespace

std::uint16_t ClassifyLine(std::string_view line) noexcept {
  std::uint16_t bits = 0;
#if defined(__SSE2__)
  // Each text is found by the two bytes at its anchor: S, R or f before e;
  // P or H before a; E before n; A before d. Few places in a line hold one
  // of those pairs, so few are compared in full.
  if (line.size() >= 17) {
    const auto same = [](__m128i b, char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
    const auto pairs = [&](std::size_t at) {
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at + 1));
      const __m128i beforeE =
          _mm_or_si128(_mm_or_si128(same(b0, 'S'), same(b0, 'R')), same(b0, 'f'));
      const __m128i beforeA = _mm_or_si128(same(b0, 'P'), same(b0, 'H'));
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_and_si128(beforeE, same(b1, 'e')),
                                                    _mm_and_si128(beforeA, same(b1, 'a'))),
                                       _mm_or_si128(_mm_and_si128(same(b0, 'E'), same(b1, 'n')),
                                                    _mm_and_si128(same(b0, 'A'), same(b1, 'd'))));
      return static_cast<unsigned>(_mm_movemask_epi8(any));
    };
    const auto visit = [&](std::size_t at, unsigned mask) {
      while (mask != 0) {
        bits |= MatchAt(line, at + static_cast<std::size_t>(__builtin_ctz(mask)));
        mask &= mask - 1;
      }
    };
    std::size_t i = 0;
    for (; i + 17 <= line.size(); i += 16) visit(i, pairs(i));
    // Places up to the line's last but one byte remain (no text starts at
    // its last byte): the last 17 bytes again, less those already seen. No
    // byte outside the line is read.
    if (i + 1 < line.size()) {
      const std::size_t last = line.size() - 17;
      visit(last, pairs(last) & (~0u << (i - last)));
    }
    return bits;
  }
#endif
  for (std::size_t i = 0; i < line.size(); ++i) bits |= MatchAt(line, i);
  return bits;
}

}  // namespace converter
