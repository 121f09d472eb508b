#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
  EXPECT_TRUE(Matches(dir / "missing.log").empty());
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

// A directory that is not there, is no directory or cannot be read fails
// the search with the system's code: none of them is an empty directory.
// Root reads every directory, so the unreadable case needs an ordinary user.
TEST(DirSearch, ADirectoryThatCannotBeSearchedIsAFailure) {
  TempDir dir;
  WriteFile(dir / "plain", "x");
  const struct {
    std::string pattern;
    int code;
  } cases[] = {
      {"/" + std::string(5000, 'd') + "/*.log", ENAMETOOLONG},
      {dir / "no-such-dir/*.log", ENOENT},
      {dir / "no-such-dir/a.log", ENOENT},
      {dir / "plain/*.log", ENOTDIR},
  };
  for (const auto& c : cases) {
    try {
      Matches(c.pattern);
      ADD_FAILURE() << c.pattern << " was searched";
    } catch (const platform::EOSError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.pattern;
    }
  }
  if (geteuid() == 0) GTEST_SKIP() << "root may read any directory";
  fs::create_directory(dir / "locked");
  WriteFile(dir / "locked/a.log", "x");
  for (const fs::perms mode : {fs::perms::owner_exec, fs::perms::owner_read}) {
    fs::permissions(dir / "locked", mode);
    EXPECT_THROW(Matches(dir / "locked/*.log"), platform::EOSError) << static_cast<int>(mode);
  }
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(FactsOfFile, TellsWhatANameLeadsTo) {
  TempDir dir;
  WriteFile(dir / "plain", "12345");
  fs::create_symlink(dir / "plain", dir / "link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  fs::create_directory(dir / "dir");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    std::string name;
    platform::FileKind kind;
    std::int64_t size;
  } cases[] = {
      {dir / "plain", platform::FileKind::Regular, 5},
      {dir / "link", platform::FileKind::Regular, 5},
      {dir / "missing", platform::FileKind::Missing, 0},
      {dir / "dangling", platform::FileKind::Missing, 0},
      {dir / "dir", platform::FileKind::Other, 0},
      {dir / "fifo", platform::FileKind::Other, 0},
      {"/dev/null", platform::FileKind::CharDevice, 0},
  };
  for (const auto& c : cases) {
    const platform::FileFacts facts = platform::FactsOfFile(c.name);
    EXPECT_EQ(facts.Kind, c.kind) << c.name;
    EXPECT_EQ(facts.Size, c.size) << c.name;
  }
  EXPECT_EQ(platform::ReadFileHead(dir / "plain", 3), "123");
  EXPECT_EQ(platform::ReadFileHead(dir / "plain", 100), "12345");
  EXPECT_THROW(platform::ReadFileHead(dir / "missing", 3), platform::EOSError);
}

// Until Commit the target keeps its old bytes, and a writer that goes
// without it leaves the target as it was and nothing beside it.
TEST(WholeFileWriter, TheTargetHoldsTheOldFileOrTheWholeNewOne) {
  TempDir dir;
  const std::string target = dir / "out.bin";
  WriteFile(target, "old");
  {
    platform::WholeFileWriter writer(target);
    writer.Write("new bytes", 9);
    EXPECT_EQ(platform::ReadFileHead(target, 100), "old");
  }
  EXPECT_EQ(platform::ReadFileHead(target, 100), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  {
    platform::WholeFileWriter first(target);
    platform::WholeFileWriter second(target);
    first.Write("first", 5);
    second.Write("second", 6);
    first.Commit();
    EXPECT_EQ(platform::ReadFileHead(target, 100), "first");
    second.Commit();
  }
  EXPECT_EQ(platform::ReadFileHead(target, 100), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // A device is written directly and stays the device.
  platform::WholeFileWriter device("/dev/null");
  device.Write("x", 1);
  device.Commit();
  EXPECT_EQ(platform::FactsOfFile("/dev/null").Kind, platform::FileKind::CharDevice);
}

// Runs `check` in a child process as an ordinary user, whom a directory
// that takes no new file holds back (root passes every permission check).
// Returns what the check found wrong, empty when nothing.
std::string AsOrdinaryUser(const std::function<std::string()>& check) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string said;
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      said = "cannot become an ordinary user";
    } else {
      try {
        said = check();
      } catch (const std::exception& e) {
        said = std::string("raised: ") + e.what();
      }
    }
    if (write(pipeEnds[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    said.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    said += " (the check did not end as it should)";
  }
  return said;
}

// A target in a directory that takes no new file is written in place: its
// old bytes are kept in memory, and a write that fails, or a writer gone
// without Commit, gives them back. Writes fail here on a file-size limit.
TEST(WholeFileWriter, InPlaceTheOldBytesComeBackOnAFailure) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  fs::create_directory(dir / "ro");
  const std::string target = dir / "ro/out.bin";
  const std::string longOld(150, 'o');
  constexpr rlim_t kLimit = 100;
  const std::string tooMuch(200, 'n');
  struct Case {
    const char* name;
    std::string old;
    std::function<std::string()> write;
    // The target's bytes afterwards.
    std::string after;
  };
  const auto failingWrite = [&](const std::string& message) {
    return [&, message]() -> std::string {
      platform::WholeFileWriter writer(target);
      try {
        writer.Write(tooMuch.data(), tooMuch.size());
      } catch (const platform::EInOutError& e) {
        if (e.Code() != 101 || e.Message() != message) {
          return "raised " + std::to_string(e.Code()) + " " + e.Message();
        }
        return {};
      }
      return "the write passed the file-size limit";
    };
  };
  const Case cases[] = {
      {"committed", "old",
       [&] {
         platform::WholeFileWriter writer(target);
         writer.Write("new", 3);
         writer.Commit();
         return std::string();
       },
       "new"},
      {"gone without Commit", "old",
       [&] {
         platform::WholeFileWriter writer(target);
         writer.Write("new bytes", 9);
         return platform::ReadFileHead(target, 100) == "new bytes" ? std::string()
                                                                   : "not written in place";
       },
       "old"},
      {"a write that fails", "old", failingWrite("Disk full"), "old"},
      // The old bytes do not fit under the limit either: the file is torn,
      // and the failure says so.
      {"old bytes that cannot be put back", longOld,
       failingWrite("Disk full (the file's old bytes could not be put back: Disk full)"),
       longOld.substr(0, kLimit)},
  };
  for (const Case& c : cases) {
    fs::permissions(dir / "ro", fs::perms::all);
    WriteFile(target, c.old);
    fs::permissions(target, fs::perms::all);
    fs::permissions(dir / "ro", fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write |
                                                   fs::perms::others_write));
    const std::string said = AsOrdinaryUser([&] {
      platform::KeepWriteFailuresAsErrors();
      const rlimit limit{kLimit, kLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no file-size limit");
      return c.write();
    });
    EXPECT_EQ(said, "") << c.name;
    EXPECT_EQ(platform::ReadFileHead(target, 1000), c.after) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "ro"), fs::directory_iterator()), 1)
        << c.name;
  }

  // A file the user may write but not read could not be given its bytes
  // back: it is not emptied, and the run cannot write it.
  fs::permissions(dir / "ro", fs::perms::all);
  WriteFile(target, "old");
  fs::permissions(target,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(AsOrdinaryUser([&] {
              try {
                platform::WholeFileWriter writer(target);
              } catch (const platform::EInOutError& e) {
                return e.Code() == 5 ? std::string() : e.Message();
              }
              return std::string("opened a file it cannot read");
            }),
            "");
  fs::permissions(dir / "ro", fs::perms::all);
  fs::permissions(target, fs::perms::all);
  EXPECT_EQ(platform::ReadFileHead(target, 100), "old");
}

// The new file's name is the target's with ".PID-N.tmp": for a target whose
// name leaves no room for that within the longest name the directory takes,
// as much of the target's name is kept as fits, never half a UTF-8
// character.
TEST(WholeFileWriter, TheNewFilesNameStaysWithinTheNameLimit) {
  TempDir dir;
  const std::size_t limit = platform::NameLengthLimit(dir.path().string());
  // The limit is the file system's own: a name of it may be made, one byte
  // more may not.
  ASSERT_LT(limit, 4096u);
  EXPECT_TRUE(std::ofstream(dir / std::string(limit, 'n')).good());
  EXPECT_FALSE(std::ofstream(dir / std::string(limit + 1, 'n')).good());
  fs::remove(dir / std::string(limit, 'n'));

  const std::string suffix = "." + std::to_string(platform::ProcessId()) + "-0.tmp";
  std::string utf8;
  while (utf8.size() + 2 <= limit) utf8 += "\xC3\xA4";
  const std::string names[] = {std::string(limit, 'x'), std::string(limit - 5, 'y'),
                               std::string(limit - suffix.size(), 'z'), utf8};
  for (const std::string& name : names) {
    const std::string target = dir / name;
    platform::WholeFileWriter writer(target);
    writer.Write("bytes", 5);
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      others.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(others.size(), 1u) << name.size();
    const std::string& temporary = others[0];
    EXPECT_LE(temporary.size(), limit) << name.size();
    const std::size_t kept = temporary.size() - suffix.size();
    EXPECT_EQ(temporary.substr(kept), suffix) << name.size();
    EXPECT_EQ(temporary.substr(0, kept), name.substr(0, kept)) << name.size();
    // Only what does not fit is cut, and a character of two bytes whole.
    std::size_t room = std::min(name.size(), limit - suffix.size());
    if (name == utf8) room -= room % 2;
    EXPECT_EQ(kept, room) << name.size();
    writer.Commit();
    EXPECT_EQ(platform::ReadFileHead(target, 100), "bytes") << name.size();
    fs::remove(target);
  }
  // A short name keeps the whole suffix after it.
  {
    platform::WholeFileWriter writer(dir / "short.bin");
    EXPECT_TRUE(fs::exists(dir / ("short.bin" + suffix)));
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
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

// Reads at any offset give the file's bytes, fewer where it ends; a file
// cut or grown by another process reads as it is now, and says how long it
// is now, while its length at opening stays what it was.
TEST(InputFile, ReadsGiveTheFilesBytesAsTheyAreNow) {
  TempDir dir;
  std::string bytes(1 << 20, 'x');
  bytes.back() = 'y';
  WriteFile(dir / "log", bytes);
  platform::InputFile file(dir / "log");
  ASSERT_EQ(file.Size(), 1 << 20);
  std::string whole(bytes.size() + 10, '\0');
  EXPECT_EQ(file.ReadAt(0, whole.data(), whole.size()), bytes.size());
  EXPECT_EQ(whole.substr(0, bytes.size()), bytes);
  char buffer[16];
  EXPECT_EQ(file.ReadAt((1 << 20) - 5, buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "xxxxy");
  EXPECT_EQ(file.ReadAt(1 << 21, buffer, sizeof buffer), 0u);

  fs::resize_file(dir / "log", 100000);
  EXPECT_EQ(file.ReadAt(99990, buffer, sizeof buffer), 10u);
  EXPECT_EQ(file.ReadAt(200000, buffer, sizeof buffer), 0u);
  EXPECT_EQ(file.CurrentSize(), 100000);
  fs::resize_file(dir / "log", 300000);
  EXPECT_EQ(file.CurrentSize(), 300000);
  EXPECT_EQ(file.Size(), 1 << 20);

  WriteFile(dir / "empty", "");
  platform::InputFile empty(dir / "empty");
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.ReadAt(0, buffer, sizeof buffer), 0u);
}

// Everything a stream file reads, in reads of at most `piece` bytes.
std::string ReadToTheEnd(platform::StreamFile& file, std::size_t piece) {
  std::string bytes;
  std::vector<char> buffer(piece);
  for (;;) {
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n == 0) return bytes;
    EXPECT_LE(n, piece);
    bytes.append(buffer.data(), n);
  }
}

// A plain file and a FIFO read as the same stream of bytes, whole, and
// stay at their end once there.
TEST(StreamFile, ReadsAnyFileInTurnToItsEnd) {
  TempDir dir;
  std::string bytes(300000, 'x');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  WriteFile(dir / "log", bytes);
  for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
    platform::StreamFile file(dir / "log");
    EXPECT_EQ(ReadToTheEnd(file, piece), bytes) << piece;
    char more[4];
    EXPECT_EQ(file.Read(more, sizeof more), 0u);
  }

  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Written in pieces, as a pipe would be: the reader takes what comes.
    std::FILE* out = std::fopen((dir / "fifo").c_str(), "wb");
    for (std::size_t at = 0; out != nullptr && at < bytes.size(); at += 65536) {
      std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(65536, bytes.size() - at), out);
      std::fflush(out);
    }
    _exit(out != nullptr && std::fclose(out) == 0 ? 0 : 1);
  }
  platform::StreamFile fifo(dir / "fifo");
  EXPECT_EQ(ReadToTheEnd(fifo, std::size_t{1} << 20), bytes);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  WriteFile(dir / "empty", "");
  platform::StreamFile empty(dir / "empty");
  char buffer[16];
  EXPECT_EQ(empty.Read(buffer, sizeof buffer), 0u);
}

// A name that does not open is the system's error; a directory opens, and
// its read is.
TEST(StreamFile, FailuresAreSystemErrors) {
  TempDir dir;
  try {
    platform::StreamFile file(dir / "missing");
    FAIL() << "opened a file that does not exist";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), ENOENT);
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\nNo such file or directory");
  }
  platform::StreamFile directory(dir.path().string());
  char buffer[16];
  try {
    directory.Read(buffer, sizeof buffer);
    FAIL() << "read a directory";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), EISDIR);
  }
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
