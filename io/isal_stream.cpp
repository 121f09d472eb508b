// The inflate of ISA-L, several times as fast as zlib's on the processors
// it has kernels for. ISA-L decodes the deflate data of each member; its
// headers and check sums are read here, by zlib's rules, so that every input
// gives the bytes and the error that zlib gives it: a gzip member or a zlib
// one, any number back to back, each header field and check taken as whole
// as zlib takes it (an input that ends inside one is cut short, a wrong one
// is damaged).
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

#include "io/inflate_stream.h"
#include "platform/errors.h"

namespace io {
namespace {

constexpr unsigned kDeflated = 8;
// The gzip header's flags.
constexpr unsigned kHeaderCrc = 0x02;
constexpr unsigned kExtra = 0x04;
constexpr unsigned kName = 0x08;
constexpr unsigned kComment = 0x10;
constexpr unsigned kReservedFlags = 0xE0;
// The zlib header's flag of a preset dictionary, which a log never has.
constexpr unsigned kPresetDictionary = 0x20;

[[noreturn]] void Damaged() {
  throw platform::Exception(TGzipInflater::kDamaged);
}
[[noreturn]] void CutShort() {
  throw platform::Exception(TGzipInflater::kCutShort);
}

std::uint32_t Little32(const unsigned char* b) noexcept {
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

// The text decoded in one run of the decoder, at most (see InflateCell).
constexpr std::size_t kCellBytes = 64 * 1024;

class TIsalStream final : public TInflateStream {
 public:
  explicit TIsalStream(TInflateInput& input)
      : in_(input), state_(std::make_unique<inflate_state>()) {}

  void Read(char* out, std::size_t length, std::size_t& given, bool& finished) override {
    while (given < length && !finished) {
      if (spareAt_ < spareHeld_) {
        const std::size_t n = std::min(length - given, spareHeld_ - spareAt_);
        std::memcpy(out + given, spare_.get() + spareAt_, n);
        spareAt_ += n;
        given += n;
        continue;
      }
      if (spareFailure_) std::rethrow_exception(spareFailure_);
      switch (phase_) {
        case TPhase::kHeader:
          // The input's end after a whole member is the stream's end.
          if (!first_ && AtEnd()) {
            finished = true;
            break;
          }
          ReadHeader();
          break;
        case TPhase::kData:
          InflateCell(out, length, given);
          break;
        case TPhase::kTrailer:
          ReadTrailer();
          break;
      }
    }
  }

 private:
  enum class TPhase { kHeader, kData, kTrailer };

  // No byte left, here or in the source.
  bool AtEnd() {
    if (held_ < heldCount_ || in_.avail > 0) return false;
    return in_.ended || !in_.Refill();
  }

  // The next n bytes of the input into `to`, the bytes the decoder read
  // past its member's end first; an input that ends before is cut short.
  void Take(unsigned char* to, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      if (held_ < heldCount_) {
        to[k] = held_bytes_[held_++];
        continue;
      }
      if (in_.avail == 0 && (in_.ended || !in_.Refill())) CutShort();
      to[k] = *in_.next++;
      --in_.avail;
    }
  }
  // The same, added to the header's check sum.
  void TakeChecked(unsigned char* to, std::size_t n) {
    Take(to, n);
    headerCrc_ = crc32(headerCrc_, to, static_cast<uInt>(n));
  }

  void ReadHeader() {
    std::array<unsigned char, 8> b{};
    headerCrc_ = crc32(0L, Z_NULL, 0);
    TakeChecked(b.data(), 2);
    first_ = false;
    if (b[0] == 0x1F && b[1] == 0x8B) {
      gzip_ = true;
      TakeChecked(b.data(), 2);
      if (b[0] != kDeflated || (b[1] & kReservedFlags) != 0) Damaged();
      const unsigned flags = b[1];
      TakeChecked(b.data(), 4);  // the time
      TakeChecked(b.data(), 2);  // extra flags, the system
      if ((flags & kExtra) != 0) {
        TakeChecked(b.data(), 2);
        for (unsigned left = b[0] | unsigned{b[1]} << 8; left > 0; --left) TakeChecked(b.data(), 1);
      }
      for (const unsigned text : {kName, kComment}) {
        if ((flags & text) == 0) continue;
        do {
          TakeChecked(b.data(), 1);
        } while (b[0] != 0);
      }
      if ((flags & kHeaderCrc) != 0) {
        const auto crc = static_cast<std::uint32_t>(headerCrc_);
        Take(b.data(), 2);
        if ((b[0] | unsigned{b[1]} << 8) != (crc & 0xFFFFU)) Damaged();
      }
    } else {
      // A zlib stream: its two bytes a multiple of 31, deflate, a window of
      // at most 32 KB (a smaller one named still decodes in 32 KB).
      gzip_ = false;
      if (((unsigned{b[0]} << 8) + b[1]) % 31 != 0 || (b[0] & 0x0F) != kDeflated) Damaged();
      if ((b[0] >> 4) + 8U > 15) Damaged();
      if ((b[1] & kPresetDictionary) != 0) {
        Take(b.data(), 4);
        Damaged();
      }
    }
    isal_inflate_init(state_.get());
    state_->crc_flag = gzip_ ? ISAL_GZIP_NO_HDR : ISAL_ZLIB_NO_HDR;
    phase_ = TPhase::kData;
  }

  // How far ISA-L gets into damaged data depends on how its output is cut
  // as well as its input: the stream's text is decoded in cells of
  // kCellBytes, each call of the decoder filling what is left of the cell
  // it is in, so that the reads' lengths change nothing. A read with room
  // for the rest of the cell takes it straight into its own buffer; a
  // shorter one has it decoded into the spare and copied from there.
  void InflateCell(char* out, std::size_t length, std::size_t& given) {
    const std::size_t cellLeft = kCellBytes - static_cast<std::size_t>(made_ % kCellBytes);
    if (length - given >= cellLeft) {
      Inflate(out + given, cellLeft, given);
      return;
    }
    if (!spare_) spare_ = std::make_unique<char[]>(kCellBytes);
    spareAt_ = 0;
    spareHeld_ = 0;
    try {
      Inflate(spare_.get(), cellLeft, spareHeld_);
    } catch (...) {
      // Given once the bytes decoded before it are.
      spareFailure_ = std::current_exception();
    }
  }

  // Decodes up to `room` bytes into `out`, counting them in `given` as they
  // are made, before anything raises.
  void Inflate(char* out, std::size_t room, std::size_t& given) {
    inflate_state& s = *state_;
    // What the decoder read past the member is handed back first; it holds
    // none while it decodes.
    if (in_.avail == 0 && !in_.ended) in_.Refill();
    const std::size_t offered =
        std::min<std::size_t>(in_.avail, std::numeric_limits<std::uint32_t>::max());
    s.next_in = in_.next;
    s.avail_in = static_cast<std::uint32_t>(offered);
    s.next_out = reinterpret_cast<std::uint8_t*>(out);
    s.avail_out = static_cast<std::uint32_t>(room);
    const int rc = isal_inflate(&s);
    const std::size_t made = room - s.avail_out;
    given += made;
    made_ += made;
    // A damaged stream may leave the decoder's input anywhere.
    if (rc != ISAL_DECOMP_OK) Damaged();
    const std::size_t taken = offered - s.avail_in;
    in_.next += taken;
    in_.avail -= taken;
    if (s.block_state == ISAL_BLOCK_FINISH) {
      // The decoder has read whole bytes beyond the data's end into its bit
      // buffer, after the last byte's padding bits: the trailer's first
      // bytes, taken from there.
      const auto bits = static_cast<unsigned>(s.read_in_length);
      std::uint64_t buffered = s.read_in >> (bits % 8);
      heldCount_ = bits / 8;
      held_ = 0;
      for (std::size_t k = 0; k < heldCount_; ++k, buffered >>= 8) {
        held_bytes_[k] = static_cast<unsigned char>(buffered);
      }
      phase_ = TPhase::kTrailer;
    } else if (made == 0 && taken == 0 && in_.avail == 0 && in_.ended) {
      CutShort();
    }
  }

  void ReadTrailer() {
    std::array<unsigned char, 4> b{};
    inflate_state& s = *state_;
    if (gzip_) {
      Take(b.data(), 4);
      if (Little32(b.data()) != s.crc) Damaged();
      Take(b.data(), 4);
      if (Little32(b.data()) != s.total_out) Damaged();
    } else {
      Take(b.data(), 4);
      const std::uint32_t adler =
          std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
      if (adler != s.crc) Damaged();
    }
    phase_ = TPhase::kHeader;
  }

  TInflateInput& in_;
  std::unique_ptr<inflate_state> state_;
  TPhase phase_ = TPhase::kHeader;
  bool first_ = true;
  bool gzip_ = true;
  uLong headerCrc_ = 0;
  std::array<unsigned char, 8> held_bytes_{};
  std::size_t held_ = 0;
  std::size_t heldCount_ = 0;
  // The stream's text decoded so far, which places the cells.
  std::uint64_t made_ = 0;
  // The rest of a cell that a short read had no room for, and what stopped
  // the decoder there.
  std::unique_ptr<char[]> spare_;
  std::size_t spareAt_ = 0;
  std::size_t spareHeld_ = 0;
  std::exception_ptr spareFailure_;
};

}  // namespace

std::unique_ptr<TInflateStream> MakeIsalStream(TInflateInput& input) {
  return std::make_unique<TIsalStream>(input);
}

}  // namespace io
