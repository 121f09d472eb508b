/*
 * Turns gzip-compressed input into its text for a caller that pulls it with Read. Bytes go from a
 * TCompressedInput through the TInflateInput buffer into the engine stream that Start picks, and
 * out through ReadHere, which also remembers what stopped the stream. DecompressAhead, called
 * before the first Read, moves the ReadHere calls to a thread that fills a ring of blocks; Read
 * then copies from the ring. Either way an error surfaces only after the bytes decoded before it
 * have been given.
 */
#include "io/gzip_inflater.h"

#include <zlib.h>

#if defined(KELVO_HAVE_ISAL)
#include <isa-l.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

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
    // A read may give less than asked, so the offset moves by what came; 0 tells the caller that
    // the source has ended.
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
  // The length is tested first: for a file of 0 or 1 bytes the caller's array is not fully set.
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

// The clamp keeps the buffer at one byte or more: with a capacity of 0, Refill would read nothing
// and return false, as it does at the source's end.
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

// The blocks decompressed ahead, in a ring: `count` of them filled from
// `head` on, the reads taking the head's bytes from `at`.
struct TGzipInflater::TAhead {
  // Guards the ring's counters, `sizes`, `ended`, `failure` and `stop`. A block's bytes are
  // written without it, while the block is not yet counted.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<std::size_t> sizes;
  std::size_t blockBytes = 0;
  std::size_t head = 0;
  std::size_t count = 0;
  std::size_t at = 0;
  // The decompressing has reached the stream's end, or `failure`.
  bool ended = false;
  std::exception_ptr failure;
  bool stop = false;
  std::optional<platform::Thread> thread;

  // The decompressing thread's work.
  void Fill(TGzipInflater& inflater) {
    // The thread keeps its own flag, since the inflater's finished_ may turn true only when the
    // reads have drained the ring.
    bool finished = false;
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || count < blocks.size(); });
      if (stop) return;
      // The first free block: with 4 blocks, head 3 and count 2, blocks 3 and 0 are filled and
      // slot is 1. The slot stays right while the lock is released, because a read that drains a
      // block raises head and lowers count together.
      const std::size_t slot = (head + count) % blocks.size();
      lock.unlock();
      std::size_t got = 0;
      std::exception_ptr error;
      try {
        got = inflater.ReadHere(blocks[slot].get(), blockBytes, finished);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      // The last call may give no bytes, and its block is then left uncounted.
      if (got > 0) {
        sizes[slot] = got;
        ++count;
      }
      if (error || finished) {
        ended = true;
        failure = error;
      }
      changed.notify_all();
      if (ended) return;
    }
  }

  std::size_t Read(char* out, std::size_t length, bool& finished) {
    std::size_t given = 0;
    std::unique_lock lock(mutex);
    while (given < length) {
      if (count == 0) {
        if (!ended) {
          changed.wait(lock, [&] { return count > 0 || ended; });
          continue;
        }
        // The ring is empty and the thread done. Bytes already copied in this call are returned
        // first; the next call finds given at 0 and raises. `failure` is kept, so later calls
        // raise it again.
        if (failure && given == 0) std::rethrow_exception(failure);
        if (!failure) finished = true;
        break;
      }
      const std::size_t n = std::min(length - given, sizes[head] - at);
      std::memcpy(out + given, blocks[head].get() + at, n);
      given += n;
      at += n;
      // Only a drained block goes back to the thread. With blocks of 100 bytes, a read of 150
      // drains one and leaves `at` at 50 in the next.
      if (at == sizes[head]) {
        at = 0;
        head = (head + 1) % blocks.size();
        --count;
        changed.notify_all();
      }
    }
    return given;
  }
};

TGzipInflater::~TGzipInflater() {
  if (ahead_ && ahead_->thread) {
    {
      // Setting `stop` under the mutex keeps the thread from testing it, missing the notification
      // and then sleeping on. A block being decompressed is completed before `stop` is seen.
      const std::lock_guard lock(ahead_->mutex);
      ahead_->stop = true;
    }
    ahead_->changed.notify_all();
    ahead_->thread.reset();
  }
}

void TGzipInflater::Start(TInflateEngine engine) {
  input_ = std::make_unique<TInflateInput>(source_, inputBytes_);
#if defined(KELVO_HAVE_ISAL)
  if (engine == TInflateEngine::kIsal) stream_ = MakeIsalStream(*input_);
#else
  (void)engine;
#endif
  // Reached with no stream when zlib was asked for or the build lacks the other engine. The stream
  // refers to *input_, which therefore has to be made first.
  if (!stream_) stream_ = MakeZlibStream(*input_);
}

void TGzipInflater::DecompressAhead(std::size_t blockBytes, std::size_t blocks) {
  // Without the memory for the blocks or a thread, the reads decompress:
  // slower, but what a run under a tight limit still finishes with.
  try {
    auto ahead = std::make_unique<TAhead>();
    ahead->blockBytes = std::max<std::size_t>(blockBytes, 1);
    ahead->sizes.assign(std::max<std::size_t>(blocks, 1), 0);
    for (std::size_t k = 0; k < ahead->sizes.size(); ++k) {
      ahead->blocks.push_back(std::make_unique_for_overwrite<char[]>(ahead->blockBytes));
    }
    // The thread gets the TAhead itself, as ahead_ is still null when it starts; moving the
    // unique_ptr leaves the object where it is. If starting fails, ahead_ stays null and Read
    // decompresses directly.
    TAhead& started = *ahead;
    ahead->thread.emplace([this, &started] { started.Fill(*this); });
    ahead_ = std::move(ahead);
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  }
}

std::size_t TGzipInflater::Read(char* out, std::size_t length) {
  if (ahead_) return ahead_->Read(out, length, finished_);
  return ReadHere(out, length, finished_);
}

std::size_t TGzipInflater::ReadHere(char* out, std::size_t length, bool& finished) {
  if (failure_) std::rethrow_exception(failure_);
  if (finished) return 0;
  std::size_t given = 0;
  try {
    stream_->Read(out, length, given, finished);
  } catch (...) {
    // If 40 of 100 bytes were decoded before the error, this call returns 40 and the next one
    // raises; with none decoded it raises at once.
    failure_ = std::current_exception();
    if (given == 0) throw;
  }
  return given;
}

}  // namespace io
