#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// Windows takes both slashes as separators, and a colon ends a drive name.
std::size_t LastSeparator(std::string_view path) noexcept {
  return path.find_last_of("\\/:");
}

}  // namespace

std::string DirectoryPart(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  if (at == std::string_view::npos) return std::string();
  // "C:x" keeps its drive, "\x" its root and "C:\x" the root of the drive:
  // dropping the separator there would name another directory.
  if (path[at] == ':' || at == 0 || path[at - 1] == ':') {
    return std::string(path.substr(0, at + 1));
  }
  return std::string(path.substr(0, at));
}

std::string NamePart(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ProgramPath(const char* argv0) {
  // argv[0] is whatever the caller typed; the module's own path is the file.
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) break;
    // A path that fills the buffer may have been cut short; try a larger one
    // up to the longest path the system knows.
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    if (buffer.size() >= 32768) break;
    buffer.resize(buffer.size() * 2);
  }
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

}  // namespace platform
