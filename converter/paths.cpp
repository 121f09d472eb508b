#include "converter/paths.h"

#include "mstring/text.h"
#include "platform/platform.h"
#include "xbase/text.h"

namespace converter {

std::string LogDirectory(const std::string& pattern) {
  if constexpr (platform::kDosPaths) {
    return mstring::DirOfPath(pattern);
  } else {
    return platform::DirectoryPart(pattern);
  }
}

std::string LogPath(const std::string& directory, const std::string& name) {
  // The separator goes in also when the directory ends with one.
  return directory.empty() ? name : directory + platform::kDirSeparator + name;
}

std::string ProgramFileName(const std::string& programPath) {
  if constexpr (platform::kDosPaths) {
    return xbase::FileNameOfPath(programPath);
  } else {
    return platform::NamePart(programPath);
  }
}

}  // namespace converter
