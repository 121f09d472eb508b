/*
 * Reads, writes and examines files through POSIX descriptors that the file objects hold and close
 * in their destructors. Reads at given offsets are kept to regular files, while a stream is read
 * in order and may be a FIFO or a terminal. Failed reads throw EOSError with the errno; failed
 * writes and renames pass the errno through posix::InOutCode and throw EInOutError. An output file
 * starts in one of three factories, and its Seek, Empty and Write share the descriptor's one file
 * position.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix/io_codes.h"

namespace platform {

// ---- InputFile --------------------------------------------------------------

struct InputFile::Handles {
  int fd = -1;
};

InputFile::InputFile(const std::string& name) : handles_(std::make_unique<Handles>()) {
  // Non-blocking, so that opening a FIFO cannot wait for a writer.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EOSError(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno, so the cause is saved first.
    const int err = errno;
    close(fd);
    throw EOSError(err);
  }
  // The open descriptor is tested, not the name, so the file checked is the one read later. A
  // directory opens read-only without error and is caught only here.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (S_ISDIR(st.st_mode)) throw EOSError(EISDIR);
    throw EOSError(EINVAL, "Not a regular file");
  }
  // Stored last: a constructor that throws runs no destructor, so the failure paths above close fd
  // themselves.
  handles_->fd = fd;
  size_ = static_cast<std::int64_t>(st.st_size);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool IsOutOfFileHandles(int code) noexcept {
  return code == EMFILE || code == ENFILE;
}

InputFile::~InputFile() {
  if (handles_->fd >= 0) close(handles_->fd);
}

// Returns less than length only at the end of the file. With 100 bytes in the file, offset 90 and
// length 20, the first pread gives 10, the second 0, and the result is 10. pread leaves the
// descriptor's position alone.
std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t length) {
  char* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < length) {
    // A read takes at most 2^30 bytes at a time here, below every
    // system's limit for one call.
    const std::size_t chunk = std::min<std::size_t>(length - got, std::size_t{1} << 30);
    const ssize_t n = pread(handles_->fd, bytes + got, chunk,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EOSError(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// Asks the system again, so growth since opening shows here but not in size_.
std::int64_t InputFile::CurrentSize() {
  struct stat st {};
  if (fstat(handles_->fd, &st) != 0) throw EOSError(errno);
  return static_cast<std::int64_t>(st.st_size);
}

// ---- StreamFile -------------------------------------------------------------

StreamFile::StreamFile(const std::string& name) {
  // Blocking: a FIFO is opened once its writer is there.
  int fd;
  // Waiting for a FIFO's writer can be interrupted by a signal; the open is then tried again.
  do {
    fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EOSError(errno);
  handle_ = fd;
}

StreamFile::~StreamFile() {
  close(static_cast<int>(handle_));
}

// One successful read is enough, so a short count is normal and only 0 means the end. A zero
// length returns early, since its read would give 0 and set ended_ by mistake.
std::size_t StreamFile::Read(void* buffer, std::size_t length) {
  if (ended_ || length == 0) return 0;
  for (;;) {
    const ssize_t n = read(static_cast<int>(handle_), buffer,
                           std::min<std::size_t>(length, std::size_t{1} << 30));
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) {
      // A terminal has more after its end of file: the stream has not.
      ended_ = true;
      return 0;
    }
    if (errno != EINTR) throw EOSError(errno);
  }
}

// ---- OutputFile -------------------------------------------------------------

namespace {

// The creating flag matters for ENOENT alone: code 3 when set, 2 when not.
[[noreturn]] void ThrowInOut(int err, bool creating = false) {
  throw EInOutError(posix::InOutCode(err, creating));
}

int OpenOutput(const std::string& name, int flags, bool creating) {
  int fd;
  do {
    fd = open(name.c_str(), flags | O_RDWR | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowInOut(errno, creating);
  return fd;
}

}  // namespace

OutputFile OutputFile::OpenExisting(const std::string& name) {
  return OutputFile(OpenOutput(name, 0, false));
}

OutputFile OutputFile::Create(const std::string& name) {
  return OutputFile(OpenOutput(name, O_CREAT | O_TRUNC, true));
}

// O_EXCL makes the test and the creation one step, so two callers cannot both create the name. The
// loser gets the code ExistsCode returns.
OutputFile OutputFile::CreateNew(const std::string& name) {
  return OutputFile(OpenOutput(name, O_CREAT | O_EXCL, true));
}

int OutputFile::ExistsCode() noexcept {
  return posix::InOutCode(EEXIST, true);
}

// The -1 left behind keeps the moved-from object from closing the descriptor too.
OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::int64_t OutputFile::Size() {
  struct stat st {};
  if (fstat(static_cast<int>(handle_), &st) != 0) ThrowInOut(errno);
  return static_cast<std::int64_t>(st.st_size);
}

void OutputFile::Seek(std::int64_t position) {
  if (lseek(static_cast<int>(handle_), static_cast<off_t>(position), SEEK_SET) < 0) {
    ThrowInOut(errno);
  }
}

// ftruncate does not move the position. Without the Seek, a write at position 500 would leave 500
// zero bytes before it.
void OutputFile::Empty() {
  if (ftruncate(static_cast<int>(handle_), 0) != 0) ThrowInOut(errno);
  Seek(0);
}

void OutputFile::Sync() {
  if (fsync(static_cast<int>(handle_)) == 0) return;
  // A device or a pipe has nothing to sync.
  if (errno == EINVAL || errno == EROFS || errno == ENOTSUP) return;
  ThrowInOut(errno);
}

// Offset 0 with length 0 covers the whole file. This only starts the writing; Sync is what waits
// for it.
void OutputFile::StartWriteBack() noexcept {
#ifdef __linux__
  // A file that takes no such request (a device, a pipe) needs none.
  (void)sync_file_range(static_cast<int>(handle_), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

// write may take only part of the data, so the loop goes on from where it stopped.
void OutputFile::Write(const void* data, std::size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = write(static_cast<int>(handle_), bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowInOut(errno);
    }
    if (n == 0) throw EInOutError(EInOutError::kDiskFull);
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The handle is cleared first, so the destructor cannot close the number again if this throws.
// After EINTR, Linux has already released the descriptor, and a retry could close someone else's.
void OutputFile::Close() {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (close(fd) != 0 && errno != EINTR) ThrowInOut(errno);
}

// ---- Delete -----------------------------------------------------------------

bool DeleteFileByName(const std::string& name) {
  struct stat st {};
  // lstat looks at a link itself, matching unlink, which removes the link and not its target.
  if (lstat(name.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  return unlink(name.c_str()) == 0;
}

FileFacts FactsOfFile(const std::string& name) {
  // A name the system does not let us look at counts as missing: whatever
  // is done with it next fails on its own terms.
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return {};
  if (S_ISREG(st.st_mode)) return {FileKind::Regular, static_cast<std::int64_t>(st.st_size)};
  if (S_ISCHR(st.st_mode)) return {FileKind::CharDevice, 0};
  return {FileKind::Other, 0};
}

std::string ReadFileHead(const std::string& name, std::size_t length) {
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EOSError(errno);
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = pread(fd, bytes.data() + got, length - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      throw EOSError(err);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

void RenameOver(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) ThrowInOut(errno, true);
}

std::size_t NameLengthLimit(const std::string& directory) {
  // pathconf returns -1 both for no limit and for an error; only a cleared errno tells them apart.
  errno = 0;
  const long limit = pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  if (limit > 0) return static_cast<std::size_t>(limit);
  // -1 without an error: the file system sets no limit.
  if (limit < 0 && errno == 0) return std::numeric_limits<std::size_t>::max();
  // Linux's own file systems' limit; a directory that cannot be asked fails
  // whatever is made in it on its own terms.
  return 255;
}

// Device and inode together identify a file, so hard links and symbolic links to it match. If
// either name cannot be looked at, the answer is false.
bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace platform
