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
  if (line.size() >= 16) {
    const __m128i s = _mm_set1_epi8('S');
    const __m128i r = _mm_set1_epi8('R');
    const __m128i p = _mm_set1_epi8('P');
    const __m128i h = _mm_set1_epi8('H');
    const __m128i e = _mm_set1_epi8('E');
    const __m128i f = _mm_set1_epi8('f');
    const __m128i a = _mm_set1_epi8('A');
    const auto anchors = [&](std::size_t at) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
      const __m128i any =
          _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, s), _mm_cmpeq_epi8(b, r)),
                                    _mm_or_si128(_mm_cmpeq_epi8(b, p), _mm_cmpeq_epi8(b, h))),
                       _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, e), _mm_cmpeq_epi8(b, f)),
                                    _mm_cmpeq_epi8(b, a)));
      return static_cast<unsigned>(_mm_movemask_epi8(any));
    };
    const auto visit = [&](std::size_t at, unsigned mask) {
      while (mask != 0) {
        bits |= MatchAt(line, at + static_cast<std::size_t>(__builtin_ctz(mask)));
        mask &= mask - 1;
      }
    };
    std::size_t i = 0;
    for (; i + 16 <= line.size(); i += 16) visit(i, anchors(i));
    if (i < line.size()) {
      // The last 16 bytes of the line, less those the loop has seen: no
      // byte outside the line is read.
      const std::size_t last = line.size() - 16;
      visit(last, anchors(last) & (~0u << (i - last)));
    }
    return bits;
  }
#endif
  for (std::size_t i = 0; i < line.size(); ++i) bits |= MatchAt(line, i);
  return bits;
}

}  // namespace converter
