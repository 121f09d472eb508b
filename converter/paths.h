// How the converter names files on the platform it runs on: Windows paths
// (backslash and colon) where the platform uses them, '/' elsewhere.
#pragma once

#include <string>

namespace converter {

// The directory part of the log pattern; empty when it has none.
std::string LogDirectory(const std::string& pattern);
// The path a found log is opened by: its bare name when the directory is
// empty, else the directory, one separator and the name.
std::string LogPath(const std::string& directory, const std::string& name);
// The program's file name without its directory, extension kept.
std::string ProgramFileName(const std::string& programPath);

}  // namespace converter
