/*
 * Checks that binary logs, plain or gzip-compressed, come out of ReadRecords and ReadBinaryLog as
 * whole records in order, and that other input raises the fitting error. Image encodes numbered
 * records into bytes, PieceSource or a temporary file delivers them, Collected gathers the chunks,
 * and ExpectNumbered compares them with the records first encoded. Since a record's content
 * follows from its index, a lost, repeated or shifted record shows up at its position.
 */
#include "kelvostat/reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "io/gzip_inflater.h"
#include "platform/errors.h"
#include "tests/common/gzip_bytes.h"

namespace fs = std::filesystem;

namespace kelvostat {
namespace {

using record::kHistRecSize;
using record::THistRec;

// Zone and Node together hold all 32 bits of i, so no two records are alike. Duration is the
// negative of StartTime, which puts the session's end at exactly 0, the earliest end the reader
// accepts; a larger negative value would make these records invalid.
THistRec Numbered(std::uint32_t i) {
  THistRec rec{};
  rec.Zone = static_cast<std::uint16_t>(i >> 16);
  rec.Node = static_cast<std::uint16_t>(i);
  rec.StartTime = static_cast<std::int32_t>(i);
  rec.Duration = -static_cast<std::int32_t>(i);
  rec.FilesSent = static_cast<std::uint8_t>(i);
  return rec;
}

// Keep trailing below kHistRecSize: a longer tail would itself make up a record and upset the
// expected counts.
std::string Image(std::uint32_t count, std::size_t trailing) {
  std::string bytes(count * record::kHistRecSize + trailing, '\x7f');
  for (std::uint32_t i = 0; i < count; ++i) {
    record::EncodeHistRec(
        Numbered(i), reinterpret_cast<unsigned char*>(bytes.data()) + i * record::kHistRecSize);
  }
  return bytes;
}

// A source that hands its bytes out in pieces of the sizes given, in turn,
// as a pipe does.
class PieceSource : public ByteSource {
 public:
  // The list of pieces must not be empty, since its size is the divisor in Read, and no piece may
  // be 0, since a read of 0 bytes is how this source shows its end.
  PieceSource(std::string bytes, std::vector<std::size_t> pieces)
      : bytes_(std::move(bytes)), pieces_(std::move(pieces)) {}
  std::size_t Read(void* buffer, std::size_t length) override {
    // The sizes are used in rotation: {1, 2, 3} gives reads of 1, 2, 3, 1 and so on, each cut to
    // the caller's buffer and to the bytes left.
    const std::size_t want = pieces_[next_++ % pieces_.size()];
    const std::size_t n = std::min({want, length, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> pieces_;
  std::size_t next_ = 0;
  std::size_t offset_ = 0;
};

struct Collected {
  std::vector<THistRec> records;
  std::size_t largestChunk = 0;
  RecordChunkHandler Handler() {
    // The handler holds a pointer to this object, which must stay in place and outlive the read.
    // The records are copied out of the chunk, so nothing here depends on its memory after the
    // call.
    return [this](std::span<const THistRec> chunk) {
      records.insert(records.end(), chunk.begin(), chunk.end());
      largestChunk = std::max(largestChunk, chunk.size());
    };
  }
};

void ExpectNumbered(const std::vector<THistRec>& records, std::uint32_t count) {
  // The size is checked before any indexing. A failed ASSERT leaves only this helper, and the
  // calling test goes on.
  ASSERT_EQ(records.size(), count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const THistRec want = Numbered(i);
    // Comparing the whole struct also covers the fields that Numbered leaves at zero.
    ASSERT_EQ(std::memcmp(&records[i], &want, sizeof want), 0) << "record " << i;
  }
}

TEST(ReadRecords, RecordsCutAcrossReadsComeOutWhole) {
  // Two full chunks and five records more, so the handler is called at least three times.
  const std::uint32_t count = static_cast<std::uint32_t>(kChunkRecords * 2 + 5);
  struct Case {
    std::vector<std::size_t> pieces;
    std::size_t trailing;
  };
  const Case cases[] = {
      {{1}, 0}, {{27, 29}, 13}, {{5, 28, 1000003}, 27}, {{1 << 20}, 1}, {{std::size_t{1} << 24}, 0},
  };
  for (const Case& c : cases) {
    // Byte-sized pieces for all of it would take long: a few records do.
    const std::uint32_t n = c.pieces[0] == 1 ? 300 : count;
    PieceSource source(Image(n, c.trailing), c.pieces);
    Collected got;
    const ReadResult result = ReadRecords(source, got.Handler());
    EXPECT_EQ(result.Records, n);
    EXPECT_EQ(result.TrailingBytes, c.trailing);
    ExpectNumbered(got.records, n);
    // A single read may bring in more than a chunk's worth, and the handler must still get it in
    // parts of at most kChunkRecords.
    EXPECT_LE(got.largestChunk, kChunkRecords);
  }
}

// What the converter can write is read; what it cannot makes the bytes no
// binary log, named by the first such record, after the records before it.
TEST(ReadRecords, ARecordTheConverterCannotWriteIsNoBinaryLog) {
  constexpr std::int32_t kMax = 2147483647;
  struct Case {
    std::int32_t start, duration;
    std::uint16_t flags;
    bool possible;
  };
  // A record is possible when its start is not negative, start plus duration lies from 0 to kMax,
  // and no flag above 15 is set. {-1, 1} ends at 0 and fails by its start alone; {100, -101} ends
  // at -1. {1, kMax} ends at 2147483648, which no longer fits in 32 bits, so the sum needs a wider
  // type.
  const Case cases[] = {
      {0, 0, 0, true},
      {0, kMax, 15, true},     // every flag, the latest end
      {kMax, -kMax, 3, true},  // a session whose clock went back to 1970
      {kMax, 0, 8, true},
      {100, -100, 4, true},
      {0, 0, 16, false},  // a bit above the four flags
      {0, 0, 0x8000, false},
      {-1, 1, 0, false},  // before 1970
      {-2147483647 - 1, 0, 0, false},
      {100, -101, 0, false},  // ends before 1970
      {kMax, 1, 0, false},    // ends after the latest time
      {1, kMax, 0, false},
  };
  for (const Case& c : cases) {
    THistRec odd = Numbered(7);
    odd.StartTime = c.start;
    odd.Duration = c.duration;
    odd.Flags = c.flags;
    std::string bytes = Image(static_cast<std::uint32_t>(kChunkRecords + 3), 0);
    // The odd record is the second of the second chunk, so the good one just before it has to
    // reach the handler although its chunk is never filled.
    const std::size_t at = kChunkRecords + 1;
    record::EncodeHistRec(odd, reinterpret_cast<unsigned char*>(bytes.data()) + at * kHistRecSize);
    PieceSource source(bytes, {std::size_t{1} << 20});
    Collected got;
    try {
      const ReadResult result = ReadRecords(source, got.Handler());
      EXPECT_TRUE(c.possible) << c.start << " " << c.duration << " " << c.flags;
      EXPECT_EQ(result.Records, kChunkRecords + 3);
    } catch (const NotABinaryLog& e) {
      EXPECT_FALSE(c.possible) << c.start << " " << c.duration << " " << c.flags;
      ExpectNumbered(got.records, static_cast<std::uint32_t>(at));
      // Searching backwards from position 0 can match only at the start, so this tests how the
      // message begins. Records are numbered from 1 there and bytes from 0: index at is reported
      // as record at + 1.
      EXPECT_EQ(std::string(e.what()).rfind("record " + std::to_string(at + 1) + " (byte " +
                                                std::to_string(at * kHistRecSize) + ") has ",
                                            0),
                0u)
          << e.what();
    }
  }
}

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() / ("kelvostat-test-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  // Runs as well when a failed ASSERT leaves the test early, so no directory stays behind.
  ~TempDir() { fs::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (path_ / name).string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is handed back. Binary mode keeps Windows from changing line-feed bytes, and
    // an existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

TEST(ReadBinaryLog, ReadsFilesWholeAndReportsTheirTail) {
  TempDir dir;
  struct Case {
    std::uint32_t count;
    std::size_t trailing;
  };
  // A file shorter than one record is no error: its 27 bytes are all reported as the tail. The
  // last case puts a single record into a second chunk.
  for (const Case c : {Case{0, 0}, Case{0, 27}, Case{1, 0}, Case{3, 1},
                       Case{static_cast<std::uint32_t>(kChunkRecords + 1), 5}}) {
    const std::string path = dir.Write("log.bin", Image(c.count, c.trailing));
    Collected got;
    const ReadResult result = ReadBinaryLog(path, got.Handler());
    EXPECT_EQ(result.Records, c.count);
    EXPECT_EQ(result.TrailingBytes, c.trailing);
    ExpectNumbered(got.records, c.count);
    EXPECT_LE(got.largestChunk, kChunkRecords);
  }
}

TEST(ReadBinaryLog, RaisesTheSystemErrorOfAFileThatCannotBeRead) {
  TempDir dir;
  Collected got;
  EXPECT_THROW(ReadBinaryLog(dir.Path("missing.bin"), got.Handler()), platform::EOSError);
  // Some systems open a directory and fail only when it is read, so this may reach a different
  // failure than the missing file does; both must raise the same type.
  fs::create_directory(dir.Path("sub"));
  EXPECT_THROW(ReadBinaryLog(dir.Path("sub"), got.Handler()), platform::EOSError);
  EXPECT_TRUE(got.records.empty());
}

// A compressed binary log reads as the one it holds, from a file or from a
// pipe in pieces of any size, whatever its name; gzip's magic decides.
TEST(ReadRecords, ACompressedBinaryLogReadsAsTheOneItHolds) {
  const std::uint32_t count = static_cast<std::uint32_t>(kChunkRecords + 7);
  const std::string plain = Image(count, 3);
  TempDir dir;
  for (const std::string& packed :
       {kelvo_tests::Gzip(plain), kelvo_tests::Members(plain, {1, 28 * 5 + 2, plain.size() / 2})}) {
    // The first read of {1, 7} brings one byte, half of gzip's two-byte magic, so the reader
    // cannot decide on the first read alone.
    for (const std::vector<std::size_t>& pieces :
         {std::vector<std::size_t>{1, 7}, std::vector<std::size_t>{1 << 20}}) {
      PieceSource source(packed, pieces);
      Collected got;
      const ReadResult result = ReadRecords(source, got.Handler());
      EXPECT_EQ(result.Records, count);
      // The tail is counted in unpacked bytes, the 3 that were added before compressing.
      EXPECT_EQ(result.TrailingBytes, 3u);
      ExpectNumbered(got.records, count);
    }
    Collected got;
    const ReadResult result = ReadBinaryLog(dir.Write("history.bin", packed), got.Handler());
    EXPECT_EQ(result.Records, count);
    ExpectNumbered(got.records, count);
  }
  // An empty binary log, compressed, holds no record.
  Collected got;
  // The source itself is not empty, as gzip wraps even no data in a header and a trailer. It must
  // be read as complete, not as cut short.
  PieceSource empty(kelvo_tests::Gzip(""), {5});
  EXPECT_EQ(ReadRecords(empty, got.Handler()).Records, 0u);
}

TEST(ReadRecords, ADamagedOrCutCompressedLogRaisesTheInflatersText) {
  const std::string packed = kelvo_tests::Gzip(Image(1000, 0));
  std::string damaged = packed;
  // XOR with a value other than 0 changes the byte whatever it was, so the damage is certain.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  const struct {
    std::string bytes;
    // Two texts are allowed per case because bytes that end right after the magic may be called
    // either cut short or damaged. A gzip trailer is 8 bytes long, so cutting 9 also takes the
    // last byte of the compressed data.
    std::string texts[2];
  } cases[] = {
      {packed.substr(0, packed.size() - 9),
       {io::TGzipInflater::kCutShort, io::TGzipInflater::kCutShort}},
      {damaged, {io::TGzipInflater::kDamaged, io::TGzipInflater::kDamaged}},
      {"\x1F\x8B", {io::TGzipInflater::kCutShort, io::TGzipInflater::kDamaged}},
  };
  for (const auto& c : cases) {
    PieceSource source(c.bytes, {4096});
    Collected got;
    try {
      ReadRecords(source, got.Handler());
      // Reached only when the read ends without raising anything.
      ADD_FAILURE() << "no error";
    } catch (const platform::Exception& e) {
      EXPECT_TRUE(e.Message() == c.texts[0] || e.Message() == c.texts[1]) << e.Message();
    }
  }
}

// A mailer's text log, plain or compressed, is told for what it is; other
// bytes that are no binary log are named by their first odd record.
TEST(ReadRecords, AMailersTextLogIsToldApart) {
  const std::string log =
      "  09 Nov 2003 15:20:00 Mailer started\r\n+ 09 Nov 2003 15:22:01 Answering call\r\n";
  // Blank lines before the first entry are passed over, and a day of one digit may be padded with
  // a blank.
  for (const std::string& bytes : {log, kelvo_tests::Gzip(log), "\r\n\r\n" + log,
                                   std::string("=  9 Nov 2003 15:22:08 Session\r\n")}) {
    // Such small pieces spread the first line over many reads, so the reader has to gather enough
    // of it before it can tell text from records.
    PieceSource source(bytes, {1, 2, 3});
    Collected got;
    EXPECT_THROW(ReadRecords(source, got.Handler()), TextLogNotBinaryLog) << bytes;
  }
  // Near misses: a CSV heading, a line with no blank between time and text, and one that starts
  // with a single blank where the log has two characters before the day. They must raise the
  // general error, not the one for text logs.
  for (const std::string& bytes :
       {std::string("Date,Address,Start,Duration,Bytes,Files,Flags\n"),
        std::string("  09 Nov 2003 15:20:00Mailer started already\n"),
        std::string(" 09 Nov 2003 15:20:00 Mailer started, one blank\n")}) {
    PieceSource source(bytes, {64});
    Collected got;
    EXPECT_THROW(ReadRecords(source, got.Handler()), NotABinaryLog) << bytes;
  }
}

}  // namespace
}  // namespace kelvostat
