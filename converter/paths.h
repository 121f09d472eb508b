// How the converter names files on the platform it runs on: Windows paths
// (backslash and colon) where the platform uses them, '/' elsewhere.
#pragma once

#include <string>

#include "mstring/log_paths.h"

namespace converter {

using mstring::LogDirectory;
using mstring::LogPath;

// The program's file name without its directory, extension kept.
std::string ProgramFileName(const std::string& programPath);

}  // namespace converter
