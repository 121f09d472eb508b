/*
 * Turns the file arguments into one flat list of names in argument order, the matches of a pattern
 * standing where the pattern stood.
 */
#include "kelvostat/file_arguments.h"

#include "io/log_paths.h"
#include "platform/platform.h"

namespace kelvostat {

FileArguments ExpandFileArguments(const std::vector<std::string>& arguments) {
  FileArguments result;
  for (const std::string& argument : arguments) {
    if (!platform::kDosPaths || argument.find_first_of("*?") == std::string::npos) {
      result.Files.push_back(argument);
      continue;
    }
    const std::string directory = io::LogDirectory(argument);
    platform::DirSearch search(argument);
    // A pattern without a match adds no name and does not stop the loop: the caller learns of it
    // from Unmatched alone.
    if (!search.Found() && result.Unmatched.empty()) result.Unmatched = argument;
    for (; search.Found(); search.Next()) {
      result.Files.push_back(io::LogPath(directory, search.Name()));
    }
  }
  return result;
}

}  // namespace kelvostat
