#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix/io_codes.h"

namespace platform {

// ---- InputFile --------------------------------------------------------------
//
// The view is private memory filled by reading the file, not a shared mapping
// of the file: another process may truncate a log while it is read (the mailer
// rotating it, a copy tool), and a shared mapping would then fault on the
// pages past the new end. A private copy cannot fault, and a file that shrinks
// while it is read simply yields the bytes that were still there.

struct InputFile::Handles {
  int fd = -1;
  void* memory = nullptr;
  std::size_t length = 0;
};

InputFile::InputFile(const std::string& name) : handles_(std::make_unique<Handles>()) {
  // Non-blocking, so that opening a FIFO cannot wait for a writer.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw EOSError(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    throw EOSError(err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (S_ISDIR(st.st_mode)) throw EOSError(EISDIR);
    throw EOSError(EINVAL, "Not a regular file");
  }
  handles_->fd = fd;
  size_ = static_cast<std::int64_t>(st.st_size);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Map();
}

InputFile::~InputFile() {
  Unmap();
  if (handles_->fd >= 0) close(handles_->fd);
}

bool InputFile::Map() {
  if (view_ != nullptr) return true;
  mapError_ = 0;
  if (size_ <= 0) return false;
  if (static_cast<std::uint64_t>(size_) > SIZE_MAX / 2) {
    mapError_ = EFBIG;
    return false;
  }
  const std::size_t length = static_cast<std::size_t>(size_);
  void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    mapError_ = errno;
    return false;
  }
  char* bytes = static_cast<char*>(memory);
  std::size_t got = 0;
  while (got < length) {
    const std::size_t chunk =
        length - got < (std::size_t{1} << 30) ? length - got : std::size_t{1} << 30;
    const ssize_t n = pread(handles_->fd, bytes + got, chunk, static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      mapError_ = errno;
      munmap(memory, length);
      return false;
    }
    if (n == 0) break;  // the file shrank since it was opened
    got += static_cast<std::size_t>(n);
  }
  mprotect(memory, length, PROT_READ);
  handles_->memory = memory;
  handles_->length = length;
  view_ = bytes;
  viewSize_ = static_cast<std::int64_t>(got);
  return true;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t length) {
  for (;;) {
    const ssize_t n = pread(handles_->fd, buffer, length, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EOSError(errno);
  }
}

void InputFile::Unmap() noexcept {
  if (handles_->memory != nullptr) munmap(handles_->memory, handles_->length);
  handles_->memory = nullptr;
  handles_->length = 0;
  view_ = nullptr;
  viewSize_ = 0;
}

// ---- OutputFile -------------------------------------------------------------

namespace {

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

void OutputFile::Close() {
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (close(fd) != 0 && errno != EINTR) ThrowInOut(errno);
}

// ---- Delete -----------------------------------------------------------------

bool DeleteFileByName(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
  return unlink(name.c_str()) == 0;
}

}  // namespace platform
