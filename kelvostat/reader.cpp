#include "kelvostat/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"

namespace kelvostat {
namespace {

using converter::kHistRecSize;

// Any file that can be read from start to end: a plain file, a FIFO, a pipe
// handed over by name (/dev/fd/N), a device. It is read in turn as a stream,
// never mapped, so that memory stays one buffer whatever the file's size.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& name) : file_(std::fopen(name.c_str(), "rb")) {
    if (file_ == nullptr) Fail();
  }
  ~FileSource() override { std::fclose(file_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::size_t Read(void* buffer, std::size_t length) override {
    const std::size_t n = std::fread(buffer, 1, length, file_);
    if (n == 0 && std::ferror(file_)) Fail();
    return n;
  }

 private:
  // The system's own code and words, as the converter reports them: on
  // Windows the C library keeps the system's code beside its errno.
  [[noreturn]] static void Fail() {
#ifdef _WIN32
    const int code = static_cast<int>(_doserrno);
#else
    const int code = errno;
#endif
    throw platform::EOSError(code);
  }
  std::FILE* file_;
};

class StdinSource : public ByteSource {
 public:
  std::size_t Read(void* buffer, std::size_t length) override {
    return platform::ReadStdin(buffer, length);
  }
};

std::string FaultText(std::uint64_t index, const converter::THistRec& rec,
                      converter::HistRecFault fault) {
  std::string text = "record " + std::to_string(index + 1) + " (byte " +
                     std::to_string(index * kHistRecSize) + ") has ";
  switch (fault) {
    case converter::HistRecFault::kFlags:
      return text + "Flags " + std::to_string(rec.Flags) + ", a bit above the four flags";
    case converter::HistRecFault::kStartTime:
      return text + "StartTime " + std::to_string(rec.StartTime) + ", before 1970";
    case converter::HistRecFault::kEndTime:
    case converter::HistRecFault::kNone:
      break;
  }
  return text + "StartTime " + std::to_string(rec.StartTime) + " and Duration " +
         std::to_string(rec.Duration) + ", an end outside 0 .. " +
         std::to_string(converter::kLatestTime);
}

}  // namespace

NotABinaryLog::NotABinaryLog(std::uint64_t index, const converter::THistRec& rec,
                             converter::HistRecFault fault)
    : std::runtime_error(FaultText(index, rec, fault)), index_(index) {}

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
      const converter::THistRec rec = converter::DecodeHistRec(bytes.data() + i * kHistRecSize);
      const converter::HistRecFault fault = converter::FaultOfHistRec(rec);
      if (fault != converter::HistRecFault::kNone) {
        if (!records.empty()) handler(std::span<const converter::THistRec>(records));
        throw NotABinaryLog(result.Records + i, rec, fault);
      }
      records.push_back(rec);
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
  FileSource source(name);
  return ReadRecords(source, handler);
}

}  // namespace kelvostat
