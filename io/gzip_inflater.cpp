#include "io/gzip_inflater.h"

#include <zlib.h>

#if defined(KELVO_HAVE_ISAL)
#include <isa-l.h>
#endif

#include <algorithm>
#include <string>

#include "io/inflate_stream.h"
#include "platform/errors.h"

namespace io {
namespace {

// The compressed bytes read at a time, at most.
constexpr std::size_t kInputBytes = 256 * 1024;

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

bool HasInflateEngine(TInflateEngine engine) noexcept {
#if defined(KELVO_HAVE_ISAL)
  return engine == TInflateEngine::kZlib || engine == TInflateEngine::kIsal;
#else
  return engine == TInflateEngine::kZlib;
#endif
}

TInflateEngine DefaultInflateEngine() noexcept {
  return HasInflateEngine(TInflateEngine::kIsal) ? TInflateEngine::kIsal : TInflateEngine::kZlib;
}

std::string InflateEngineName(TInflateEngine engine) {
#if defined(KELVO_HAVE_ISAL)
  if (engine == TInflateEngine::kIsal) {
    return "ISA-L " + std::to_string(ISAL_MAJOR_VERSION) + "." +
           std::to_string(ISAL_MINOR_VERSION) + "." + std::to_string(ISAL_PATCH_VERSION);
  }
#else
  (void)engine;
#endif
  return std::string("zlib ") + zlibVersion();
}

TGzipInflater::TGzipInflater(platform::InputFile& file, std::size_t chunkBytes,
                             TInflateEngine engine)
    : fileInput_(std::make_unique<TFileInput>(file)),
      source_(*fileInput_),
      inputBytes_(std::clamp<std::size_t>(chunkBytes, 1, kInputBytes)) {
  Start(engine);
}

TGzipInflater::TGzipInflater(TCompressedInput& input, std::size_t chunkBytes, TInflateEngine engine)
    : source_(input), inputBytes_(std::clamp<std::size_t>(chunkBytes, 1, kInputBytes)) {
  Start(engine);
}

TGzipInflater::~TGzipInflater() = default;

void TGzipInflater::Start(TInflateEngine engine) {
  input_ = std::make_unique<TInflateInput>(source_, inputBytes_);
#if defined(KELVO_HAVE_ISAL)
  if (engine == TInflateEngine::kIsal) stream_ = MakeIsalStream(*input_);
#else
  (void)engine;
#endif
  if (!stream_) stream_ = MakeZlibStream(*input_);
}

std::size_t TGzipInflater::Read(char* out, std::size_t length) {
  if (finished_) return 0;
  return stream_->Read(out, length, finished_);
}

}  // namespace io
