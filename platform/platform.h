// The operating-system services the converter and its library rely on.
//
// One interface, two implementations picked by the build: platform/posix/ and
// platform/win32/. Everything above this header is free of system headers.
// Failures surface as the exceptions of platform/errors.h: opening a file for
// reading raises EOSError with the system's code; the binary log's file
// operations and console writes raise EInOutError with a code chosen so that
// its message table reads as the user expects (2, 3, 4, 5, 101, or the
// system's own code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// ---- Paths ---------------------------------------------------------------

#ifdef _WIN32
// Windows paths: backslash and colon; the driver takes the directory part of
// a pattern with the library's own DOS path rule and joins with a backslash.
inline constexpr bool kDosPaths = true;
inline constexpr char kDirSeparator = '\\';
// Whether the shell expands a wildcard pattern into the names it matches
// before a program sees its arguments: POSIX shells do, Windows' do not.
inline constexpr bool kShellExpandsWildcards = false;
#else
inline constexpr bool kDosPaths = false;
inline constexpr char kDirSeparator = '/';
inline constexpr bool kShellExpandsWildcards = true;
#endif

// The directory part of a path: what stands before its last separator, with
// "/" kept for a path directly under the root; empty when there is none.
std::string DirectoryPart(std::string_view path);
// What follows the path's last separator (the whole path when there is none).
std::string NamePart(std::string_view path);

// The full path of the running program file, or argv0 when it cannot be told.
std::string ProgramPath(const char* argv0);

// ---- Reading a file ----------------------------------------------------------

// A file opened for reading only, shared with writers, and read with plain
// reads at given offsets. Nothing of it is mapped into memory, so whatever
// another process does to the file (cut it, empty it, write it anew) can
// only make a read come back short or fail, never fault the reader.
class InputFile {
 public:
  // Opens the file; raises EOSError when it cannot be opened or is no
  // regular file (a FIFO, a device or a directory is never read).
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The file's length in bytes when it was opened.
  std::int64_t Size() const noexcept { return size_; }

  // Reads `length` bytes at `offset`, fewer only where the file ends first
  // (0 past its end). Raises EOSError when the system cannot read them.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t length);

  // The file's length now: another process may have cut or grown it since
  // it was opened. Raises EOSError when the system cannot tell.
  std::int64_t CurrentSize();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  std::int64_t size_ = 0;
};

// A file of any kind read once from its start to its end: a plain file, a
// FIFO, a pipe handed over by name (/dev/fd/N), a device. Opening a FIFO
// waits for its writer, as a reader of a stream expects. Nothing is mapped
// and nothing is read ahead, so memory stays the caller's one buffer
// whatever the file's size.
class StreamFile {
 public:
  // Opens the file; raises EOSError with the system's code when it cannot.
  explicit StreamFile(const std::string& name);
  ~StreamFile();
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  // Up to `length` bytes, fewer whenever the file has no more at hand (a
  // pipe); 0 only at its end, and from then on. Raises EOSError with the
  // system's code when the system cannot read it (a directory on POSIX).
  std::size_t Read(void* buffer, std::size_t length);

 private:
  std::intptr_t handle_;
  bool ended_ = false;
};

// Whether the code of an EOSError says that the process or the system has
// no file handle left to open a file with (EMFILE, ENFILE; Windows'
// ERROR_TOO_MANY_OPEN_FILES): a file closed elsewhere may give one back.
bool IsOutOfFileHandles(int code) noexcept;

// ---- The binary log's file -------------------------------------------------

// A file of bytes opened for reading and writing, shared with other processes.
// Every operation raises EInOutError on failure.
class OutputFile {
 public:
  // Opens an existing file; never creates one.
  static OutputFile OpenExisting(const std::string& name);
  // Creates the file, or empties an existing one.
  static OutputFile Create(const std::string& name);
  // Creates a file that must not exist yet; EInOutError with the system's
  // "exists" code (ExistsCode) when it does.
  static OutputFile CreateNew(const std::string& name);
  static int ExistsCode() noexcept;

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Releases the file without testing anything: a writer that failed leaves
  // its file to this.
  ~OutputFile();

  std::int64_t Size();
  void Seek(std::int64_t position);
  // Cuts the file to no bytes and goes to its start.
  void Empty();
  // Makes what was written reach the medium; a no-op where the file cannot
  // be synced (a device).
  void Sync();
  // Asks the system to start writing what was written to the medium, and
  // returns at once: a hint, where the system takes one, so that a later
  // Sync has less to wait for. Never fails.
  void StartWriteBack() noexcept;
  // Writes all bytes; a write that stores fewer raises code 101.
  void Write(const void* data, std::size_t length);
  void Close();

 private:
  explicit OutputFile(std::intptr_t handle) noexcept : handle_(handle) {}
  std::intptr_t handle_;
};

// Deletes a file by name. Only a plain file (or a symbolic link) is ever
// deleted, never a device, pipe or directory. True when it was deleted.
bool DeleteFileByName(const std::string& name);

// What a name leads to, a symbolic link followed to what it names.
enum class FileKind {
  Missing,     // nothing by that name, a link that leads nowhere, or a name
               // the system does not let us look at
  Regular,     // a plain file
  CharDevice,  // a character device: the null device, a terminal, a printer port
  Other,       // a directory, a FIFO, a socket, or what the system cannot tell
};
struct FileFacts {
  FileKind Kind = FileKind::Missing;
  // The length in bytes of a plain file, 0 for any other kind.
  std::int64_t Size = 0;
};
FileFacts FactsOfFile(const std::string& name);

// Up to `length` bytes from the start of a plain file, fewer when it is
// shorter. Raises EOSError when it cannot be opened or read; never waits for
// a writer.
std::string ReadFileHead(const std::string& name, std::size_t length);

class EInOutError;

// A file written whole or not at all. The bytes go to a new file beside the
// target, which is renamed over the target by Commit: a reader, a run killed
// on the way or a second run writing the same target sees the old file or
// the whole new one, never a part. The new file's name is the target's with
// ".PID-N.tmp" added, the target's part cut short where the whole would
// pass the longest name the directory takes (NameLengthLimit). A target
// that is a character device is written directly. Gone without Commit, the
// new file is removed and the target left as it was. Every failure raises
// EInOutError.
//
// Where no file can be made beside the target (a writable file in a
// directory the user may not write to), the target itself is emptied and
// written, once its old bytes are read into memory; one whose bytes cannot
// be read is left alone and the failure to make the new file raised. When a
// write, the sync or the close then fails, the old bytes are written back
// (emptied, written, synced) before the failure is raised, and so they are
// when the writer goes without Commit. Should even that fail, the failure
// raised keeps its code and its text says so: "Disk full (the file's old
// bytes could not be put back: Disk full)". Only a process killed while it
// writes in place leaves the target torn.
class WholeFileWriter {
 public:
  // With `besideOnly` only a new file beside the target will do: a target
  // that is a character device, or one in a directory that takes no new
  // file, raises EInOutError and is left as it was.
  explicit WholeFileWriter(const std::string& target, bool besideOnly = false);
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  void Write(const void* data, std::size_t length);
  // Makes the bytes written the target's, on the medium before the rename.
  void Commit();

 private:
  // Opens the target to be written in place, its old bytes kept; false,
  // the target untouched, when it cannot be opened, read or emptied.
  bool OpenInPlace();
  // Writes the kept bytes back into the target, once.
  void PutOldBytesBack();
  // Raises `failure`, once a target written in place has its old bytes
  // back.
  [[noreturn]] void Fail(const EInOutError& failure);

  std::string target_;
  // The new file beside the target; empty when the target is written
  // directly.
  std::string temporary_;
  std::unique_ptr<OutputFile> file_;
  // The target's bytes before it was emptied to be written in place, until
  // Commit or until they are put back.
  std::optional<std::string> oldBytes_;
  // Bytes written since the system was last asked to start writing them.
  std::size_t unstarted_ = 0;
};

// True when both names lead to the same existing file, by whatever path.
bool IsSameFile(const std::string& a, const std::string& b);

// Gives the file `from` the name `to`, replacing a file of that name in one
// step. Raises EInOutError on failure.
void RenameOver(const std::string& from, const std::string& to);

// The longest name, in bytes, that a file in `directory` ("" for the current
// one) may have: the file system's limit for one component of a path, and on
// Windows no more than the longest path the system's calls take leaves after
// the directory's full path. 255 where the system cannot tell (a directory
// that is not there), the largest size_t where the file system sets none.
std::size_t NameLengthLimit(const std::string& directory);

// A name beside `target`, in its directory: the target's with `suffix` after
// it, the target's part cut short where the whole would pass the longest
// name the directory takes. The cut keeps a UTF-8 character whole, as some
// file systems take no name that is no UTF-8.
std::string NameBeside(const std::string& target, std::string_view suffix);

// ---- Advisory lock ---------------------------------------------------------

// An exclusive lock on a file of its own, which every cooperating writer of
// one output takes before it reads the output and keeps until its new output
// has taken the name: two writers then run one after the other, and neither
// loses the other's work. It is advisory (flock on POSIX, LockFileEx on
// Windows): it binds only those who take it, and no read or write of any
// file is kept from anyone. The lock file is opened, or created when
// missing, and never truncated, written or deleted, so that it is one file
// for as long as anyone locks it. The system lets go of the lock when its
// holder ends, however it ends.
class FileLock {
 public:
  // Takes the lock, waiting for as long as another holds it. Raises
  // EOSError when the file cannot be opened or created, is no plain file, or
  // cannot be locked.
  explicit FileLock(const std::string& name);
  // Takes the lock only if no one holds it now: nullptr when someone does.
  static std::unique_ptr<FileLock> TryToTake(const std::string& name);
  // Lets go of the lock.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  FileLock(const std::string& name, bool wait);
  // The open lock file; closed (-1) when the lock was not taken.
  std::intptr_t handle_;
};

// ---- Directory search ------------------------------------------------------

// The plain files whose names match the last component of a pattern, with
// '*' for any run of bytes and '?' for one byte. Directories and other
// entries that are no plain file are passed over. A pattern that matches
// nothing in its directory yields no file. A directory that cannot be
// searched raises EOSError with the system's code: one that is not there
// (or is no directory), one the user has no right to, a path the system
// cannot take. Taken for an empty directory, a mistyped or unmounted one
// would look like a quiet day.
class DirSearch {
 public:
  explicit DirSearch(const std::string& pattern);
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  bool Found() const noexcept;
  // The bare name of the current match.
  const std::string& Name() const noexcept;
  void Next();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True when the name matches the wildcard pattern ('*' and '?', every other
// byte matching itself).
bool WildcardMatch(std::string_view pattern, std::string_view name) noexcept;

// ---- Process -----------------------------------------------------------------

// A number of this process that no other running process has.
std::uint32_t ProcessId() noexcept;

// From now on a write past the file-size limit, or into a pipe whose reader
// has gone, fails as an error of that write instead of ending the process.
void KeepWriteFailuresAsErrors();

// The processors this process may run on (its affinity, not the machine's
// count), at least 1.
unsigned UsableProcessors() noexcept;

// How many files the process may have open at once (its descriptors, the
// standard streams included), as far as the system sets a limit: the soft
// limit on POSIX systems, the most an unsigned holds where there is none.
unsigned OpenFileLimit() noexcept;

// Whether the processor runs ARM's NEON vector instructions, as the system
// tells a 32-bit ARM program (on Linux, the hardware capabilities the kernel
// hands every process); false where it cannot tell and on other processors.
// 64-bit ARM always has NEON; its builds need not ask.
bool ProcessorHasNeon() noexcept;

// Keeps the memory allocator to a few pools (arenas) however many threads
// allocate, unless the user has chosen their number (glibc's
// MALLOC_ARENA_MAX). glibc gives each thread a pool of its own that reserves
// 64 MB of address space, which a limit on it (ulimit -v) counts, as long as
// the process runs: with a dozen threads that is more than the run needs.
// Nothing where the allocator has no such pools.
void KeepAllocatorPoolsFew() noexcept;

// ---- Threads -----------------------------------------------------------------

// The stack of a thread of the run's own: the parse and the sort need some
// tens of kilobytes. A limit on the address space (ulimit -v) counts every
// thread's whole stack, which the system's default makes megabytes, and a
// thread's stack stays mapped after it ends, for the next thread to reuse.
inline constexpr std::size_t kThreadStackBytes = std::size_t{256} << 10;

// A thread running `body` on a stack of `stackBytes` (at least what the
// system takes). Raises std::system_error when no thread can be started. A
// body that raises ends the process, as for std::thread. Join waits for the
// body to end; a thread not joined is joined when destroyed.
class Thread {
 public:
  Thread(std::function<void()> body, std::size_t stackBytes = kThreadStackBytes);
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void Join() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// ---- Time --------------------------------------------------------------------

// A calendar date and time, field for field as the system keeps it.
struct SystemTime {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t DayOfWeek = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Milliseconds = 0;
};

// 100-nanosecond intervals since 1601-01-01 00:00:00 of the fields as they
// stand, on the proleptic Gregorian calendar. False for fields that form no
// valid date and time of the years 1601 to 30827.
bool SystemTimeToFileTime(const SystemTime& time, std::uint64_t& fileTime) noexcept;

// The local wall clock now.
SystemTime LocalTimeNow();

// The high-resolution counter: its ticks per second (false when there is
// none) and its current reading.
bool QueryCounterFrequency(std::int64_t& frequency) noexcept;
std::int64_t QueryCounter() noexcept;

// Minutes to add to the local time to obtain UTC, as in force now.
std::int32_t UtcBiasMinutes();

// ---- Console -----------------------------------------------------------------

// Writes bytes to standard output unchanged; raises EInOutError on failure.
void WriteStdout(std::string_view bytes);
void FlushStdout();

// Reads up to `length` bytes of standard input; 0 at its end. Raises EOSError
// on failure.
std::size_t ReadStdin(void* buffer, std::size_t length);

// True when the console shows UTF-8, so that the frame glyphs are best
// written as UTF-8 rather than as the code page 437 bytes.
bool ConsoleWantsUtf8();

// The name of the character set text for people is written in: the code set
// of the user's locale ("UTF-8", "ANSI_X3.4-1968") on POSIX, the console's
// code page ("CP866", "CP65001") on Windows.
std::string ConsoleCodeset();

// ---- Errors ------------------------------------------------------------------

// The system's text for an error code, trimmed of trailing blanks, control
// characters and full stops.
std::string SystemErrorText(int code);

}  // namespace platform
