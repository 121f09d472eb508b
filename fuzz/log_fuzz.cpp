// A whole log of arbitrary bytes, through the same steps as a run: the file
// read by the line reader, every session parsed into the run's record store,
// and the store written as a binary log.
//
// Properties: the lines the reader yields are the file's bytes cut at CR LF,
// CR or LF, in order, with nothing lost or added, whether read line by line
// or in runs split by the line scan; the reader stops at the
// file's end; every record the parser keeps has a start time of 0 or later
// and no flag beyond the four known ones; there are no more records than
// lines; the same bytes parsed from memory, in runs of another size, give
// the same records; the binary log holds exactly the store's records, in
// binary log order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/run/record_store.h"
#include "converter/run/store_sink.h"
#include "converter/run/write_binary_log.h"
#include "converter/scan/line_class.h"
#include "converter/scan/line_scan.h"
#include "converter/scan/log_sessions.h"
#include "converter/scan/log_source.h"
#include "fuzz/fuzz_check.h"
#include "io/file_line_reader.h"
#include "platform/platform.h"
#include "record/hist_rec.h"

namespace {

std::size_t TerminatorAt(const unsigned char* data, std::size_t size, std::size_t at) {
  if (at >= size) return 0;
  if (data[at] == '\r') return at + 1 < size && data[at + 1] == '\n' ? 2 : 1;
  return data[at] == '\n' ? 1 : 0;
}

// Reads the whole file line by line and checks each line against the bytes.
std::size_t CheckLines(const std::string& path, const unsigned char* data, std::size_t size) {
  // Read a few bytes at a time, so that lines cross the places where reads
  // meet.
  io::TFileLineReader reader(path, nullptr, size % 13 + 1);
  FUZZ_CHECK(reader.Size() == static_cast<std::int64_t>(size));
  FUZZ_CHECK(!reader.Eof());
  std::size_t at = 0;
  std::size_t lines = 0;
  while (!reader.Eof()) {
    FUZZ_CHECK(reader.Position() == static_cast<std::int64_t>(at));
    const std::string_view line = reader.ReadLine();
    ++lines;
    FUZZ_CHECK(line.size() <= size - at);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(line.empty() || std::memcmp(line.data(), data + at, line.size()) == 0);
    at += line.size();
    const std::size_t terminator = TerminatorAt(data, size, at);
    FUZZ_CHECK(terminator != 0 || at == size);
    at += terminator;
    FUZZ_CHECK(reader.Eof() == (at == size));
  }
  FUZZ_CHECK(at == size);
  // Past the end there are only empty lines.
  FUZZ_CHECK(reader.ReadLine().empty());
  FUZZ_CHECK(reader.Eof());
  return lines;
}

// Reads the file in runs of whole lines, as the parser does, and checks that
// the scan of the runs gives the lines ReadLine gives, each classified as a
// line on its own is.
void CheckRuns(const std::string& path, std::size_t want) {
  io::TFileLineReader byLine(path);
  io::TFileLineReader byRun(path);
  std::vector<converter::TLogLine> out(converter::MaxLinesOfRun(want));
  bool eof = false;
  while (!eof) {
    const std::string_view run = byRun.ReadLines(want);
    eof = byRun.Eof();
    const std::size_t n = converter::ScanLines(run.data(), run.size(), out.data());
    FUZZ_CHECK(n <= out.size());
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view line(out[i].text, out[i].size);
      FUZZ_CHECK(byLine.ReadLine() == line);
      FUZZ_CHECK(byLine.Eof() == (eof && i + 1 == n));
      FUZZ_CHECK(out[i].classes == converter::ClassifyLine(line));
    }
  }
}

struct TRecordList final : converter::TSessionSink {
  std::vector<record::THistRec> records;
  void Take(const record::THistRec& rec) override { records.push_back(rec); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::ScratchDir scratch;
  const std::string logPath = scratch.Path("fuzz.log");
  const std::string outPath = scratch.Path("fuzz.bin");
  fuzz::WriteFileBytes(logPath, data, size);

  const std::size_t lines = CheckLines(logPath, data, size);
  CheckRuns(logPath, size % 97 + 1);

  converter::THistColl store;
  converter::TStoreSink sink(store, false);
  {
    io::TFileLineReader reader(logPath, nullptr, size % 11 + 1);
    converter::TReaderSource source(reader);
    FUZZ_CHECK(sink.ReadLog("fuzz.log", source, {}));
  }

  const std::int32_t count = store.Count();
  FUZZ_CHECK(static_cast<std::size_t>(count) <= lines);
  for (std::int32_t i = 0; i < count; ++i) {
    const record::THistRec& rec = store.RecordAt(i);
    FUZZ_CHECK(rec.StartTime >= 0);
    FUZZ_CHECK(rec.Flags < 16);
  }

  const std::string_view logBytes(reinterpret_cast<const char*>(data), size);
  converter::TTextSource text(logBytes, size % 89 + 1);
  TRecordList fromMemory;
  converter::ParseSessions(text, {}, fromMemory);
  FUZZ_CHECK(fromMemory.records.size() == static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    FUZZ_CHECK(std::memcmp(&fromMemory.records[static_cast<std::size_t>(i)], &store.RecordAt(i),
                           sizeof(record::THistRec)) == 0);
  }

  converter::WriteBinaryLog(store, outPath);
  std::vector<unsigned char> image;
  {
    platform::InputFile written(outPath);
    FUZZ_CHECK(written.Size() ==
               static_cast<std::int64_t>(count) * static_cast<std::int64_t>(record::kHistRecSize));
    image.resize(static_cast<std::size_t>(written.Size()));
    image.resize(written.ReadAt(0, image.data(), image.size()));
  }
  FUZZ_CHECK(image.size() == static_cast<std::size_t>(count) * record::kHistRecSize);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i) * record::kHistRecSize;
    const record::THistRec rec = record::DecodeHistRec(image.data() + at);
    // The store was sorted in place by the write: the file is its image.
    const record::THistRec& kept = store.RecordAt(i);
    FUZZ_CHECK(std::memcmp(&rec, &kept, sizeof rec) == 0);
    if (i > 0) {
      const record::THistRec before =
          record::DecodeHistRec(image.data() + at - record::kHistRecSize);
      FUZZ_CHECK(record::CompareHistRecs(before, rec) <= 0);
    }
  }
  return 0;
}
