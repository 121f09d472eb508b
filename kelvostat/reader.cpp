#include "kelvostat/reader.h"

#include <algorithm>
#include <vector>

#include "platform/platform.h"

namespace kelvostat {
namespace {

using converter::kHistRecSize;

class FileSource : public ByteSource {
 public:
  explicit FileSource(platform::InputFile& file) : file_(file) {}
  std::size_t Read(void* buffer, std::size_t length) override {
    const std::size_t n = file_.ReadAt(offset_, buffer, length);
    offset_ += static_cast<std::int64_t>(n);
    return n;
  }

 private:
  platform::InputFile& file_;
  std::int64_t offset_ = 0;
};

class StdinSource : public ByteSource {
 public:
  std::size_t Read(void* buffer, std::size_t length) override {
    return platform::ReadStdin(buffer, length);
  }
};

}  // namespace

ReadResult ReadRecords(ByteSource& source, const RecordChunkHandler& handler) {
  std::vector<unsigned char> bytes(kChunkRecords * kHistRecSize);
  std::vector<converter::THistRec> records;
  records.reserve(kChunkRecords);
  ReadResult result;
  // The bytes of a record that a short read cut in two wait at the buffer's
  // start for the rest.
  std::size_t held = 0;
  for (;;) {
    const std::size_t n = source.Read(bytes.data() + held, bytes.size() - held);
    if (n == 0) break;
    held += n;
    const std::size_t whole = held / kHistRecSize;
    if (whole == 0) continue;
    records.clear();
    for (std::size_t i = 0; i < whole; ++i) {
      records.push_back(converter::DecodeHistRec(bytes.data() + i * kHistRecSize));
    }
    handler(std::span<const converter::THistRec>(records));
    result.Records += whole;
    const std::size_t used = whole * kHistRecSize;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(used),
              bytes.begin() + static_cast<std::ptrdiff_t>(held), bytes.begin());
    held -= used;
  }
  result.TrailingBytes = held;
  return result;
}

ReadResult ReadBinaryLog(const std::string& name, const RecordChunkHandler& handler) {
  if (name == "-") {
    StdinSource source;
    return ReadRecords(source, handler);
  }
  // Read in chunks: the memory stays one buffer whatever the file's size,
  // and a file cut short while it is read just ends early, as a pipe does.
  platform::InputFile file(name);
  FileSource source(file);
  return ReadRecords(source, handler);
}

}  // namespace kelvostat
