// The converter's run: banner, command line, the walk over the logs, the
// binary log and the closing lines.
#pragma once

#include <string>
#include <vector>

namespace converter {

// Exit codes of a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 99;

// args[0] is the full path of the program file; the others are the command
// line's arguments up to (not including) the first empty one. Returns the
// process exit code.
int RunConverter(const std::vector<std::string>& args);

// The nine lines of the banner, code page 437 bytes, without line ends.
std::vector<std::string> BannerLines();

}  // namespace converter
