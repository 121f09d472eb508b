#include "mstring/log_paths.h"

#include "mstring/text.h"
#include "platform/platform.h"

namespace mstring {

std::string LogDirectory(const std::string& pattern) {
  if constexpr (platform::kDosPaths) {
    return DirOfPath(pattern);
  } else {
    return platform::DirectoryPart(pattern);
  }
}

std::string LogPath(const std::string& directory, const std::string& name) {
  // The separator goes in also when the directory ends with one.
  return directory.empty() ? name : directory + platform::kDirSeparator + name;
}

}  // namespace mstring
