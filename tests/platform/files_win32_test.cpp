// The Windows side of the file, search, path and time-zone services: the
// system's calls with the system's rules (attributes, sharing, error codes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace fs = std::filesystem;

namespace {

// Holds a scratch directory for one test and removes it with its contents at the end. Tests
// declare it before the files they open in it: locals are destroyed in reverse order, so those
// handles are gone before the removal, which Windows would refuse for a file held without delete
// sharing.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    // Two random numbers keep runs side by side apart; create_directories would accept a directory
    // that already exists without complaint.
    path_ = fs::temp_directory_path() /
            ("kelvo-platform-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // Read-only files would stop the removal.
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
      ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // With an error code the removal reports failure instead of throwing, as an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, or while the other still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Gives a string because the platform calls take one. The name may hold separators itself, as in
  // "no-dir\\out.bin".
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Replaces what the file held. Binary mode keeps "\r\n" and sizes exact, and the unnamed stream
// closes at the end of the statement, so no handle is left to disturb the sharing and deletion
// checks.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes fails
// rather than throws.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted: the search yields what the file system gives in the order it keeps.
std::vector<std::string> Matches(const std::string& pattern) {
  std::vector<std::string> names;
  // A new search already stands on its first match, so Found() is asked before the first Name().
  // Without a match the body never runs; a search that fails throws through to the caller.
  for (platform::DirSearch search(pattern); search.Found(); search.Next()) {
    names.push_back(search.Name());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DirSearch, YieldsFilesOfEveryAttributeAndNoDirectory) {
  TempDir dir;
  struct File {
    const char* name;
    DWORD attributes;
  };
  for (const File& f :
       {File{"b.log", FILE_ATTRIBUTE_NORMAL}, File{"a.log", FILE_ATTRIBUTE_NORMAL},
        File{"c.txt", FILE_ATTRIBUTE_NORMAL}, File{"hidden.log", FILE_ATTRIBUTE_HIDDEN},
        File{"system.log", FILE_ATTRIBUTE_SYSTEM}, File{"ro.log", FILE_ATTRIBUTE_READONLY},
        File{"archive.log", FILE_ATTRIBUTE_ARCHIVE}}) {
    // The bytes go in before the attributes, since a read-only file could no longer be opened for
    // writing.
    WriteFile(dir / f.name, "x");
    ASSERT_TRUE(::SetFileAttributesA((dir / f.name).c_str(), f.attributes)) << f.name;
  }
  // Its name fits *.log, so only its being a directory can keep it out of the results.
  fs::create_directory(dir / "dir.log");

  const std::vector<std::string> logs{"a.log",      "archive.log", "b.log",
                                      "hidden.log", "ro.log",      "system.log"};
  EXPECT_EQ(Matches(dir / "*.log"), logs);
  // Letter case does not count, and either slash separates.
  EXPECT_EQ(Matches(dir / "*.LOG"), logs);
  EXPECT_EQ(Matches(dir.path().string() + "/*.log"), logs);
  // The question mark stands for one character here: a.log and b.log fit, ro.log with two letters
  // before the dot does not.
  EXPECT_EQ(Matches(dir / "?.log"), (std::vector<std::string>{"a.log", "b.log"}));
  // In a directory that exists, finding nothing is an empty result and no failure, with a wildcard
  // or with a plain name.
  EXPECT_TRUE(Matches(dir / "nothing*").empty());
  EXPECT_TRUE(Matches(dir / "missing.log").empty());
  EXPECT_TRUE(Matches(dir / "dir.log").empty());
}

// A directory that is not there is no empty directory: the search fails
// with the code and text the system gives, ERROR_PATH_NOT_FOUND.
TEST(DirSearch, AMissingDirectoryIsAFailure) {
  TempDir dir;
  WriteFile(dir / "plain", "x");
  for (const std::string& pattern :
       {dir / "no-such-dir\\*.log", dir / "no-such-dir\\a.log", dir / "no-such-dir/*.log"}) {
    try {
      Matches(pattern);
      // Reached only when nothing was thrown. ADD_FAILURE, unlike FAIL, lets the remaining
      // patterns run.
      ADD_FAILURE() << pattern << " was searched";
    } catch (const platform::EOSError& e) {
      EXPECT_EQ(e.Code(), ERROR_PATH_NOT_FOUND) << pattern;
      EXPECT_EQ(e.Message(), "System Error.  Code: 3.\r\n" + platform::SystemErrorText(3));
    }
  }
  // A file taken for a directory: the code is the system's, whichever it
  // gives.
  EXPECT_THROW(Matches(dir / "plain\\*.log"), platform::EOSError);
}

TEST(DirSearch, BarePatternSearchesTheCurrentDirectory) {
  TempDir dir;
  WriteFile(dir / "one.log", "x");
  // The current directory belongs to the whole process. It is put back before the check and before
  // the scratch directory goes, because Windows does not remove a directory that is some process's
  // current one.
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  const std::vector<std::string> names = Matches("*.log");
  fs::current_path(old);
  EXPECT_EQ(names, std::vector<std::string>{"one.log"});
}

TEST(DeleteFileByName, DeletesOnlyWritableFiles) {
  TempDir dir;
  WriteFile(dir / "plain", "x");
  WriteFile(dir / "ro", "x");
  ASSERT_TRUE(::SetFileAttributesA((dir / "ro").c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directory(dir / "dir");

  EXPECT_TRUE(platform::DeleteFileByName(dir / "plain"));
  EXPECT_FALSE(fs::exists(dir / "plain"));
  // The name is gone by now: a missing file gives false, not an exception.
  EXPECT_FALSE(platform::DeleteFileByName(dir / "plain"));
  EXPECT_FALSE(platform::DeleteFileByName(dir / "ro"));
  // A refusal must also leave the thing in place, so the read-only file and the directory are
  // looked for afterwards.
  EXPECT_TRUE(fs::exists(dir / "ro"));
  EXPECT_FALSE(platform::DeleteFileByName(dir / "dir"));
  EXPECT_TRUE(fs::exists(dir / "dir"));
  EXPECT_FALSE(platform::DeleteFileByName("NUL"));
  EXPECT_FALSE(platform::DeleteFileByName(""));
}

// Turns the outcome into a number: the code of the EInOutError, or 0 when the operation succeeds.
// Other exceptions pass through and fail the test. The plain function pointer accepts only lambdas
// without captures.
int InOutCodeOf(void (*operation)(const std::string&), const std::string& path) {
  try {
    operation(path);
  } catch (const platform::EInOutError& e) {
    return e.Code();
  }
  return 0;
}

// The longest name a file may have in a directory is what the longest path
// the system's calls take (MAX_PATH characters with the closing NUL) leaves
// after the directory's full path, at most 255. The new file beside a
// target of that name keeps as much of it as leaves room for its
// ".PID-N.tmp"; the target is written as any other.
TEST(WholeFileWriter, TheNewFilesNameStaysWithinTheNameLimit) {
  TempDir dir;
  const std::string full = fs::absolute(dir.path()).string();
  const std::size_t limit = platform::NameLengthLimit(dir.path().string());
  // For a full directory path of 50 characters: 260 less the NUL, the 50 and the separator leaves
  // 208. The cap of 255 decides only for paths shorter than three characters.
  ASSERT_EQ(limit, std::min<std::size_t>(255, MAX_PATH - 1 - full.size() - 1));
  // What the system's calls take: a name of the limit, and none of two
  // characters more (wine takes a path of one character more than Windows).
  const auto create = [](const std::string& p) { platform::OutputFile::Create(p); };
  EXPECT_EQ(InOutCodeOf(create, dir / std::string(limit, 'n')), 0);
  EXPECT_NE(InOutCodeOf(create, dir / std::string(limit + 2, 'n')), 0);
  // Also empties the directory again, which the loop below relies on when it takes the first entry
  // it finds.
  ASSERT_TRUE(platform::DeleteFileByName(dir / std::string(limit, 'n')));
  // The root is three characters long, and 260 - 1 - 3 - 1 is exactly 255.
  EXPECT_EQ(platform::NameLengthLimit("C:\\"), 255u);

  // The number after the process id is expected to be 0 for every writer in the loop. With process
  // id 1234 the suffix is ".1234-0.tmp", 11 characters.
  const std::string suffix = "." + std::to_string(platform::ProcessId()) + "-0.tmp";
  // With a limit of 208 and a suffix of 11, names of 208 and 205 are both cut to 197 characters,
  // while the third, 197 long, is kept whole and just fits.
  for (const std::size_t length : {limit, limit - 3, limit - suffix.size()}) {
    const std::string name(length, 'x');
    platform::WholeFileWriter writer(dir / name);
    writer.Write("bytes", 5);
    // Until Commit() the target does not exist, so the new file is the directory's only entry.
    const std::string temporary = fs::directory_iterator(dir.path())->path().filename().string();
    EXPECT_EQ(temporary, name.substr(0, limit - suffix.size()) + suffix) << length;
    writer.Commit();
    EXPECT_EQ(ReadFile(dir / name), "bytes") << length;
    // Leaves the directory empty for the next length.
    fs::remove(dir / name);
  }
}

TEST(OutputFile, FailuresCarryTheSystemsCodes) {
  TempDir dir;
  const auto create = [](const std::string& p) { platform::OutputFile::Create(p); };
  const auto open = [](const std::string& p) { platform::OutputFile::OpenExisting(p); };
  WriteFile(dir / "file", "x");
  struct Case {
    void (*operation)(const std::string&);
    std::string path;
    int code;
  };
  // A missing file in a directory that exists gives 2; a missing directory, a file used as one, or
  // an empty path gives 3; a directory named as the file gives 5.
  const Case cases[] = {
      {open, dir / "missing", 2},           {open, dir / "no-dir\\out.bin", 3},
      {create, dir / "no-dir\\out.bin", 3}, {create, dir / "no-dir/out.bin", 3},
      {create, dir / "file\\out.bin", 3},   {create, "", 3},
      {create, dir.path().string(), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(InOutCodeOf(c.operation, c.path), c.code) << c.path;
}

TEST(OutputFile, SystemCodesBecomeTheMessageTablesCodes) {
  struct Case {
    DWORD error;
    int code;
    const char* message;
  };
  // Codes 2 to 5 keep their numbers, and both disk-full errors, 112 and 39, meet in 101. A code
  // without a text of its own, such as 32, passes unchanged and gets the general "I/O error"
  // message.
  for (const Case& c :
       {Case{ERROR_FILE_NOT_FOUND, 2, "File not found"},
        Case{ERROR_PATH_NOT_FOUND, 3, "Invalid filename"},
        Case{ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
        Case{ERROR_ACCESS_DENIED, 5, "File access denied"}, Case{ERROR_DISK_FULL, 101, "Disk full"},
        Case{ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
        Case{ERROR_SHARING_VIOLATION, 32, "I/O error 32"},
        Case{ERROR_INVALID_NAME, 123, "I/O error 123"}}) {
    EXPECT_EQ(platform::win32::InOutCode(c.error), c.code) << c.error;
    EXPECT_EQ(platform::EInOutError(platform::win32::InOutCode(c.error)).Message(), c.message);
  }
}

TEST(OutputFile, AppendsBehindExistingBytes) {
  TempDir dir;
  WriteFile(dir / "out", "abc");
  {
    platform::OutputFile file = platform::OutputFile::OpenExisting(dir / "out");
    EXPECT_EQ(file.Size(), 3);
    // Moves to offset 3, behind the bytes that OpenExisting kept, so "de" lands after "abc".
    file.Seek(file.Size());
    file.Write("de", 2);
    file.Close();
  }
  EXPECT_EQ(ReadFile(dir / "out"), "abcde");
  {
    // Create on an existing file drops its contents, where OpenExisting kept them.
    platform::OutputFile file = platform::OutputFile::Create(dir / "out");
    EXPECT_EQ(file.Size(), 0);
    file.Close();
  }
  EXPECT_EQ(fs::file_size(dir / "out"), 0u);
}

// Reading and writing are shared with other processes, deleting is not; a
// file that another process holds without sharing fails with the system's
// sharing violation.
TEST(Sharing, ReadersAndWritersShareWhatTheMailerNeeds) {
  TempDir dir;
  WriteFile(dir / "log", "a\r\n");
  {
    platform::OutputFile writer = platform::OutputFile::OpenExisting(dir / "log");
    platform::InputFile reader(dir / "log");
    EXPECT_EQ(reader.Size(), 3);
    // Both handles are still open here, and neither shares deletion.
    EXPECT_FALSE(platform::DeleteFileByName(dir / "log"));
    writer.Close();
  }
  // Share mode 0 is granted only while nobody else has the file open, hence the block above that
  // ends the writer and the reader first.
  const HANDLE exclusive = ::CreateFileA((dir / "log").c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, platform::win32::InvalidHandle());
  // The same violation reaches the caller as EInOutError from an OutputFile and as EOSError from
  // an InputFile.
  EXPECT_EQ(
      InOutCodeOf([](const std::string& p) { platform::OutputFile::OpenExisting(p); }, dir / "log"),
      ERROR_SHARING_VIOLATION);
  try {
    platform::InputFile reader(dir / "log");
    ADD_FAILURE() << "opened a file held without sharing";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), ERROR_SHARING_VIOLATION);
  }
  ::CloseHandle(exclusive);
}

TEST(InputFile, OpenFailuresAreSystemErrors) {
  TempDir dir;
  try {
    platform::InputFile file(dir / "missing");
    FAIL() << "opened a file that does not exist";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.Code(), 2);
    EXPECT_EQ(e.Message(), "System Error.  Code: 2.\r\n" + platform::SystemErrorText(2));
  }
  EXPECT_THROW(platform::InputFile file(dir.path().string()), platform::EOSError);
  // A device opens by name but is never read.
  try {
    platform::InputFile file("NUL");
    FAIL() << "took a device for a log";
  } catch (const platform::EOSError& e) {
    // The text after code 1 is the class's own and not the one SystemErrorText would give.
    EXPECT_EQ(e.Message(), "System Error.  Code: 1.\r\nNot a regular file");
  }
}

// Reads at any offset give the file's bytes, fewer where it ends. Nothing
// is mapped, so another process may cut the file while it is open, and it
// reads as it is now.
TEST(InputFile, ReadsGiveTheFilesBytesAsTheyAreNow) {
  TempDir dir;
  std::string bytes(100000, 'x');
  // The different last byte shows whether a read really reached the end.
  bytes.back() = 'y';
  WriteFile(dir / "log", bytes);
  platform::InputFile file(dir / "log");
  ASSERT_EQ(file.Size(), 100000);
  // Ten bytes more than the file holds, so the count returned must be the file's and not the
  // buffer's.
  std::string whole(bytes.size() + 10, '\0');
  EXPECT_EQ(file.ReadAt(0, whole.data(), whole.size()), bytes.size());
  EXPECT_EQ(whole.substr(0, bytes.size()), bytes);

  char buffer[16];
  // From 99995 only 5 of the 16 bytes asked for are left. An offset beyond the end gives 0 and no
  // exception.
  EXPECT_EQ(file.ReadAt(99995, buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "xxxxy");
  EXPECT_EQ(file.ReadAt(200000, buffer, sizeof buffer), 0u);

  // Cutting the file works only because the open InputFile shares writing.
  fs::resize_file(dir / "log", 50000);
  EXPECT_EQ(file.CurrentSize(), 50000);
  EXPECT_EQ(file.ReadAt(49990, buffer, sizeof buffer), 10u);
  // Size() stays at what it was on opening, while CurrentSize() asks again. Reads follow the
  // present end: 50000 - 49990 leaves 10 bytes.
  EXPECT_EQ(file.Size(), 100000);

  WriteFile(dir / "empty", "");
  platform::InputFile empty(dir / "empty");
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.ReadAt(0, buffer, sizeof buffer), 0u);
}

// A plain file reads whole in turn, and a device by name as the stream it
// is; both stay at their end once there.
TEST(StreamFile, ReadsAnyFileInTurnToItsEnd) {
  TempDir dir;
  std::string bytes(300000, 'x');
  // The running alphabet makes a lost, repeated or misplaced piece visible, which equal bytes
  // would not.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  WriteFile(dir / "log", bytes);
  // The first piece is larger than the file, 4096 leaves a last read of 992 bytes, and 7 leaves
  // one of a single byte.
  for (const std::size_t piece : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
    platform::StreamFile file(dir / "log");
    std::string got;
    std::vector<char> buffer(piece);
    // Only 0 means the end; a read shorter than the buffer is appended and the loop goes on.
    for (std::size_t n; (n = file.Read(buffer.data(), buffer.size())) != 0;) {
      got.append(buffer.data(), n);
    }
    EXPECT_EQ(got, bytes) << piece;
    EXPECT_EQ(file.Read(buffer.data(), buffer.size()), 0u);
  }
  // The device that InputFile refuses opens here and is at its end at once.
  platform::StreamFile device("NUL");
  char buffer[16];
  EXPECT_EQ(device.Read(buffer, sizeof buffer), 0u);
}

TEST(StreamFile, OpenFailuresAreSystemErrors) {
  TempDir dir;
  struct Case {
    std::string name;
    int code;
  };
  // A directory is refused with access denied on opening, not at the first read.
  for (const Case& c : {Case{dir / "missing", ERROR_FILE_NOT_FOUND},
                        Case{dir / "none\\missing", ERROR_PATH_NOT_FOUND},
                        Case{dir.path().string(), ERROR_ACCESS_DENIED}}) {
    try {
      platform::StreamFile file(c.name);
      ADD_FAILURE() << "opened " << c.name;
    } catch (const platform::EOSError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.name;
      EXPECT_EQ(e.Message(), "System Error.  Code: " + std::to_string(c.code) + ".\r\n" +
                                 platform::SystemErrorText(c.code));
    }
  }
}

TEST(SystemErrorText, IsTheSystemsTextTrimmed) {
  for (const int code : {2, 3, 5, 32, 112}) {
    const std::string text = platform::SystemErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_LE(text.size(), 256u);
    // As a signed char, a last letter outside ASCII would be negative and fail the comparison with
    // the space.
    const auto last = static_cast<unsigned char>(text.back());
    EXPECT_TRUE(last > ' ' && last != '.') << code << ": " << text;
  }
  // A code the system has no text for still gives a message, with the number in it.
  EXPECT_EQ(platform::SystemErrorText(99999), "Unknown error 99999");
}

TEST(UtcBias, DaylightBiasOnlyWhileDaylightTimeIsInForce) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -120;
  // An odd value that would show if it were added: standard time would then give -113 instead of
  // -120.
  zone.StandardBias = 7;
  zone.DaylightBias = -60;
  struct Case {
    DWORD result;
    std::int32_t bias;
  };
  // Biases are minutes to add to local time to reach UTC. Daylight time gives -120 + -60 = -180,
  // unknown and standard give the plain -120, and a failed query gives 0.
  for (const Case& c : {Case{TIME_ZONE_ID_UNKNOWN, -120}, Case{TIME_ZONE_ID_STANDARD, -120},
                        Case{TIME_ZONE_ID_DAYLIGHT, -180}, Case{TIME_ZONE_ID_INVALID, 0}}) {
    EXPECT_EQ(platform::win32::UtcBiasOf(c.result, zone), c.bias) << c.result;
  }
}

TEST(Paths, SplitAtTheLastBackslashSlashOrColon) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  };
  // The separator belongs to neither part, except where the directory would lose its meaning:
  // "C:\\", "C:" and "\\" keep theirs. A path ending in a separator has an empty name, and one
  // without any has an empty directory.
  for (const Case& c :
       {Case{"C:\\LOGS\\IP_*.LOG", "C:\\LOGS", "IP_*.LOG"},
        Case{"logs/ip_*.log", "logs", "ip_*.log"}, Case{"C:\\IP.LOG", "C:\\", "IP.LOG"},
        Case{"C:IP.LOG", "C:", "IP.LOG"}, Case{"\\IP.LOG", "\\", "IP.LOG"},
        Case{"/IP.LOG", "/", "IP.LOG"}, Case{"IP.LOG", "", "IP.LOG"}, Case{"LOGS\\", "LOGS", ""},
        Case{"\\\\SERVER\\SHARE\\IP.LOG", "\\\\SERVER\\SHARE", "IP.LOG"}}) {
    EXPECT_EQ(platform::DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(platform::NamePart(c.path), c.name) << c.path;
  }
}

TEST(Paths, ProgramPathIsTheModulesFullPath) {
  // The argument must have no effect on the result here.
  std::string path = platform::ProgramPath("ignored");
  // Windows may report the path in any letter case, so it is lowered before comparing. The
  // unsigned char parameter matters because tolower is undefined for negative values.
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Tied to the name of the test executable: renaming that program means changing this line.
  EXPECT_EQ(platform::NamePart(path), "platform_tests.exe");
  EXPECT_NE(platform::DirectoryPart(path), "");
}

}  // namespace
