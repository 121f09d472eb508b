// A file read as the text it holds: gzip members decompressed one after the
// other, or the bytes as they are for a file without gzip's magic.
//
// Input: one byte that sets the size of the reader's reads (1 to 64 bytes,
// or a megabyte when 0), then the file.
// Properties: the reader never faults or hangs; it gives the same text, or
// stops with the same error, whatever the size of its reads; a stopped read
// says one of the two texts of a damaged or cut stream; a file that is one
// whole gzip member and nothing more gives exactly what zlib's inflate of it
// gives, and a file without the magic gives its own bytes; every inflate
// engine of the build gives the text zlib's gives, or fails where it fails.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "io/file_line_reader.h"
#include "io/gzip_inflater.h"
#include "platform/errors.h"

namespace {

// The text the reader gives, or what stopped it.
struct TRead {
  std::string text;
  std::string error;
  bool operator==(const TRead&) const = default;
};

TRead ReadAll(const std::string& path, std::size_t chunkBytes) {
  TRead read;
  try {
    io::TFileLineReader reader(path, nullptr, chunkBytes, io::TFileBytes::Decompressed);
    while (!reader.Eof()) read.text.append(reader.ReadLines(1 + read.text.size() % 97));
  } catch (const platform::Exception& e) {
    // What was given before the error depends on how much was read at a time.
    return {"", e.Message()};
  }
  return read;
}

// Compressed bytes from memory, at most `piece` at a time.
class TPieces : public io::TCompressedInput {
 public:
  TPieces(const unsigned char* data, std::size_t size, std::size_t piece)
      : data_(data), size_(size), piece_(piece) {}
  std::size_t Read(unsigned char* buffer, std::size_t length) override {
    std::size_t n = size_ - at_;
    if (n > length) n = length;
    if (n > piece_) n = piece_;
    for (std::size_t k = 0; k < n; ++k) buffer[k] = data_[at_ + k];
    at_ += n;
    return n;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

TRead InflateWith(io::TInflateEngine engine, const unsigned char* data, std::size_t size,
                  std::size_t piece) {
  TPieces input(data, size, piece);
  TRead read;
  try {
    io::TGzipInflater inflater(input, piece, engine);
    char out[1000];
    for (;;) {
      const std::size_t got = inflater.Read(out, 1 + read.text.size() % sizeof out);
      read.text.append(out, got);
      if (inflater.Finished() || got == 0) break;
    }
  } catch (const platform::Exception& e) {
    return {"", e.Message()};
  }
  return read;
}

// zlib's inflate of `data` as one gzip member; false unless the member ends
// exactly where the data does.
bool InflateOneMember(const unsigned char* data, std::size_t size, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  int status = Z_OK;
  unsigned char buffer[4096];
  while (status == Z_OK) {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  const bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const std::size_t chunk = data[0] == 0 ? std::size_t{1} << 20 : 1 + data[0] % 64;
  const unsigned char* file = data + 1;
  const std::size_t fileSize = size - 1;

  fuzz::ScratchDir dir;
  const std::string path = dir.Path("a.log.gz");
  fuzz::WriteFileBytes(path, file, fileSize);

  const TRead small = ReadAll(path, chunk);
  const TRead large = ReadAll(path, std::size_t{1} << 20);
  FUZZ_CHECK(small == large);
  if (!large.error.empty()) {
    FUZZ_CHECK(large.error == io::TGzipInflater::kDamaged ||
               large.error == io::TGzipInflater::kCutShort);
  }

  if (!io::HasGzipMagic(reinterpret_cast<const char*>(file), fileSize)) {
    FUZZ_CHECK(large.error.empty());
    FUZZ_CHECK(large.text == std::string(reinterpret_cast<const char*>(file), fileSize));
    return 0;
  }
  // The reader's text is its engine's.
  FUZZ_CHECK((InflateWith(io::DefaultInflateEngine(), file, fileSize, chunk) == large));
  const TRead zlib = InflateWith(io::TInflateEngine::kZlib, file, fileSize, chunk);
  if (io::HasInflateEngine(io::TInflateEngine::kIsal)) {
    // The same text, or an error both. Where a stream is damaged near
    // where it ends early, the engines may meet the damage and the end in
    // another order (each decodes as far as it can with the bits it has, in
    // steps of its own), and one calls it damaged, the other cut short.
    const TRead isal = InflateWith(io::TInflateEngine::kIsal, file, fileSize, chunk);
    FUZZ_CHECK(isal.error.empty() == zlib.error.empty());
    FUZZ_CHECK(isal.text == zlib.text);
  }
  std::string inflated;
  if (InflateOneMember(file, fileSize, inflated)) FUZZ_CHECK((large == TRead{inflated, ""}));
  return 0;
}
