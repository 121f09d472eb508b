// A file read as the text it holds: gzip members decompressed one after the
// other, or the bytes as they are for a file without gzip's magic.
//
// Input: one byte that sets the size of the reader's reads (1 to 64 bytes,
// or a megabyte when 0), then the file.
// Properties: the reader never faults or hangs; it gives the same text, or
// stops with the same error, whatever the size of its reads; a stopped read
// says one of the two texts of a damaged or cut stream; a file that is one
// whole gzip member and nothing more gives exactly what zlib's inflate of it
// gives, and a file without the magic gives its own bytes.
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
  std::string inflated;
  if (InflateOneMember(file, fileSize, inflated)) FUZZ_CHECK((large == TRead{inflated, ""}));
  return 0;
}
