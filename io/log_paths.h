// How a log pattern names its files on the system it runs on: Windows paths
// (backslash and colon, the library's DOS rule) where the platform uses them,
// '/' elsewhere. The converter and kelvostat find their files by it alike.
#pragma once

#include <string>

namespace io {

// The directory part of a log pattern; empty when it has none.
std::string LogDirectory(const std::string& pattern);
// The path a name found by the pattern's search is opened by: the bare name
// when the directory is empty, else the directory, one separator and the
// name.
std::string LogPath(const std::string& directory, const std::string& name);

}  // namespace io
