// The files named on the command line.
//
// A Windows shell hands wildcards to the program, so there a FILE with '*'
// or '?' is a pattern, expanded as the converter expands its log pattern:
// the plain files of the pattern's directory whose names match, in the order
// the search finds them, each joined to the directory as the converter joins
// a log's name. Elsewhere the shell has expanded them already, and a name is
// a name.
#pragma once

#include <string>
#include <vector>

namespace kelvostat {

struct FileArguments {
  std::vector<std::string> Files;
  // The first pattern that matched no file; empty when every one matched.
  std::string Unmatched;
};

// Raises platform::EOSError when a directory cannot be searched.
FileArguments ExpandFileArguments(const std::vector<std::string>& arguments);

}  // namespace kelvostat
