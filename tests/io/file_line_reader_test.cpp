#include "io/file_line_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"
#include "tests/common/gzip_bytes.h"

namespace io {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("io_tests_" + std::to_string(random()) + "_" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    const fs::path file = path_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file.string();
  }
  std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

struct Line {
  std::string text;
  bool eof;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{\"" << line.text << "\" (" << line.text.size() << " bytes), eof " << line.eof
             << "}";
}

// Every line up to Eof with the Eof seen after it, by the view form; the copy
// form is read alongside from a second reader and must agree.
std::vector<Line> ReadAll(const std::string& file, std::size_t chunkBytes,
                          TFileBytes bytes = TFileBytes::AsStored) {
  TFileLineReader views(file, nullptr, chunkBytes, bytes);
  TFileLineReader copies(file, nullptr, chunkBytes, bytes);
  std::vector<Line> lines;
  std::string copy;
  while (!views.Eof() && lines.size() < 100000) {
    const std::string_view view = views.ReadLine();
    copies.ReadLine(copy);
    EXPECT_EQ(copy, view);
    EXPECT_EQ(copies.Eof(), views.Eof());
    lines.push_back({std::string(view), views.Eof()});
  }
  EXPECT_EQ(views.Position(), views.Size());
  return lines;
}

// The same read a chunk of every size from 1 to 9 bytes at a time, so that
// reads meet at every place of a small file, and in the usual chunks; each
// must give the same lines.
std::vector<Line> ReadAll(const std::string& file, TFileBytes bytes = TFileBytes::AsStored) {
  const std::vector<Line> lines = ReadAll(file, TFileLineReader::kChunkBytes, bytes);
  for (std::size_t chunk = 1; chunk < 10; ++chunk) {
    EXPECT_EQ(ReadAll(file, chunk, bytes), lines) << chunk << "-byte chunks";
  }
  return lines;
}

TEST(FileLineReader, Terminators) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CR LF after each", "a\r\nb\r\n", {"a", "b"}},
      {"no terminator last", "a\r\nb", {"a", "b"}},
      {"CR LF CR LF", "a\r\n\r\n", {"a", ""}},
      {"LF CR", "a\n\rb", {"a", "", "b"}},
      {"LF CR LF", "a\n\r\nb", {"a", "", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"lone LF", "a\nb", {"a", "b"}},
      {"CR CR", "a\r\rb", {"a", "", "b"}},
      {"LF LF", "a\n\nb", {"a", "", "b"}},
      {"single CR at the end", "a\r", {"a"}},
      {"single LF at the end", "a\n", {"a"}},
      {"only CR LF", "\r\n", {""}},
      {"only CR CR", "\r\r", {"", ""}},
      {"no terminator at all", "abc", {"abc"}},
      {"NUL and Ctrl-Z are data",
       std::string("a\0b\x1A\r\n\x1A\0", 8),
       {std::string("a\0b\x1A", 4), std::string("\x1A\0", 2)}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<Line> expected;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      expected.push_back({c.lines[i], i + 1 == c.lines.size()});
    }
    EXPECT_EQ(ReadAll(dir.Write("t.log", c.bytes)), expected) << c.name;
  }
}

TEST(FileLineReader, ReadingPastTheEndGivesEmptyLines) {
  TempDir dir;
  TFileLineReader reader(dir.Write("t.log", "only\r\n"));
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), "only");
  ASSERT_TRUE(reader.Eof());
  std::string line = "stale";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reader.ReadLine(), "");
    reader.ReadLine(line);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.Position(), 6);
  }
}

TEST(FileLineReader, EmptyFile) {
  TempDir dir;
  TFileLineReader reader(dir.Write("empty.log", ""));
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.Size(), 0);
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.Eof());
  std::string line = "stale";
  reader.ReadLine(line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.Eof());
}

// A file whose last line ends with the last byte of a read, or one byte
// after it: a scan that looked one byte too far would be caught by the
// address checker.
TEST(FileLineReader, LastLineEndsWhereAReadEnds) {
  TempDir dir;
  for (const std::size_t size : {TFileLineReader::kChunkBytes, TFileLineReader::kChunkBytes + 1,
                                 2 * TFileLineReader::kChunkBytes - 1}) {
    std::string bytes;
    std::vector<Line> expected;
    while (bytes.size() + 100 < size) {
      expected.push_back({std::string(60, 'x'), false});
      bytes += expected.back().text + "\r\n";
    }
    expected.push_back({std::string(size - bytes.size(), 'y'), true});
    bytes += expected.back().text;
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(ReadAll(dir.Write("chunk.log", bytes), TFileLineReader::kChunkBytes), expected)
        << size;
  }
}

// Lines longer than a read, and a CR LF split between two reads: each comes
// back whole, the CR LF as one line end.
TEST(FileLineReader, LinesAcrossReads) {
  TempDir dir;
  const std::string longLine(3 * TFileLineReader::kChunkBytes + 5, 'z');
  std::string bytes = std::string(TFileLineReader::kChunkBytes - 1, 'a') + "\r\n" + longLine +
                      "\r\n" + "b\n\r" + longLine;
  const std::vector<Line> expected = {{std::string(TFileLineReader::kChunkBytes - 1, 'a'), false},
                                      {longLine, false},
                                      {"b", false},
                                      {"", false},
                                      {longLine, true}};
  EXPECT_EQ(ReadAll(dir.Write("long.log", bytes), TFileLineReader::kChunkBytes), expected);
}

TEST(FileLineReader, MissingFileRaisesTheSystemError) {
  TempDir dir;
  try {
    TFileLineReader reader(dir.PathOf("missing.log"));
    FAIL() << "opened a file that does not exist";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), 2);
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\n" + platform::SystemErrorText(2));
  }
}

TEST(FileLineReader, DirectoryIsNeverRead) {
  TempDir dir;
  fs::create_directory(dir.PathOf("sub"));
  EXPECT_THROW(TFileLineReader reader(dir.PathOf("sub")), platform::EOSError);
}

// Runs of whole lines: together they are the file, each ends after a
// terminator (a CR LF whole) or at the file's end, and Eof comes with the
// last.
TEST(FileLineReader, RunsOfWholeLines) {
  TempDir dir;
  const std::string bytes = "ab\r\ncd\n\ref\r\r\ngh";
  const std::string file = dir.Write("t.log", bytes);
  for (std::size_t want = 1; want <= bytes.size() + 1; ++want) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                    TFileLineReader::kChunkBytes}) {
      TFileLineReader reader(file, nullptr, chunk);
      std::string joined;
      while (!reader.Eof()) {
        const std::string_view run = reader.ReadLines(want);
        ASSERT_FALSE(run.empty()) << want << ", " << chunk;
        ASSERT_GE(run.size(), std::min(want, bytes.size() - joined.size()))
            << want << ", " << chunk;
        joined += run;
        if (!reader.Eof()) {
          ASSERT_TRUE(run.back() == '\n' || run.back() == '\r') << want;
          ASSERT_FALSE(run.back() == '\r' && bytes[joined.size()] == '\n') << want;
        }
      }
      EXPECT_EQ(joined, bytes) << want;
      EXPECT_EQ(reader.ReadLines(want), "");
      EXPECT_TRUE(reader.Eof());
    }
  }
  // A run and ReadLine go on from each other.
  TFileLineReader reader(dir.Write("u.log", "a\r\nb\r\nc\r\n"));
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_EQ(reader.ReadLines(1), "b\r\n");
  EXPECT_EQ(reader.ReadLine(), "c");
  EXPECT_TRUE(reader.Eof());
  // An empty file gives one empty run, at its end.
  TFileLineReader empty(dir.Write("e.log", ""));
  EXPECT_EQ(empty.ReadLines(64), "");
  EXPECT_TRUE(empty.Eof());
}

// A range whose end moves on by `step` bytes each time it is asked, up to
// `last`, and keeps what it was asked.
class TSteppedEnd final : public TRangeEnd {
 public:
  TSteppedEnd(std::int64_t step, std::int64_t last) noexcept : step_(step), last_(last) {}
  std::int64_t After(std::int64_t end) override {
    asked.push_back(end);
    return std::min(end + step_, last_);
  }
  std::vector<std::int64_t> asked;

 private:
  std::int64_t step_;
  std::int64_t last_;
};

// A range whose end is found while it is read gives what the range with that
// end from the start gives: the same lines and runs, wherever the ends it
// passes fall (inside a CR LF, between a CR and an LF, at a line's start).
// Its end is asked step by step, and no more once it stays.
TEST(FileLineReader, ARangeWhoseEndMovesReadsAsTheWholeRange) {
  TempDir dir;
  const std::string bytes = "x\nab\r\ncd\n\ref\r\r\ngh\r\n\r\nij\rk";
  const auto file = std::make_shared<platform::InputFile>(dir.Write("t.log", bytes));
  const auto size = static_cast<std::int64_t>(bytes.size());
  for (const std::int64_t from : {std::int64_t{0}, std::int64_t{2}}) {
    for (std::int64_t last = from; last <= size; ++last) {
      for (std::int64_t first = from; first <= last; ++first) {
        for (std::int64_t step = 1; step <= 4; ++step) {
          for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
            const std::string where = std::to_string(from) + ".." + std::to_string(first) + " by " +
                                      std::to_string(step) + " to " + std::to_string(last) + ", " +
                                      std::to_string(chunk);
            TFileLineReader whole(file, from, last, nullptr, chunk);
            TFileLineReader moving(file, from, first, nullptr, chunk);
            TSteppedEnd end(step, last);
            moving.LetEndMove(end);
            while (!whole.Eof()) {
              const std::string_view run = whole.ReadLines(2);
              ASSERT_EQ(moving.ReadLines(2), run) << where;
              ASSERT_EQ(moving.Eof(), whole.Eof()) << where;
            }
            EXPECT_EQ(moving.ReadLines(2), "") << where;
            EXPECT_EQ(moving.Size(), last) << where;
            ASSERT_FALSE(end.asked.empty()) << where;
            EXPECT_EQ(end.asked.back(), last) << where;
            for (std::size_t i = 0; i < end.asked.size(); ++i) {
              EXPECT_EQ(end.asked[i], std::min(first + static_cast<std::int64_t>(i) * step, last))
                  << where;
            }
          }
        }
      }
    }
  }
  // ReadLine meets the same lines.
  TFileLineReader lines(file, 0, 1, nullptr, 1);
  TSteppedEnd end(1, size);
  lines.LetEndMove(end);
  std::vector<std::string> got;
  while (!lines.Eof()) got.emplace_back(lines.ReadLine());
  EXPECT_EQ(got, (std::vector<std::string>{"x", "ab", "cd", "", "ef", "", "gh", "", "ij", "k"}));
}

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back("09 Nov 2003 15:22:01 line " + std::to_string(i) + " " +
                    std::string(static_cast<std::size_t>(i % 50), '.'));
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The mailer's log truncated under a reader (a rotation): the reader gives
// the lines up to the new end, whole, and knows where the file now ends.
TEST(FileLineReader, FileTruncatedWhileRead) {
  TempDir dir;
  const std::vector<std::string> expected = NumberedLines(40000);
  const std::string bytes = Joined(expected);
  const std::string file = dir.Write("big.log", bytes);
  std::size_t cut = 0;
  for (std::size_t i = 0; i < 20000; ++i) cut = bytes.find('\n', cut) + 1;
  ASSERT_GT(cut, TFileLineReader::kChunkBytes);

  TFileLineReader reader(file);
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) lines.emplace_back(reader.ReadLine());
  // Cut the file at the end of line 20000, past what the reader holds.
  fs::resize_file(file, cut);
  while (!reader.Eof()) lines.emplace_back(reader.ReadLine());
  ASSERT_EQ(lines.size(), 20000u);
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << i;
  EXPECT_EQ(reader.Size(), static_cast<std::int64_t>(cut));
  EXPECT_TRUE(reader.HoldsUpTo(static_cast<std::int64_t>(cut)));
  EXPECT_FALSE(reader.HoldsUpTo(static_cast<std::int64_t>(cut) + 1));

  // Emptied while the reader holds lines it has not handed out: it gives
  // the bytes the file had, up to where it had read, but knows that the
  // file no longer holds them.
  TFileLineReader emptied(file);
  lines = {std::string(emptied.ReadLine())};
  fs::resize_file(file, 0);
  while (!emptied.Eof()) lines.emplace_back(emptied.ReadLine());
  ASSERT_LT(lines.size(), 20000u);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << i;
  EXPECT_TRUE(expected[lines.size() - 1].starts_with(lines.back()));
  EXPECT_TRUE(emptied.HoldsUpTo(0));
  EXPECT_FALSE(emptied.HoldsUpTo(1));
  std::size_t count = 0;

  // A file that grows is read to its length at opening.
  dir.Write("big.log", bytes.substr(0, cut));
  TFileLineReader grown(file);
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes.substr(cut);
  for (; !grown.Eof(); ++count) ASSERT_EQ(grown.ReadLine(), expected[count]) << count;
  EXPECT_EQ(count, 20000u);
  EXPECT_TRUE(grown.HoldsUpTo(static_cast<std::int64_t>(bytes.size())));
}

// Runs read with the first bytes kept: every byte handed out since stays
// valid, where At() says, however often the buffer had to grow or move.
TEST(FileLineReader, KeptBytesStayValidAcrossReads) {
  TempDir dir;
  const std::string bytes = Joined(NumberedLines(5000));
  const std::string file = dir.Write("kept.log", bytes);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
    TFileLineReader reader(file, nullptr, chunk);
    const std::int64_t keep = 1000;
    while (reader.Position() < keep) reader.ReadLine();
    const std::int64_t from = reader.Position();
    while (!reader.Eof()) {
      reader.ReadLines(512, from);
      ASSERT_EQ(
          std::string_view(reader.At(from), static_cast<std::size_t>(reader.Position() - from)),
          std::string_view(bytes).substr(static_cast<std::size_t>(from),
                                         static_cast<std::size_t>(reader.Position() - from)))
          << chunk;
    }
    EXPECT_GE(reader.ReadableEnd() - reader.At(reader.Position()),
              static_cast<std::ptrdiff_t>(TFileLineReader::kPadding));
  }
  // A buffer handed from one reader to the next is the same memory.
  TReadBuffer memory;
  {
    TFileLineReader first(file, &memory);
    first.ReadLine();
  }
  ASSERT_NE(memory.bytes, nullptr);
  const char* const allocated = memory.bytes.get();
  TFileLineReader second(file, &memory);
  EXPECT_EQ(second.ReadLine().data(), allocated);
}

// Readers opened and drained while another thread keeps emptying and
// rewriting the file: none of them fails or runs on for ever, and every
// byte a reader hands out is the file's byte at that place.
TEST(FileLineReader, FileRewrittenWhileReadersComeAndGo) {
  TempDir dir;
  const std::vector<std::string> expected = NumberedLines(3000);
  const std::string bytes = Joined(expected);
  const std::string file = dir.Write("busy.log", bytes);

  std::atomic<bool> stop{false};
  std::atomic<int> rewrites{0};
  std::thread writer([&] {
    std::mt19937 random(12345);
    for (; !stop.load(); ++rewrites) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      for (std::size_t at = 0; at < bytes.size() && !stop.load();) {
        const std::size_t chunk = std::min<std::size_t>(random() % 8192 + 1, bytes.size() - at);
        out.write(bytes.data() + at, static_cast<std::streamsize>(chunk));
        out.flush();
        at += chunk;
      }
    }
  });

  // The writer stops however the loop below ends.
  struct Join {
    std::atomic<bool>& stop;
    std::thread& writer;
    ~Join() {
      stop = true;
      writer.join();
    }
  } join{stop, writer};

  // Enough rounds, and enough rewrites under them, whatever the scheduler does.
  for (int round = 0; round < 300 || rewrites.load() < 30; ++round) {
    TFileLineReader reader(file, nullptr, 4096);
    std::size_t lines = 0;
    while (!reader.Eof()) {
      const auto offset = static_cast<std::size_t>(reader.Position());
      const std::string_view line = reader.ReadLine();
      ASSERT_LE(++lines, expected.size() + 1);
      ASSERT_LE(offset + line.size(), bytes.size());
      ASSERT_EQ(line, std::string_view(bytes).substr(offset, line.size()))
          << "round " << round << ", offset " << offset;
    }
  }
}

// ---- Compressed files -------------------------------------------------------

using kelvo_tests::Gzip;
using kelvo_tests::Members;

// What a read of the whole compressed file raises, empty when nothing.
std::string ErrorOfReading(const std::string& file, std::size_t chunkBytes, std::string* text) {
  try {
    TFileLineReader reader(file, nullptr, chunkBytes, TFileBytes::Decompressed);
    while (!reader.Eof()) *text += reader.ReadLines(7);
  } catch (const platform::Exception& e) {
    return e.Message();
  }
  return "";
}

// A compressed file gives the lines and runs of the text it holds, in one
// member or several, in chunks of any size, however the members split lines
// and CR LF pairs; read as stored it gives its own bytes.
TEST(FileLineReader, CompressedFileGivesTheTextItHolds) {
  const std::string longLine(3000, 'x');
  const std::vector<std::string> texts = {"",
                                          "one",
                                          "a\r\nb\r\n",
                                          "ab\r\ncd\n\ref\r\r\ngh",
                                          "\x1F\x8B\r\n\0\x1A\r\n",
                                          Joined(NumberedLines(400)) + longLine + "\r" + longLine};
  TempDir dir;
  for (const std::string& text : texts) {
    const std::vector<Line> expected = ReadAll(dir.Write("plain.log", text));
    std::vector<std::vector<std::size_t>> splits = {{}, {0}, {text.size()}, {0, text.size()}};
    for (std::size_t at = 1; at < text.size() && at < 12; ++at) splits.push_back({at});
    splits.push_back({text.size() / 3, text.size() / 2});
    for (const auto& split : splits) {
      const std::string file = dir.Write("t.log.gz", Members(text, split));
      SCOPED_TRACE(testing::Message()
                   << text.size() << "-byte text, " << split.size() + 1 << " members");
      EXPECT_EQ(ReadAll(file, TFileBytes::Decompressed), expected);
      std::string runs;
      EXPECT_EQ(ErrorOfReading(file, 3, &runs), "");
      EXPECT_EQ(runs, text);
    }
  }
  // Read as stored, the compressed bytes are the file's lines.
  const std::string gz = Gzip("a\r\n");
  TFileLineReader stored(dir.Write("s.gz", gz));
  EXPECT_EQ(stored.Size(), static_cast<std::int64_t>(gz.size()));
  EXPECT_EQ(stored.ReadLines(gz.size()), gz);
}

// Until the end of the text is found, its length is not known. A member
// appended after opening waits for the next reader, as a plain file's new
// lines do.
TEST(FileLineReader, CompressedFileSizeIsKnownAtItsEnd) {
  TempDir dir;
  const std::string file = dir.Write("t.gz", Gzip("a\r\nb\r\n"));
  TFileLineReader reader(file, nullptr, 1, TFileBytes::Decompressed);
  std::ofstream(file, std::ios::binary | std::ios::app) << Gzip("c\r\n");
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.Size(), TFileLineReader::kUnknownSize);
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_EQ(reader.ReadLine(), "b");
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.Size(), 6);
  EXPECT_EQ(reader.Position(), 6);
  EXPECT_TRUE(reader.HoldsUpTo(6));
}

// A compressed file cut anywhere short of its end, or with any of its bytes
// changed, is read as far as it goes and then raises its error: the text's
// end is never taken for the file's. A changed byte that gzip does not check
// (the header's time or system) changes nothing.
TEST(FileLineReader, CutOrDamagedCompressedFile) {
  TempDir dir;
  const std::string text = Joined(NumberedLines(30));
  for (const std::string& whole : {Gzip(text), Members(text, {text.size() / 2})}) {
    const std::size_t seam = Gzip(text.substr(0, text.size() / 2)).size();
    for (std::size_t length = 2; length < whole.size(); ++length) {
      if (whole.size() != Gzip(text).size() && length == seam) continue;  // one whole member
      std::string got;
      EXPECT_EQ(ErrorOfReading(dir.Write("cut.gz", whole.substr(0, length)), 5, &got),
                TGzipInflater::kCutShort)
          << length << " of " << whole.size() << " bytes";
      EXPECT_EQ(got, text.substr(0, got.size()));
    }
    for (std::size_t at = 0; at < whole.size(); ++at) {
      std::string damaged = whole;
      damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
      std::string got;
      const std::string file = dir.Write("bad.gz", damaged);
      const std::string error = ErrorOfReading(file, 64, &got);
      // The same error however little is read at a time (what is given
      // before it may differ): zlib may hold the file's last bits, and the
      // output they make, when the file has no more to give.
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
        std::string before;
        EXPECT_EQ(ErrorOfReading(file, chunk, &before), error) << chunk << ", byte " << at;
      }
      if (at < 2) {
        EXPECT_EQ(error, "") << "no magic, read as stored";
      } else if (error.empty()) {
        EXPECT_EQ(got, text) << "byte " << at;
      } else {
        EXPECT_TRUE(error == TGzipInflater::kDamaged || error == TGzipInflater::kCutShort)
            << error << " at byte " << at;
      }
    }
  }
  // A stream whose data goes wrong at its last bytes: zlib finds the fault
  // only when asked to go on after the file has given its last byte, which
  // a reader of a few bytes at a time must do too, and not take the end of
  // the file for a cut.
  const std::string wrongAtTheEnd(
      "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\x95\x96\x5D\x6F\xDA\x30\x14\x86\xEF\x91"
      "\xF8\x0F\x67\x57\x65\x1A\x4D\x6D\x27\xE1\x23\x52\xB7\xF1\xB5\x15\x75\x85\xAC\xD0"
      "\x9B\xA9\x37\x21\x71\xD6\xA8\x21\x46\x71\x28\xEB\xBF\xDF\x31\x21\x34\x5B\x62\xDA"
      "\x82\xB8\x89\xDE\xC7\xE7\xF8\xF5\x79\x1D\x00\x48\x1F\x66\xE2\x09\x18\x21\x26\x50"
      "\x07\x1F\x8B",
      83);
  const std::string wrongFile = dir.Write("wrong.gz", wrongAtTheEnd);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{8}, std::size_t{1} << 20}) {
    std::string before;
    EXPECT_EQ(ErrorOfReading(wrongFile, chunk, &before), TGzipInflater::kDamaged) << chunk;
  }
  // Bytes after the last member that begin no member.
  std::string got;
  EXPECT_EQ(ErrorOfReading(dir.Write("tail.gz", Gzip(text) + "\r\n"), 64, &got),
            TGzipInflater::kDamaged);
  // The magic alone, and a gzip of nothing.
  EXPECT_EQ(ErrorOfReading(dir.Write("magic.gz", "\x1F\x8B"), 64, &got), TGzipInflater::kCutShort);
  TFileLineReader empty(dir.Write("empty.gz", Gzip("")), nullptr, 1, TFileBytes::Decompressed);
  EXPECT_FALSE(empty.Eof());
  EXPECT_EQ(empty.ReadLines(64), "");
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.Size(), 0);
}

}  // namespace
}  // namespace io
