#include <algorithm>
#include <cstdint>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

using win32::InvalidHandle;
using win32::LastError;

// ---- InputFile --------------------------------------------------------------

struct InputFile::Handles {
  HANDLE file = InvalidHandle();

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  // Also runs when the constructor of InputFile throws after the open.
  ~Handles() {
    if (file != InvalidHandle()) ::CloseHandle(file);
  }
};

InputFile::InputFile(const std::string& name) : handles_(std::make_unique<Handles>()) {
  // Read and write shared, delete not: the mailer may keep writing its log,
  // nobody may remove it while it is read. Without FILE_FLAG_BACKUP_SEMANTICS
  // a directory does not open at all (ERROR_ACCESS_DENIED).
  handles_->file =
      ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handles_->file == InvalidHandle()) throw EOSError(LastError());

  // CON, NUL, COM1 or a named pipe open by name as well; none of them is a
  // log, and reading a console or a pipe could wait for ever.
  if (::GetFileType(handles_->file) != FILE_TYPE_DISK) {
    throw EOSError(ERROR_INVALID_FUNCTION, "Not a regular file");
  }

  DWORD high = 0;
  const DWORD low = ::GetFileSize(handles_->file, &high);
  // The low part may be 0xFFFFFFFF for a large file: only the error code tells.
  constexpr DWORD kInvalidFileSize = 0xFFFFFFFF;
  if (low == kInvalidFileSize && ::GetLastError() != NO_ERROR) throw EOSError(LastError());
  size_ = static_cast<std::int64_t>((std::uint64_t{high} << 32) | low);
}

bool IsOutOfFileHandles(int code) noexcept {
  return code == static_cast<int>(ERROR_TOO_MANY_OPEN_FILES);
}

InputFile::~InputFile() = default;

std::size_t InputFile::ReadAt(std::int64_t offset, void* buffer, std::size_t length) {
  char* bytes = static_cast<char*>(buffer);
  std::size_t got = 0;
  while (got < length) {
    // ReadFile counts in 32 bits.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(length - got, DWORD{1} << 30));
    const std::uint64_t position = static_cast<std::uint64_t>(offset) + got;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(position);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD n = 0;
    if (!::ReadFile(handles_->file, bytes + got, chunk, &n, &at)) {
      // A synchronous read at an offset past the end fails with this code
      // rather than reading 0 bytes.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      throw EOSError(LastError());
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

std::int64_t InputFile::CurrentSize() {
  LARGE_INTEGER now{};
  if (!::GetFileSizeEx(handles_->file, &now)) throw EOSError(LastError());
  return static_cast<std::int64_t>(now.QuadPart);
}

// ---- StreamFile -------------------------------------------------------------

StreamFile::StreamFile(const std::string& name) {
  // Shared as the C library's fopen shares a file it reads. A directory does
  // not open without FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED).
  const HANDLE file =
      ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == InvalidHandle()) throw EOSError(LastError());
  handle_ = win32::FromHandle(file);
}

StreamFile::~StreamFile() {
  ::CloseHandle(win32::ToHandle(handle_));
}

std::size_t StreamFile::Read(void* buffer, std::size_t length) {
  if (ended_ || length == 0) return 0;
  // ReadFile counts in 32 bits.
  const auto chunk = static_cast<DWORD>(std::min<std::size_t>(length, DWORD{1} << 30));
  DWORD n = 0;
  if (!::ReadFile(win32::ToHandle(handle_), buffer, chunk, &n, nullptr)) {
    // A pipe whose writer has gone has ended, as the C library reads it.
    const DWORD error = ::GetLastError();
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
      throw EOSError(static_cast<int>(error));
    }
    n = 0;
  }
  if (n == 0) ended_ = true;
  return n;
}

// ---- OutputFile -------------------------------------------------------------

namespace {

[[noreturn]] void ThrowInOut() {
  throw EInOutError(win32::InOutCode(::GetLastError()));
}

HANDLE Handle(std::intptr_t value) noexcept {
  return win32::ToHandle(value);
}

std::intptr_t OpenOutput(const std::string& name, DWORD disposition) {
  const HANDLE file =
      ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == InvalidHandle()) ThrowInOut();
  return win32::FromHandle(file);
}

constexpr std::intptr_t kClosed = -1;

}  // namespace

OutputFile OutputFile::OpenExisting(const std::string& name) {
  return OutputFile(OpenOutput(name, OPEN_EXISTING));
}

OutputFile OutputFile::Create(const std::string& name) {
  return OutputFile(OpenOutput(name, CREATE_ALWAYS));
}

OutputFile OutputFile::CreateNew(const std::string& name) {
  return OutputFile(OpenOutput(name, CREATE_NEW));
}

int OutputFile::ExistsCode() noexcept {
  return win32::InOutCode(ERROR_FILE_EXISTS);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : handle_(other.handle_) {
  other.handle_ = kClosed;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != kClosed) ::CloseHandle(Handle(handle_));
    handle_ = other.handle_;
    other.handle_ = kClosed;
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (handle_ != kClosed) ::CloseHandle(Handle(handle_));
}

std::int64_t OutputFile::Size() {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(Handle(handle_), &size)) ThrowInOut();
  return size.QuadPart;
}

void OutputFile::Seek(std::int64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = position;
  if (!::SetFilePointerEx(Handle(handle_), to, nullptr, FILE_BEGIN)) ThrowInOut();
}

void OutputFile::Empty() {
  Seek(0);
  if (!::SetEndOfFile(Handle(handle_))) ThrowInOut();
}

void OutputFile::Sync() {
  if (::FlushFileBuffers(Handle(handle_))) return;
  // A device such as NUL has no buffers to flush.
  if (::GetLastError() == ERROR_INVALID_FUNCTION || ::GetLastError() == ERROR_INVALID_HANDLE) {
    return;
  }
  ThrowInOut();
}

// Windows' lazy writer starts on its own; there is nothing to ask for.
void OutputFile::StartWriteBack() noexcept {}

void OutputFile::Write(const void* data, std::size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(length, DWORD{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(Handle(handle_), bytes, chunk, &written, nullptr)) ThrowInOut();
    // A disk file takes all or fails; fewer bytes mean the medium is full.
    if (written < chunk) throw EInOutError(EInOutError::kDiskFull);
    bytes += written;
    length -= written;
  }
}

void OutputFile::Close() {
  const HANDLE file = Handle(handle_);
  handle_ = kClosed;
  if (!::CloseHandle(file)) ThrowInOut();
}

// ---- Delete -----------------------------------------------------------------

bool DeleteFileByName(const std::string& name) {
  // DeleteFileA removes a file or a symbolic link and refuses directories,
  // devices and read-only files by itself.
  return !name.empty() && ::DeleteFileA(name.c_str()) != 0;
}

namespace {

// The volume and the file's index on it name a file whatever path reaches it.
bool FileIdentity(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE h =
      ::CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  return ok;
}

}  // namespace

FileFacts FactsOfFile(const std::string& name) {
  // Opened for no access at all, a file, a directory or a device answers
  // what it is, whoever holds it and however it is shared.
  const HANDLE h =
      ::CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == InvalidHandle()) return {};
  FileFacts facts{FileKind::Other, 0};
  switch (::GetFileType(h)) {
    case FILE_TYPE_CHAR:
      facts.Kind = FileKind::CharDevice;
      break;
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (::GetFileInformationByHandle(h, &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        facts.Kind = FileKind::Regular;
        facts.Size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                               info.nFileSizeLow);
      }
      break;
    }
    default:
      break;
  }
  ::CloseHandle(h);
  return facts;
}

std::string ReadFileHead(const std::string& name, std::size_t length) {
  const HANDLE h = ::CreateFileA(name.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == InvalidHandle()) throw EOSError(LastError());
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(length - got, DWORD{1} << 30));
    if (!::ReadFile(h, bytes.data() + got, chunk, &n, nullptr)) {
      const int error = LastError();
      ::CloseHandle(h);
      throw EOSError(error);
    }
    if (n == 0) break;
    got += n;
  }
  ::CloseHandle(h);
  bytes.resize(got);
  return bytes;
}

void RenameOver(const std::string& from, const std::string& to) {
  if (!::MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowInOut();
  }
}

std::size_t NameLengthLimit(const std::string& directory) {
  // NTFS, FAT32's long names and exFAT all take names of 255 characters.
  constexpr std::size_t kLongestName = 255;
  // The ANSI calls take no path of MAX_PATH characters or more, whatever the
  // file system takes: a name has what the directory's full path leaves.
  char full[MAX_PATH];
  const DWORD length =
      ::GetFullPathNameA(directory.empty() ? "." : directory.c_str(), MAX_PATH, full, nullptr);
  // A directory whose full path cannot be had takes no file anyway.
  if (length == 0 || length >= MAX_PATH) return kLongestName;
  const char last = full[length - 1];
  const std::size_t used = length + (last == '\\' || last == '/' ? 0 : 1);
  return std::min<std::size_t>(kLongestName,
                               MAX_PATH - 1 - std::min<std::size_t>(used, MAX_PATH - 1));
}

bool IsSameFile(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  return FileIdentity(a, ia) && FileIdentity(b, ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace platform
