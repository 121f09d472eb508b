/*
 * Splits paths at their last slash, purely as text, and finds the running program's path through
 * /proc.
 */
#include <unistd.h>

#include <climits>

#include "platform/platform.h"

namespace platform {

std::string DirectoryPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  // The root keeps its slash: "/a" gives "/", while "a" gives an empty string.
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string NamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long target silently, so a completely filled buffer counts as failure.
  if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
    return std::string(buffer, static_cast<std::size_t>(length));
  }
  return argv0 != nullptr ? std::string(argv0) : std::string();
}

}  // namespace platform
