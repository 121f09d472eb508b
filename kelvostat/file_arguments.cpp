#include "kelvostat/file_arguments.h"

#include "mstring/text.h"
#include "platform/platform.h"

namespace kelvostat {

FileArguments ExpandFileArguments(const std::vector<std::string>& arguments) {
  FileArguments result;
  for (const std::string& argument : arguments) {
    if (!platform::kDosPaths || argument.find_first_of("*?") == std::string::npos) {
      result.Files.push_back(argument);
      continue;
    }
    const std::string directory = mstring::DirOfPath(argument);
    platform::DirSearch search(argument);
    if (!search.Found() && result.Unmatched.empty()) result.Unmatched = argument;
    for (; search.Found(); search.Next()) {
      // The separator goes in also when the directory ends with one, as the
      // converter joins them.
      result.Files.push_back(
          directory.empty() ? search.Name() : directory + platform::kDirSeparator + search.Name());
    }
  }
  return result;
}

}  // namespace kelvostat
