#include "converter/run/log_parts.h"

#include <algorithm>

#include "converter/scan/log_source.h"

namespace converter {
namespace {

// A part's start is found within a few lines, mostly: read a little at a time.
constexpr std::size_t kSearchBytes = 4096;
// A part is read a quarter of a megabyte at a time: each thread holds a
// buffer of that, and little is gained by reading more at once.
constexpr std::size_t kPartReadBytes = 256 * 1024;

// Keeps the records of a part.
class TPartSink final : public TSessionSink {
 public:
  explicit TPartSink(std::vector<THistRec>& records) noexcept : records_(records) {}
  void Take(const THistRec& rec) override { records_.push_back(rec); }

 private:
  std::vector<THistRec>& records_;
};

void Parse(mstring::TFileLineReader& reader, const TParseOptions& options, TLogPart& part) {
  TPartSink sink(part.records);
  TReaderSource source(reader);
  try {
    part.calls = ParseSessions(source, options, sink);
  } catch (...) {
    part.error = std::current_exception();
  }
}

}  // namespace

std::int64_t PartStartIn(const std::shared_ptr<platform::InputFile>& file, std::int64_t from,
                         std::int64_t to) {
  // Read from the byte before `from`: the first line it gives ends where the
  // first line that starts at `from` or after it begins.
  mstring::TFileLineReader reader(file, from - 1, -1, nullptr, kSearchBytes);
  (void)reader.ReadLine();
  while (!reader.Eof() && reader.Position() < to) {
    if (IsClosingLine(reader.ReadLine())) return reader.Position();
  }
  return reader.HoldsUpTo(to) ? kNoPartStart : kFoundCut;
}

std::size_t PartCount(std::int64_t size, std::int64_t partBytes) noexcept {
  return size <= partBytes ? 1 : static_cast<std::size_t>((size + partBytes - 1) / partBytes);
}

TPartRange PartRange(const std::shared_ptr<platform::InputFile>& file, std::int64_t size,
                     std::int64_t partBytes, std::size_t index) {
  const auto stretch = [&](std::size_t k) { return static_cast<std::int64_t>(k) * partBytes; };
  const std::size_t count = PartCount(size, partBytes);
  TPartRange range{0, size};
  if (index > 0) {
    range.start = PartStartIn(file, stretch(index), std::min(stretch(index + 1), size));
    if (range.start == kFoundCut) return {0, 0, true};
    if (range.start == kNoPartStart) return {};
  }
  for (std::size_t next = index + 1; next < count; ++next) {
    const std::int64_t start = PartStartIn(file, stretch(next), std::min(stretch(next + 1), size));
    // Where the log is cut, the part reads on to the cut, as one reader does.
    if (start == kFoundCut) break;
    if (start >= 0) {
      range.end = start;
      break;
    }
  }
  return range;
}

void TakeRecords(TLogPart& part, std::uint8_t& callFlags, TSessionSink& sink) {
  std::vector<THistRec> records = std::move(part.records);
  const std::size_t before = std::min(part.calls.recordsBefore, records.size());
  for (std::size_t i = 0; i < before; ++i) records[i].Flags |= callFlags;
  sink.TakeAll(std::move(records));
  if (part.calls.lastFlags != 0) callFlags = part.calls.lastFlags;
}

void ParseLogPart(const std::shared_ptr<platform::InputFile>& file, TPartRange range,
                  const TParseOptions& options, mstring::TReadBuffer& memory, TLogPart& part) {
  try {
    mstring::TFileLineReader reader(file, range.start, range.end, &memory, kPartReadBytes);
    Parse(reader, options, part);
    part.cut = range.cut || !reader.HoldsUpTo(range.end);
  } catch (...) {
    part.error = std::current_exception();
  }
}

void ParseWholeLog(const std::shared_ptr<platform::InputFile>& file, const TParseOptions& options,
                   mstring::TReadBuffer& memory, TLogPart& part) {
  try {
    mstring::TFileLineReader reader(file, 0, -1, &memory, mstring::TFileLineReader::kChunkBytes,
                                    mstring::TFileBytes::Decompressed);
    Parse(reader, options, part);
  } catch (...) {
    part.error = std::current_exception();
  }
}

}  // namespace converter
