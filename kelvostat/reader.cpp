#include "kelvostat/reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/gzip_inflater.h"

#include "platform/platform.h"

namespace kelvostat {
namespace {

using record::kHistRecSize;

// Any file that can be read from start to end: a plain file, a FIFO, a pipe
// handed over by name (/dev/fd/N), a device. It is read in turn as a stream,
// never mapped, so that memory stays one buffer whatever the file's size.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& name) : file_(name) {}
  std::size_t Read(void* buffer, std::size_t length) override { return file_.Read(buffer, length); }

 private:
  platform::StreamFile file_;
};

class StdinSource : public ByteSource {
 public:
  std::size_t Read(void* buffer, std::size_t length) override {
    return platform::ReadStdin(buffer, length);
  }
};

// The inflater reads what the source gives, a piece at a time.
class CompressedSource : public io::TCompressedInput {
 public:
  explicit CompressedSource(ByteSource& source) : source_(source) {}
  std::size_t Read(unsigned char* buffer, std::size_t length) override {
    return source_.Read(buffer, length);
  }

 private:
  ByteSource& source_;
};

// The bytes of a gzip stream, decompressed as they are asked for.
class InflatedSource : public ByteSource {
 public:
  explicit InflatedSource(ByteSource& source)
      : input_(source), inflater_(input_, kCompressedChunkBytes) {}
  std::size_t Read(void* buffer, std::size_t length) override {
    return inflater_.Read(static_cast<char*>(buffer), length);
  }

 private:
  static constexpr std::size_t kCompressedChunkBytes = 256 * 1024;
  CompressedSource input_;
  io::TGzipInflater inflater_;
};

// The first bytes of a source, looked at before the rest is read, given
// again in front of it.
class PeekedSource : public ByteSource {
 public:
  PeekedSource(ByteSource& source, std::size_t length) : source_(source) {
    head_.resize(length);
    std::size_t got = 0;
    while (got < length) {
      const std::size_t n = source_.Read(head_.data() + got, length - got);
      if (n == 0) break;
      got += n;
    }
    head_.resize(got);
  }
  std::string_view Head() const noexcept { return head_; }
  std::size_t Read(void* buffer, std::size_t length) override {
    if (given_ == head_.size()) return source_.Read(buffer, length);
    const std::size_t n = std::min(length, head_.size() - given_);
    std::memcpy(buffer, head_.data() + given_, n);
    given_ += n;
    return n;
  }

 private:
  ByteSource& source_;
  std::string head_;
  std::size_t given_ = 0;
};

bool IsDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

bool IsLetter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string FaultText(std::uint64_t index, const record::THistRec& rec,
                      record::HistRecFault fault) {
  std::string text = "record " + std::to_string(index + 1) + " (byte " +
                     std::to_string(index * kHistRecSize) + ") has ";
  switch (fault) {
    case record::HistRecFault::kFlags:
      return text + "Flags " + std::to_string(rec.Flags) + ", a bit above the four flags";
    case record::HistRecFault::kStartTime:
      return text + "StartTime " + std::to_string(rec.StartTime) + ", before 1970";
    case record::HistRecFault::kEndTime:
    case record::HistRecFault::kNone:
      break;
  }
  return text + "StartTime " + std::to_string(rec.StartTime) + " and Duration " +
         std::to_string(rec.Duration) + ", an end outside 0 .. " +
         std::to_string(record::kLatestTime);
}

}  // namespace

NotABinaryLog::NotABinaryLog(std::uint64_t index, const record::THistRec& rec,
                             record::HistRecFault fault)
    : std::runtime_error(FaultText(index, rec, fault)), index_(index) {}

bool LooksLikeTextLog(std::string_view head) noexcept {
  // Empty lines before the first are passed over.
  const std::size_t first = head.find_first_not_of("\r\n");
  if (first == std::string_view::npos) return false;
  head.remove_prefix(first);
  // A mark and a blank, then "09 Nov 2003 15:22:01" and a blank, as every
  // line of the log begins.
  constexpr std::string_view kShape = "..dD AAA DDDD DD:DD:DD ";
  if (head.size() < kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char c = head[i];
    bool fits = false;
    switch (kShape[i]) {
      case '.':
        fits = i == 1 ? c == ' ' : c != '\r' && c != '\n';
        break;
      case 'D':
        fits = IsDigit(c);
        break;
      case 'd':
        fits = IsDigit(c) || c == ' ';
        break;
      case 'A':
        fits = IsLetter(c);
        break;
      default:
        fits = c == kShape[i];
        break;
    }
    if (!fits) return false;
  }
  return true;
}

namespace {

ReadResult DecodeRecords(ByteSource& source, const RecordChunkHandler& handler) {
  std::vector<unsigned char> bytes(kChunkRecords * kHistRecSize);
  std::vector<record::THistRec> records;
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
      const record::THistRec rec = record::DecodeHistRec(bytes.data() + i * kHistRecSize);
      const record::HistRecFault fault = record::FaultOfHistRec(rec);
      if (fault != record::HistRecFault::kNone) {
        if (result.Records + i == 0 &&
            LooksLikeTextLog(std::string_view(reinterpret_cast<const char*>(bytes.data()), held))) {
          throw TextLogNotBinaryLog();
        }
        if (!records.empty()) handler(std::span<const record::THistRec>(records));
        throw NotABinaryLog(result.Records + i, rec, fault);
      }
      records.push_back(rec);
    }
    handler(std::span<const record::THistRec>(records));
    result.Records += whole;
    const std::size_t used = whole * kHistRecSize;
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(used),
              bytes.begin() + static_cast<std::ptrdiff_t>(held), bytes.begin());
    held -= used;
  }
  result.TrailingBytes = held;
  return result;
}

}  // namespace

ReadResult ReadRecords(ByteSource& source, const RecordChunkHandler& handler) {
  // gzip's magic decides, not the file's name.
  PeekedSource peeked(source, 2);
  if (io::HasGzipMagic(peeked.Head().data(), peeked.Head().size())) {
    InflatedSource inflated(peeked);
    return DecodeRecords(inflated, handler);
  }
  return DecodeRecords(peeked, handler);
}

std::unique_ptr<ByteSource> OpenByteSource(const std::string& name) {
  return std::make_unique<FileSource>(name);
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
