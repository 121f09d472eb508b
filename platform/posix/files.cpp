#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix/io_codes.h"

namespace platform {

// ---- InputFile --------------------------------------------------------------
//
// The view is a read-only shared mapping of the file: no copy, and the pages
// are the page cache's own. Another process may truncate a log while it is
// read (the mailer rotating it, a copy tool); touching a mapped page past the
// file's new end then raises SIGBUS. A handler of our own catches that for
// the views this process holds: it maps zero pages over the rest of the view,
// so the read goes on and cannot fault again, and marks the view. Before it
// hands out another line the reader learns from the file itself whether it
// was cut (and where it ends now) or whether the page could not be read,
// which raises SIGBUS too and is reported as the I/O error it is. Only when every
// guard slot is taken does a view fall back to a private copy read with
// pread, which cannot fault either.

namespace {

struct GuardSlot {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<int> fd{-1};
  // Set by the handler: the offset of the first page that faulted; every
  // byte from there on reads as zero.
  std::atomic<std::int64_t> validLength{-1};
  std::atomic<bool> taken{false};
};

constexpr int kGuardSlots = 64;

// Mapping the pages that are in the page cache at once, rather than page by
// page as they are first touched, makes a large log read at memory speed.
#ifdef MAP_POPULATE
constexpr int kPopulate = MAP_POPULATE;
#else
constexpr int kPopulate = 0;
#endif
GuardSlot guardSlots[kGuardSlots];
struct sigaction previousBusAction;
std::once_flag busHandlerOnce;
std::atomic<bool> busHandlerInstalled{false};

std::uintptr_t PageSize() {
  static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  return size;
}

void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardSlot& slot : guardSlots) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    const std::uintptr_t page = address & ~(PageSize() - 1);
    // Everything from this page on reads as zeros from now on. mmap and
    // fstat are plain system calls, safe here.
    if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
      break;
    }
    const auto faulted = static_cast<std::int64_t>(page - begin);
    const std::int64_t known = slot.validLength.load();
    if (known < 0 || faulted < known) slot.validLength.store(faulted);
    return;
  }
  // Not one of ours: let the fault take its usual course.
  sigaction(SIGBUS, &previousBusAction, nullptr);
  (void)signal;
  (void)context;
}

void InstallBusHandler() {
  std::call_once(busHandlerOnce, [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    busHandlerInstalled = sigaction(SIGBUS, &action, &previousBusAction) == 0;
  });
}

GuardSlot* TakeGuardSlot() {
  InstallBusHandler();
  if (!busHandlerInstalled) return nullptr;
  for (GuardSlot& slot : guardSlots) {
    bool expected = false;
    if (slot.taken.compare_exchange_strong(expected, true)) return &slot;
  }
  return nullptr;
}

}  // namespace

struct InputFile::Handles {
  int fd = -1;
  void* memory = nullptr;
  std::size_t length = 0;
  GuardSlot* guard = nullptr;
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
  if (GuardSlot* guard = TakeGuardSlot()) {
    void* memory = mmap(nullptr, length, PROT_READ, MAP_SHARED | kPopulate, handles_->fd, 0);
    if (memory != MAP_FAILED) {
      madvise(memory, length, MADV_SEQUENTIAL);
      guard->fd.store(handles_->fd);
      guard->validLength.store(-1);
      guard->end.store(reinterpret_cast<std::uintptr_t>(memory) + length);
      guard->begin.store(reinterpret_cast<std::uintptr_t>(memory), std::memory_order_release);
      handles_->guard = guard;
      shrunk_ = &guard->validLength;
      handles_->memory = memory;
      handles_->length = length;
      view_ = static_cast<const char*>(memory);
      viewSize_ = size_;
      return true;
    }
    guard->taken.store(false);
  }
  return CopyIntoMemory(length);
}

bool InputFile::CopyIntoMemory(std::size_t length) {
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

void InputFile::ApplyShrink() {
  GuardSlot* guard = handles_->guard;
  if (guard == nullptr) return;
  std::int64_t valid = guard->validLength.load();
  if (valid < 0 || valid >= viewSize_) return;
  // A page past the file's end, or one the system could not read? Reading
  // the same place tells: an error, or bytes where the file was written
  // anew after it was cut.
  char probe;
  if (pread(handles_->fd, &probe, 1, static_cast<off_t>(valid)) < 0) throw EOSError(errno);
  struct stat st {};
  if (fstat(handles_->fd, &st) == 0 && st.st_size < valid) valid = st.st_size;
  viewSize_ = valid;
}

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t length) {
  for (;;) {
    const ssize_t n = pread(handles_->fd, buffer, length, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EOSError(errno);
  }
}

void InputFile::Unmap() noexcept {
  if (GuardSlot* guard = handles_->guard) {
    guard->begin.store(0, std::memory_order_release);
    guard->end.store(0);
    guard->fd.store(-1);
    guard->taken.store(false);
    handles_->guard = nullptr;
    shrunk_ = nullptr;
  }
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

OutputFile OutputFile::CreateNew(const std::string& name) {
  return OutputFile(OpenOutput(name, O_CREAT | O_EXCL, true));
}

int OutputFile::ExistsCode() noexcept {
  return posix::InOutCode(EEXIST, true);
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

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace platform
