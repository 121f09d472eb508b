// The scan for the ends of lines: where the CRs and LFs of a text stand.
//
// Every byte of a log that is passed over for its line breaks goes through
// this, so it works a 64-byte block at a time: one pass over the block gives
// a bit for each CR or LF in it, and the lines of the block are then found
// by counting bits, with no loop that ends at a different, unforeseeable
// place for every line. The blocks are scanned on the run's vector path
// (support/simd_path.h): a build of the block scan for each path
// (byte_scan_kernel.h), taken once per scanner, scans as many blocks as it
// must to find the next break.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/byte_scan_kernel.h"
#include "support/simd_path.h"

namespace io {

// The block scan of a path, null where the build has none; that of the
// run's path.
TBreakBlockKernel BreakBlockKernel(support::TSimdPath path) noexcept;
TBreakBlockKernel RunBreakBlockKernel() noexcept;

// Finds line breaks in a text front to back.
class TLineBreakScanner {
 public:
  // Scans with `kernel`: the run path's, unless a test asks for another.
  explicit TLineBreakScanner(TBreakBlockKernel kernel = RunBreakBlockKernel()) noexcept
      : kernel_(kernel) {}

  void Reset(const char* text, std::size_t size) noexcept {
    text_ = text;
    size_ = size;
    blockStart_ = 0;
    blockEnd_ = 0;
    mask_ = 0;
  }

  // The offset of the first CR or LF at `from` or later; the text's size
  // when there is none. Calls must not go backwards.
  std::size_t Next(std::size_t from) noexcept {
    if (from >= size_) return size_;
    // The last search found none before the block it stopped at.
    if (from < blockStart_) from = blockStart_;
    if (from < blockEnd_) {
      const std::uint64_t rest = mask_ & (~std::uint64_t{0} << (from - blockStart_));
      if (rest != 0) {
        const std::size_t at = blockStart_ + static_cast<std::size_t>(__builtin_ctzll(rest));
        return at < size_ ? at : size_;
      }
      from = blockEnd_;
    }
    return Search(from);
  }

  // The text ends earlier than it did: nothing at or past `size` is looked
  // at from now on.
  void Shorten(std::size_t size) noexcept {
    if (size < size_) size_ = size;
  }

 private:
  // Scans from `from` on for the next break, and keeps the block it stands
  // in (or the last block, when there is none) with its mask.
  std::size_t Search(std::size_t from) noexcept;

  TBreakBlockKernel kernel_;
  const char* text_ = nullptr;
  std::size_t size_ = 0;
  // The block [blockStart_, blockEnd_) the last search stopped at, and the
  // breaks in it.
  std::size_t blockStart_ = 0;
  std::size_t blockEnd_ = 0;
  std::uint64_t mask_ = 0;
};

}  // namespace io
