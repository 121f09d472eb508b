#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "kelvo-platform-XXXXXX").string();
    path_ = mkdtemp(templ.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Matches(const std::string& pattern) {
  std::vector<std::string> names;
  for (platform::DirSearch search(pattern); search.Found(); search.Next()) {
    names.push_back(search.Name());
  }
  return names;
}

TEST(DirSearch, YieldsMatchingPlainFilesInByteOrder) {
  TempDir dir;
  for (const char* name : {"b.log", "a.log", "B.log", "c.txt", ".hidden.log", "\xE4.log"}) {
    WriteFile(dir / name, "x");
  }
  fs::create_directory(dir / "dir.log");
  ASSERT_EQ(mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  fs::create_symlink(dir / "a.log", dir / "link.log");
  fs::create_symlink(dir / "missing", dir / "dangling.log");
  fs::create_symlink(dir / "loop.log", dir / "loop.log");

  const std::vector<std::string> expected{".hidden.log", "B.log",    "a.log",
                                          "b.log",       "link.log", "\xE4.log"};
  EXPECT_EQ(Matches(dir / "*.log"), expected);
  EXPECT_EQ(Matches(dir / "?.log"),
            (std::vector<std::string>{"B.log", "a.log", "b.log", "\xE4.log"}));
  EXPECT_TRUE(Matches(dir / "nothing*").empty());
  EXPECT_TRUE(Matches(dir / "no-such-dir/*.log").empty());
  EXPECT_TRUE(Matches(dir / "dir.log").empty());
}

TEST(DirSearch, BarePatternSearchesTheCurrentDirectory) {
  TempDir dir;
  WriteFile(dir / "one.log", "x");
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  const std::vector<std::string> names = Matches("*.log");
  fs::current_path(old);
  EXPECT_EQ(names, std::vector<std::string>{"one.log"});
}

TEST(DeleteFileByName, DeletesOnlyPlainFilesAndLinks) {
  TempDir dir;
  WriteFile(dir / "plain", "x");
  fs::create_symlink(dir / "plain", dir / "link");
  fs::create_directory(dir / "dir");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

  EXPECT_TRUE(platform::DeleteFileByName(dir / "link"));
  EXPECT_TRUE(fs::exists(dir / "plain"));
  EXPECT_TRUE(platform::DeleteFileByName(dir / "plain"));
  EXPECT_FALSE(fs::exists(dir / "plain"));
  EXPECT_FALSE(platform::DeleteFileByName(dir / "plain"));
  EXPECT_FALSE(platform::DeleteFileByName(dir / "dir"));
  EXPECT_FALSE(platform::DeleteFileByName(dir / "fifo"));
  EXPECT_TRUE(fs::exists(dir / "dir"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_FALSE(platform::DeleteFileByName(""));
}

int InOutCodeOf(void (*operation)(const std::string&), const std::string& path) {
  try {
    operation(path);
  } catch (const platform::EInOutError& e) {
    return e.Code();
  }
  return 0;
}

TEST(OutputFile, FailuresCarryTheCodesOfTheMessageTable) {
  TempDir dir;
  const auto create = [](const std::string& p) { platform::OutputFile::Create(p); };
  const auto open = [](const std::string& p) { platform::OutputFile::OpenExisting(p); };
  EXPECT_EQ(InOutCodeOf(open, dir / "missing"), 2);
  EXPECT_EQ(InOutCodeOf(create, dir / "no-dir/out.bin"), 3);
  EXPECT_EQ(InOutCodeOf(open, dir / "no-dir/out.bin"), 2);
  EXPECT_EQ(InOutCodeOf(create, ""), 3);
  WriteFile(dir / "file", "x");
  EXPECT_EQ(InOutCodeOf(create, dir / "file/out.bin"), 3);
  EXPECT_EQ(InOutCodeOf(create, dir.path().string()), 5);  // a directory: access denied

  EXPECT_EQ(platform::EInOutError(3).Message(), "Invalid filename");
  EXPECT_EQ(platform::EInOutError(101).Message(), "Disk full");
  EXPECT_EQ(platform::EInOutError(32).Message(), "I/O error 32");
}

TEST(OutputFile, AppendsBehindExistingBytes) {
  TempDir dir;
  WriteFile(dir / "out", "abc");
  {
    platform::OutputFile file = platform::OutputFile::OpenExisting(dir / "out");
    EXPECT_EQ(file.Size(), 3);
    file.Seek(file.Size());
    file.Write("de", 2);
    file.Close();
  }
  std::ifstream in(dir / "out", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "abcde");
  {
    platform::OutputFile file = platform::OutputFile::Create(dir / "out");
    EXPECT_EQ(file.Size(), 0);
    file.Close();
  }
  EXPECT_EQ(fs::file_size(dir / "out"), 0u);
}

TEST(OutputFile, AFullDeviceFailsItsWritesWithDiskFull) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  TempDir dir;
  ASSERT_EQ(mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  platform::OutputFile file = platform::OutputFile::Create(dir / "full");
  try {
    file.Write("x", 1);
    FAIL() << "the write succeeded";
  } catch (const platform::EInOutError& e) {
    EXPECT_EQ(e.Code(), 101);
  }
}

TEST(InputFile, OpenFailuresAreSystemErrors) {
  TempDir dir;
  try {
    platform::InputFile file(dir / "missing");
    FAIL();
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), 2);
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\nNo such file or directory");
  }
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A FIFO without a writer must neither block the open nor be read.
  EXPECT_THROW(platform::InputFile file(dir / "fifo"), platform::EOSError);
  EXPECT_THROW(platform::InputFile file(dir.path().string()), platform::EOSError);
  EXPECT_EQ(platform::OsErrorMessage(0, "ignored"), "A call to an OS function failed");
}

TEST(InputFile, AViewOfAFileTruncatedUnderItCannotFault) {
  TempDir dir;
  const std::string bytes(1 << 20, 'x');
  WriteFile(dir / "log", bytes);
  platform::InputFile file(dir / "log");
  ASSERT_TRUE(file.Map());
  ASSERT_EQ(file.ViewSize(), 1 << 20);
  // Another process cuts the file to a tenth: its pages past the new end
  // are gone. Reading them must neither fault nor yield the old bytes as
  // the file's.
  fs::resize_file(dir / "log", 100000);
  long sum = 0;
  for (std::int64_t i = 0; i < (1 << 20); i += 512) sum += file.View()[i];
  file.CheckView();
  EXPECT_EQ(file.ViewSize(), 100000);
  EXPECT_GE(sum, 0);
  EXPECT_EQ(std::string(file.View(), 100000), bytes.substr(0, 100000));

  WriteFile(dir / "empty", "");
  platform::InputFile empty(dir / "empty");
  EXPECT_FALSE(empty.Map());
  EXPECT_EQ(empty.MapError(), 0);
  EXPECT_EQ(empty.Size(), 0);
}

TEST(UtcBias, FollowsTheTimeZoneSetting) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  struct Case {
    const char* tz;
    std::int32_t bias;
  };
  for (const Case& c :
       {Case{"UTC0", 0}, Case{"MSK-3", -180}, Case{"EST5", 300}, Case{"IST-5:30", -330}}) {
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(platform::UtcBiasMinutes(), c.bias) << c.tz;
  }
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

TEST(Paths, SplitAtTheLastSlash) {
  EXPECT_EQ(platform::DirectoryPart("logs/ip_*.log"), "logs");
  EXPECT_EQ(platform::DirectoryPart("/var/log/x"), "/var/log");
  EXPECT_EQ(platform::DirectoryPart("/x"), "/");
  EXPECT_EQ(platform::DirectoryPart("x"), "");
  EXPECT_EQ(platform::DirectoryPart("C:\\LOGS\\X"), "");
  EXPECT_EQ(platform::NamePart("/usr/bin/kelvo2bin"), "kelvo2bin");
  EXPECT_EQ(platform::NamePart("kelvo2bin"), "kelvo2bin");
  EXPECT_EQ(platform::NamePart("dir/"), "");
}

}  // namespace
