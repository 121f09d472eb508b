#include "io/gzip_inflater.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "platform/errors.h"

namespace io {
namespace {

// The compressed bytes read at a time, at most.
constexpr std::size_t kInputBytes = 256 * 1024;
// A gzip header (or a zlib one) found by zlib itself, with the largest window.
constexpr int kWindowBits = 15 + 32;

// A file read up to its length when it was opened, as a plain log is read; a
// file cut since gives a short read, and the stream then ends unexpectedly.
class TFileInput : public TCompressedInput {
 public:
  explicit TFileInput(platform::InputFile& file) : file_(file) {}
  std::size_t Read(unsigned char* buffer, std::size_t length) override {
    const std::int64_t left = file_.Size() - at_;
    if (left <= 0) return 0;
    const std::size_t got = file_.ReadAt(
        at_, buffer,
        static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(length))));
    at_ += static_cast<std::int64_t>(got);
    return got;
  }

 private:
  platform::InputFile& file_;
  std::int64_t at_ = 0;
};

}  // namespace

const std::string TGzipInflater::kDamaged = "Damaged compressed log";
const std::string TGzipInflater::kCutShort = "Compressed log ends unexpectedly";

bool HasGzipMagic(const char* bytes, std::size_t length) noexcept {
  return length >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

struct TGzipInflater::TStream {
  z_stream z{};
};

TGzipInflater::TGzipInflater(platform::InputFile& file, std::size_t chunkBytes)
    : fileInput_(std::make_unique<TFileInput>(file)),
      source_(*fileInput_),
      stream_(std::make_unique<TStream>()),
      inputBytes_(std::clamp<std::size_t>(chunkBytes, 1, kInputBytes)) {
  Start();
}

TGzipInflater::TGzipInflater(TCompressedInput& input, std::size_t chunkBytes)
    : source_(input),
      stream_(std::make_unique<TStream>()),
      inputBytes_(std::clamp<std::size_t>(chunkBytes, 1, kInputBytes)) {
  Start();
}

void TGzipInflater::Start() {
  input_ = std::make_unique<unsigned char[]>(inputBytes_);
  const int rc = inflateInit2(&stream_->z, kWindowBits);
  if (rc == Z_MEM_ERROR) throw std::bad_alloc();
  if (rc != Z_OK) throw platform::Exception(kDamaged);
}

TGzipInflater::~TGzipInflater() {
  inflateEnd(&stream_->z);
}

bool TGzipInflater::Refill() {
  const std::size_t got = source_.Read(input_.get(), inputBytes_);
  stream_->z.next_in = input_.get();
  stream_->z.avail_in = static_cast<uInt>(got);
  return got > 0;
}

std::size_t TGzipInflater::Read(char* out, std::size_t length) {
  z_stream& z = stream_->z;
  std::size_t given = 0;
  while (given < length && !finished_) {
    if (z.avail_in == 0 && !inputEnded_) inputEnded_ = !Refill();
    if (memberEnded_) {
      // The file's end after a whole member is the stream's end; more input
      // is the next member.
      if (z.avail_in == 0 && inputEnded_) {
        finished_ = true;
        break;
      }
      inflateReset(&z);
      memberEnded_ = false;
    }
    // Called also when the file has no more to give: zlib may still hold
    // bits of it, and output for them, that a small room did not take.
    const std::size_t room =
        std::min<std::size_t>(length - given, std::numeric_limits<uInt>::max());
    z.next_out = reinterpret_cast<Bytef*>(out + given);
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    given += room - z.avail_out;
    switch (rc) {
      case Z_OK:
        break;
      case Z_BUF_ERROR:
        // No progress without more input: read more, or, at the file's end,
        // the member (or the first, not yet begun) is cut short.
        if (z.avail_in == 0 && inputEnded_) throw platform::Exception(kCutShort);
        break;
      case Z_STREAM_END:
        memberEnded_ = true;
        break;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
        throw platform::Exception(kDamaged);
    }
  }
  return given;
}

}  // namespace io
