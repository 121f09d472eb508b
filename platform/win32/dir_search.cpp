#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

// The system's own search, with its rules: names compare without regard to
// letter case, a pattern also matches a file's short 8.3 name ("*.log"
// finds "x.logfile", whose short name ends in ".LOG"), and the long name is
// what is reported. Matches come in the order the file system keeps them,
// which on NTFS is name order; the search is not sorted again.
struct DirSearch::State {
  HANDLE handle = win32::InvalidHandle();
  WIN32_FIND_DATAA entry{};
  bool found = false;
  std::string name;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (handle != win32::InvalidHandle()) ::FindClose(handle);
  }

  // Moves over directories ("." and ".." among them) to the next file or to
  // the end. Read-only, hidden, system and archive files are all taken.
  void SkipDirectories() {
    while (found && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      found = ::FindNextFileA(handle, &entry) != 0;
    }
    name = found ? std::string(entry.cFileName) : std::string();
  }
};

DirSearch::DirSearch(const std::string& pattern) : state_(std::make_unique<State>()) {
  state_->handle = ::FindFirstFileA(pattern.c_str(), &state_->entry);
  state_->found = state_->handle != win32::InvalidHandle();
  if (!state_->found) {
    // Only a directory without a match holds no log; anything else (a
    // directory that is not there, which is ERROR_PATH_NOT_FOUND, no right
    // to it, a path too long, a malformed pattern) is a failure.
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
      throw EOSError(static_cast<int>(error));
    }
  }
  state_->SkipDirectories();
}

DirSearch::~DirSearch() = default;

bool DirSearch::Found() const noexcept {
  return state_->found;
}

const std::string& DirSearch::Name() const noexcept {
  return state_->name;
}

void DirSearch::Next() {
  if (!state_->found) return;
  state_->found = ::FindNextFileA(state_->handle, &state_->entry) != 0;
  state_->SkipDirectories();
}

}  // namespace platform
