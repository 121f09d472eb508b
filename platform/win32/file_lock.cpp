#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

constexpr std::intptr_t kClosed = -1;

}  // namespace

FileLock::FileLock(const std::string& name) : FileLock(name, true) {}

FileLock::FileLock(const std::string& name, bool wait) : handle_(kClosed) {
  // Read access is all LockFileEx needs; OPEN_ALWAYS opens the file or
  // creates it, and never truncates it. Shared every way: the lock, not the
  // open, is what keeps another writer waiting.
  const HANDLE file = ::CreateFileA(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == win32::InvalidHandle()) throw EOSError(win32::LastError());
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    throw EOSError(ERROR_INVALID_FUNCTION, "Not a regular file");
  }
  // The whole range a file can have, locked beyond its end: the file stays
  // empty.
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (!::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!wait && error == ERROR_LOCK_VIOLATION) return;
    throw EOSError(static_cast<int>(error));
  }
  handle_ = win32::FromHandle(file);
}

std::unique_ptr<FileLock> FileLock::TryToTake(const std::string& name) {
  std::unique_ptr<FileLock> lock(new FileLock(name, false));
  if (lock->handle_ == kClosed) return nullptr;
  return lock;
}

FileLock::~FileLock() {
  if (handle_ == kClosed) return;
  const HANDLE file = win32::ToHandle(handle_);
  OVERLAPPED at{};
  ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
  ::CloseHandle(file);
}

}  // namespace platform
