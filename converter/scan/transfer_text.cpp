#include "converter/scan/transfer_text.h"

#include <cstring>

#include "converter/scan/transfer_masks.h"

namespace converter {
namespace {

void Masks64(const char* p, std::uint64_t& delims, std::uint64_t& stops) noexcept {
  const TTransferMasks m = TransferMasks(p);
  delims = m.delims;
  stops = m.stops;
}

}  // namespace

TTransferText::TTransferText(std::string_view transfer, const char* readableEnd) noexcept
    : text_(transfer.substr(0, kMaxSize)) {
  begin_[0] = end_[0] = 0;
  const std::string_view text = text_;
  // A text in one block, in memory that may be read a block far: its masks
  // from where it lies, the bytes past it marked as past the text. The copy
  // below for every text makes a gigabyte log of a million sessions (bench/
  // run.sh --sizes full --only realistic) take 3.6% more time on one thread.
  if (text.size() <= 64 && readableEnd != nullptr && !text.empty() &&
      readableEnd - text.data() >= 64) {
    Masks64(text.data(), delims_[0], stops_[0]);
    if (text.size() < 64) {
      const std::uint64_t inside = (std::uint64_t{1} << text.size()) - 1;
      delims_[0] |= ~inside;
      stops_[0] &= inside;
    }
    for (std::size_t b = 1; b < 4; ++b) {
      delims_[b] = ~std::uint64_t{0};
      stops_[b] = 0;
    }
    return;
  }
  // A copy in whole blocks, so that no byte past the text is read where it
  // lies; the rest of its last block is zeros, marked as past the text.
  char copy[256];
  const std::size_t blocks = (text.size() + 63) / 64;
  std::memset(copy + 64 * (blocks == 0 ? 0 : blocks - 1), 0, 64);
  const std::size_t size = text.size() < sizeof copy ? text.size() : sizeof copy;
  if (size != 0) std::memcpy(copy, text.data(), size);
  for (std::size_t b = 0; b < 4; ++b) {
    if (b < blocks) {
      Masks64(copy + 64 * b, delims_[b], stops_[b]);
    } else {
      delims_[b] = ~std::uint64_t{0};
      stops_[b] = 0;
    }
  }
  if (const std::size_t tail = text.size() % 64; tail != 0) {
    const std::uint64_t inside = (std::uint64_t{1} << tail) - 1;
    delims_[blocks - 1] |= ~inside;
    stops_[blocks - 1] &= inside;
  }
}

// The first place at or after `from` that is a delimiter (delim) or none.
std::size_t TTransferText::NextDelim(std::size_t from, bool delim) const noexcept {
  // Most texts fit in the first block.
  if (from < 64) {
    const std::uint64_t bits = (delim ? delims_[0] : ~delims_[0]) & (~std::uint64_t{0} << from);
    if (bits != 0) return static_cast<std::size_t>(__builtin_ctzll(bits));
    if (text_.size() <= 64) return delim ? 64 : 256;
    from = 64;
  }
  for (std::size_t b = from / 64; b < 4; ++b) {
    std::uint64_t bits = delim ? delims_[b] : ~delims_[b];
    if (b == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
    if (bits != 0) return 64 * b + static_cast<std::size_t>(__builtin_ctzll(bits));
  }
  return 256;
}

void TTransferText::Find(int n) noexcept {
  while (found_ < n) {
    const std::size_t from = end_[found_];
    std::size_t begin = NextDelim(from, false);
    std::size_t end = begin;
    if (begin >= text_.size()) {
      begin = end = text_.size();
    } else {
      end = NextDelim(begin, true);
    }
    ++found_;
    begin_[found_] = begin;
    end_[found_] = end;
  }
}

std::string_view TTransferText::Word(int n) noexcept {
  Find(n);
  return text_.substr(begin_[n], end_[n] - begin_[n]);
}

std::string_view TTransferText::FileNameOf(int n) noexcept {
  Find(n);
  const std::size_t begin = begin_[n];
  std::size_t end = end_[n];
  // The last stop before the word's end, looking no further back than its
  // start.
  for (std::size_t b = end / 64 + 1; b-- > begin / 64;) {
    std::uint64_t bits = stops_[b];
    if (b == end / 64) bits &= (std::uint64_t{1} << (end % 64)) - 1;
    if (b == begin / 64) bits &= ~std::uint64_t{0} << (begin % 64);
    if (bits != 0) {
      const std::size_t at = 64 * b + 63 - static_cast<std::size_t>(__builtin_clzll(bits));
      return text_.substr(at + 1, end - at - 1);
    }
  }
  return text_.substr(begin, end - begin);
}

}  // namespace converter
