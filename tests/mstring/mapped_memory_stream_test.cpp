#include "mstring/mapped_memory_stream.h"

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

namespace mstring {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("mstring_tests_" + std::to_string(random()) + "_" + std::to_string(random()));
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
std::vector<Line> ReadAll(const std::string& file) {
  TMappedMemoryStream views(file);
  TMappedMemoryStream copies(file);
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

TEST(MappedMemoryStream, Terminators) {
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

TEST(MappedMemoryStream, ReadingPastTheEndGivesEmptyLines) {
  TempDir dir;
  TMappedMemoryStream reader(dir.Write("t.log", "only\r\n"));
  EXPECT_TRUE(reader.IsMapped());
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

TEST(MappedMemoryStream, EmptyFile) {
  TempDir dir;
  TMappedMemoryStream reader(dir.Write("empty.log", ""));
  EXPECT_FALSE(reader.IsMapped());
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.Size(), 0);
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.Eof());
  std::string line = "stale";
  reader.ReadLine(line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.Eof());
}

// A view that ends at a page boundary: a scan that looked one byte too far
// would fault or be caught by the address checker.
TEST(MappedMemoryStream, LastLineEndsAtAPageBoundary) {
  TempDir dir;
  for (const std::size_t size : {std::size_t{4096}, std::size_t{16384}, std::size_t{65536}}) {
    std::string bytes;
    std::vector<Line> expected;
    while (bytes.size() + 100 < size) {
      expected.push_back({std::string(60, 'x'), false});
      bytes += expected.back().text + "\r\n";
    }
    expected.push_back({std::string(size - bytes.size(), 'y'), true});
    bytes += expected.back().text;
    ASSERT_EQ(bytes.size(), size);
    EXPECT_EQ(ReadAll(dir.Write("page.log", bytes)), expected) << size;
  }
}

TEST(MappedMemoryStream, MissingFileRaisesTheSystemError) {
  TempDir dir;
  try {
    TMappedMemoryStream reader(dir.PathOf("missing.log"));
    FAIL() << "opened a file that does not exist";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), 2);
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\n" + platform::SystemErrorText(2));
  }
}

TEST(MappedMemoryStream, DirectoryIsNeverRead) {
  TempDir dir;
  fs::create_directory(dir.PathOf("sub"));
  EXPECT_THROW(TMappedMemoryStream reader(dir.PathOf("sub")), platform::EOSError);
}

// Bytes the reader has no view of are reported once, then the file is at
// its end: a caller reading until Eof stops.
TEST(MappedMemoryStream, FileWithoutViewRaisesOnceThenEnds) {
  TempDir dir;
  TMappedMemoryStream reader(dir.Write("t.log", "a\r\nb\r\n"));
  reader.SetMapped(false);
  EXPECT_FALSE(reader.IsMapped());
  std::string line = "stale";
  EXPECT_THROW(reader.ReadLine(line), platform::EOSError);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.Eof());
}

TEST(MappedMemoryStream, RemappingResumesWhereReadingStopped) {
  TempDir dir;
  TMappedMemoryStream reader(dir.Write("t.log", "a\r\nb\r\nc"));
  EXPECT_EQ(reader.ReadLine(), "a");
  reader.SetMapped(false);
  reader.SetMapped(true);
  ASSERT_TRUE(reader.IsMapped());
  EXPECT_EQ(reader.ReadLine(), "b");
  EXPECT_EQ(reader.ReadLine(), "c");
  EXPECT_TRUE(reader.Eof());
}

// Runs of whole lines: together they are the file, each ends after a
// terminator (a CR LF whole) or at the file's end, and Eof comes with the
// last.
TEST(MappedMemoryStream, RunsOfWholeLines) {
  TempDir dir;
  const std::string bytes = "ab\r\ncd\n\ref\r\r\ngh";
  for (std::size_t want = 1; want <= bytes.size() + 1; ++want) {
    TMappedMemoryStream reader(dir.Write("t.log", bytes));
    std::string joined;
    while (!reader.Eof()) {
      const std::string_view run = reader.ReadLines(want);
      ASSERT_FALSE(run.empty()) << want;
      ASSERT_GE(run.size(), std::min(want, bytes.size() - joined.size())) << want;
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
  // A run and ReadLine go on from each other.
  TMappedMemoryStream reader(dir.Write("u.log", "a\r\nb\r\nc\r\n"));
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_EQ(reader.ReadLines(1), "b\r\n");
  EXPECT_EQ(reader.ReadLine(), "c");
  EXPECT_TRUE(reader.Eof());
  // An empty file gives one empty run, at its end.
  TMappedMemoryStream empty(dir.Write("e.log", ""));
  EXPECT_EQ(empty.ReadLines(64), "");
  EXPECT_TRUE(empty.Eof());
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

// The mailer's log truncated under a reader (a rotation): the reader still
// gives every line it opened with, and the views it handed out stay valid.
TEST(MappedMemoryStream, FileTruncatedWhileRead) {
  TempDir dir;
  const std::vector<std::string> expected = NumberedLines(40000);
  const std::string bytes = Joined(expected);
  const std::string file = dir.Write("big.log", bytes);

  TMappedMemoryStream reader(file);
  std::vector<std::string_view> lines;
  for (int i = 0; i < 1000; ++i) lines.push_back(reader.ReadLine());
  // Cut the file at the end of line 20000, far ahead of the reader.
  std::size_t cut = 0;
  for (std::size_t i = 0; i < 20000; ++i) cut = bytes.find('\n', cut) + 1;
#ifdef _WIN32
  // Windows refuses to cut a file under a view of it: all lines stay.
  std::error_code refused;
  fs::resize_file(file, cut, refused);
  EXPECT_TRUE(refused);
  cut = bytes.size();
#else
  fs::resize_file(file, cut);
#endif
  while (!reader.Eof()) lines.push_back(reader.ReadLine());
  // The lines up to the new end come back whole; nothing of what was cut.
  const std::size_t kept = cut == bytes.size() ? expected.size() : 20000;
  ASSERT_GE(lines.size(), kept);
  ASSERT_LE(lines.size(), kept + 1);
  for (std::size_t i = 0; i < kept; ++i) ASSERT_EQ(lines[i], expected[i]) << i;
  if (lines.size() > kept) {
    EXPECT_EQ(lines.back(), "");
  }
  // The reader knows the file was cut under it, and where.
  EXPECT_EQ(reader.Whole(), cut == bytes.size());
  EXPECT_TRUE(reader.HoldsUpTo(cut));
  EXPECT_EQ(reader.HoldsUpTo(cut + 1), cut == bytes.size());
}

// Readers opened and drained while another thread keeps emptying and
// rewriting the file: none of them faults or runs on for ever, and every
// byte a reader hands out is the file's byte at that place or a zero where
// the file was cut under it.
TEST(MappedMemoryStream, FileRewrittenWhileReadersComeAndGo) {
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
    TMappedMemoryStream reader(file);
    std::vector<std::string_view> lines;
    while (!reader.Eof()) lines.push_back(reader.ReadLine());
    ASSERT_LE(lines.size(), expected.size() + 1);
    for (const std::string_view line : lines) {
      // Lines are views into the file's one view, the first at offset 0.
      const auto offset = static_cast<std::size_t>(line.data() - lines.front().data());
      for (std::size_t k = 0; k < line.size(); ++k) {
        ASSERT_TRUE(line[k] == bytes[offset + k] || line[k] == '\0')
            << "round " << round << ", offset " << offset + k;
      }
    }
  }
}

}  // namespace
}  // namespace mstring
