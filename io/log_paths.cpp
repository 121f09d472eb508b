#include "io/log_paths.h"

#include "platform/platform.h"
#include "support/text.h"

namespace io {

std::string LogDirectory(const std::string& pattern) {
  if constexpr (platform::kDosPaths) {
    return support::DirOfPath(pattern);
  } else {
    return platform::DirectoryPart(pattern);
  }
}

std::string LogPath(const std::string& directory, const std::string& name) {
  // The separator goes in also when the directory ends with one.
  return directory.empty() ? name : directory + platform::kDirSeparator + name;
}

}  // namespace io
