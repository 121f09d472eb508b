// The inflate of zlib: the gzip members, their headers and check sums as
// zlib reads them. Every build has it; it is what the faster engine is held
// to.
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "io/inflate_stream.h"
#include "platform/errors.h"

namespace io {
namespace {

// A gzip header (or a zlib one) found by zlib itself, with the largest window.
constexpr int kWindowBits = 15 + 32;

class TZlibStream final : public TInflateStream {
 public:
  explicit TZlibStream(TInflateInput& input) : in_(input) {
    const int rc = inflateInit2(&z_, kWindowBits);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw platform::Exception(TGzipInflater::kDamaged);
  }
  ~TZlibStream() override { inflateEnd(&z_); }
  TZlibStream(const TZlibStream&) = delete;
  TZlibStream& operator=(const TZlibStream&) = delete;

  void Read(char* out, std::size_t length, std::size_t& given, bool& finished) override {
    while (given < length && !finished) {
      if (in_.avail == 0 && !in_.ended) in_.Refill();
      if (memberEnded_) {
        // The file's end after a whole member is the stream's end; more
        // input is the next member.
        if (in_.avail == 0 && in_.ended) {
          finished = true;
          break;
        }
        inflateReset(&z_);
        memberEnded_ = false;
      }
      // Called also when the file has no more to give: zlib may still hold
      // bits of it, and output for them, that a small room did not take.
      const std::size_t room =
          std::min<std::size_t>(length - given, std::numeric_limits<uInt>::max());
      z_.next_in = in_.next;
      z_.avail_in = static_cast<uInt>(in_.avail);
      z_.next_out = reinterpret_cast<Bytef*>(out + given);
      z_.avail_out = static_cast<uInt>(room);
      const int rc = inflate(&z_, Z_NO_FLUSH);
      in_.next = z_.next_in;
      in_.avail = z_.avail_in;
      given += room - z_.avail_out;
      switch (rc) {
        case Z_OK:
          break;
        case Z_BUF_ERROR:
          // No progress without more input: read more, or, at the file's
          // end, the member (or the first, not yet begun) is cut short.
          if (in_.avail == 0 && in_.ended) throw platform::Exception(TGzipInflater::kCutShort);
          break;
        case Z_STREAM_END:
          memberEnded_ = true;
          break;
        case Z_MEM_ERROR:
          throw std::bad_alloc();
        default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
          throw platform::Exception(TGzipInflater::kDamaged);
      }
    }
  }

 private:
  TInflateInput& in_;
  z_stream z_{};
  bool memberEnded_ = false;
};

}  // namespace

std::unique_ptr<TInflateStream> MakeZlibStream(TInflateInput& input) {
  return std::make_unique<TZlibStream>(input);
}

}  // namespace io
