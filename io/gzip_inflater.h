// The bytes of a gzip-compressed file, decompressed a chunk at a time as they
// are asked for: the file is read through a small buffer of its own, and
// only the inflater's window and that buffer are held, whatever the file's
// length. Several gzip members back to back are one stream of bytes.
//
// Two engines inflate: zlib's, in every build, and ISA-L's, several times
// as fast, where the build found the library. They give the same bytes and
// the same errors; the faster one the build has is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace io {

// True when the bytes start with gzip's magic, 1F 8B.
bool HasGzipMagic(const char* bytes, std::size_t length) noexcept;

enum class TInflateEngine { kZlib, kIsal };

// Whether this build has the engine.
bool HasInflateEngine(TInflateEngine engine) noexcept;
// The fastest engine of this build.
TInflateEngine DefaultInflateEngine() noexcept;
// The engine's library and version, as --version shows it: "zlib 1.2.13".
std::string InflateEngineName(TInflateEngine engine);

class TInflateStream;
struct TInflateInput;

// Where compressed bytes come from: up to `length` bytes, fewer whenever the
// source likes, 0 only at its end. Raises what reading raises.
class TCompressedInput {
 public:
  virtual ~TCompressedInput() = default;
  virtual std::size_t Read(unsigned char* buffer, std::size_t length) = 0;
};

class TGzipInflater {
 public:
  // The texts of the errors raised (as platform::Exception): a stream that
  // zlib finds damaged (a bad header, bad data, a wrong check sum), and a
  // file that ends before its last member does.
  static const std::string kDamaged;
  static const std::string kCutShort;

  // Decompresses `file` from its first byte, reading at most `chunkBytes`
  // (>= 1) of it at a time. An engine this build lacks is zlib.
  TGzipInflater(platform::InputFile& file, std::size_t chunkBytes,
                TInflateEngine engine = DefaultInflateEngine());
  // Decompresses what `input` gives, from its first byte to its end, asking
  // for at most `chunkBytes` (>= 1) at a time: a pipe or standard input.
  TGzipInflater(TCompressedInput& input, std::size_t chunkBytes,
                TInflateEngine engine = DefaultInflateEngine());
  ~TGzipInflater();
  TGzipInflater(const TGzipInflater&) = delete;
  TGzipInflater& operator=(const TGzipInflater&) = delete;

  // Decompresses up to `length` bytes into `out`; fewer only at the end of
  // the last member, after which Finished() is true, or before an error,
  // which the next Read raises: every byte decompressed before the error is
  // given, however the reads are cut. A damaged or cut stream raises
  // platform::Exception, a failed read platform::EOSError, memory that the
  // engine cannot get std::bad_alloc; a Read after one raises it again.
  std::size_t Read(char* out, std::size_t length);
  bool Finished() const noexcept { return finished_; }

  // From now on the stream is decompressed on a thread of its own, up to
  // `blocks` blocks of `blockBytes` ahead of the reads, so that what the
  // reader does with the bytes and the decompressing of the next ones go on
  // at once. The bytes and errors given are the same. Where no thread can
  // be started, or no memory had for its blocks, the stream is decompressed
  // by the reads as before. Called
  // before the first Read.
  void DecompressAhead(std::size_t blockBytes, std::size_t blocks);

 private:
  void Start(TInflateEngine engine);
  // Decompresses on the calling thread, setting `finished` at the end.
  std::size_t ReadHere(char* out, std::size_t length, bool& finished);

  // The input of a file, when the inflater made it.
  std::unique_ptr<TCompressedInput> fileInput_;
  TCompressedInput& source_;
  std::size_t inputBytes_;
  std::unique_ptr<TInflateInput> input_;
  std::unique_ptr<TInflateStream> stream_;
  // What stopped the stream: raised by every read after it.
  std::exception_ptr failure_;
  bool finished_ = false;
  struct TAhead;
  std::unique_ptr<TAhead> ahead_;
};

}  // namespace io
