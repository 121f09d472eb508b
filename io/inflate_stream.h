// What an inflate engine sees of a compressed log: the input, a buffer at a
// time, and the decompressed bytes it is asked for. The engines (zlib's, and
// ISA-L's where the build has it) give the same bytes and raise the same
// errors for the same input; TGzipInflater is their one user.
#pragma once

#include <cstddef>
#include <memory>

#include "io/gzip_inflater.h"

namespace io {

// The compressed bytes not yet taken, and where more come from.
struct TInflateInput {
  TInflateInput(TCompressedInput& from, std::size_t bufferBytes)
      : source(from),
        buffer(std::make_unique<unsigned char[]>(bufferBytes)),
        capacity(bufferBytes) {}

  // Reads the next piece of the source into the buffer, a whole buffer but
  // at the source's end, however the source's reads come (a pipe gives what
  // it has): the engines then see the same pieces of a stream from a pipe
  // as from a file, and ISA-L, whose progress before damage depends on its
  // pieces, finds it at the same byte. False, and ended, when the source has
  // no more to give.
  bool Refill() {
    std::size_t got = 0;
    while (got < capacity && !ended) {
      const std::size_t n = source.Read(buffer.get() + got, capacity - got);
      if (n == 0) ended = true;
      got += n;
    }
    next = buffer.get();
    avail = got;
    return got > 0;
  }

  TCompressedInput& source;
  std::unique_ptr<unsigned char[]> buffer;
  std::size_t capacity;
  unsigned char* next = nullptr;
  std::size_t avail = 0;
  // The source has given all it had.
  bool ended = false;
};

class TInflateStream {
 public:
  virtual ~TInflateStream() = default;
  // Up to `length` decompressed bytes into `out`, counted in `given` (0
  // before) as they are written, fewer only at the end of the last member,
  // after which finished is set. Raises as TGzipInflater::Read; `given`
  // then counts the bytes decompressed before what raised.
  virtual void Read(char* out, std::size_t length, std::size_t& given, bool& finished) = 0;
};

// zlib's inflate, every build's.
std::unique_ptr<TInflateStream> MakeZlibStream(TInflateInput& input);
// ISA-L's inflate, in a build that has it.
std::unique_ptr<TInflateStream> MakeIsalStream(TInflateInput& input);

}  // namespace io
