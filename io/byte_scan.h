// The scan for the ends of lines: where the CRs and LFs of a text stand.
//
// Every byte of every log goes through this, so it works a 64-byte block at
// a time: one pass over the block gives a bit for each CR or LF in it, and
// the lines of the block are then found by counting bits, with no loop that
// ends at a different, unforeseeable place for every line. The block scan
// uses SSE2 where the processor has it (every x86-64) and plain bytes
// elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace io {

// Bit k set when byte k of the 64 bytes at p is CR (13) or LF (10).
inline std::uint64_t LineBreakMask64(const char* p) noexcept {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const auto bits = [&](int k) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)))));
  };
  return bits(0) | bits(1) << 16 | bits(2) << 32 | bits(3) << 48;
#else
  std::uint64_t mask = 0;
  for (int k = 0; k < 64; ++k) {
    if (p[k] == '\r' || p[k] == '\n') mask |= std::uint64_t{1} << k;
  }
  return mask;
#endif
}

// The same for the n (< 64) bytes at p.
inline std::uint64_t LineBreakMaskTail(const char* p, std::size_t n) noexcept {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (p[k] == '\r' || p[k] == '\n') mask |= std::uint64_t{1} << k;
  }
  return mask;
}

// Finds line breaks in a text front to back, one 64-byte block at a time.
class TLineBreakScanner {
 public:
  void Reset(const char* text, std::size_t size) noexcept {
    text_ = text;
    size_ = size;
    blockStart_ = 0;
    LoadBlock();
  }

  // The offset of the first CR or LF at `from` or later; the text's size
  // when there is none. Calls must not go backwards.
  std::size_t Next(std::size_t from) noexcept {
    if (from >= size_) return size_;
    if (from >= blockStart_ + 64) {
      blockStart_ = from;
      LoadBlock();
    }
    for (;;) {
      const std::uint64_t rest = mask_ & (~std::uint64_t{0} << (from - blockStart_));
      if (rest != 0) {
        const std::size_t at = blockStart_ + static_cast<std::size_t>(__builtin_ctzll(rest));
        return at < size_ ? at : size_;
      }
      if (blockStart_ + 64 >= size_) return size_;
      blockStart_ += 64;
      from = blockStart_;
      LoadBlock();
    }
  }

  // The text ends earlier than it did: nothing at or past `size` is looked
  // at from now on.
  void Shorten(std::size_t size) noexcept {
    if (size < size_) size_ = size;
  }

 private:
  void LoadBlock() noexcept {
    const std::size_t left = size_ - blockStart_;
    mask_ = left >= 64 ? LineBreakMask64(text_ + blockStart_)
                       : LineBreakMaskTail(text_ + blockStart_, left);
  }

  const char* text_ = nullptr;
  std::size_t size_ = 0;
  std::size_t blockStart_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace io
