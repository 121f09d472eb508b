// Outputs the converter refuses to write over, told before a log is read: a
// user who gives the arguments the wrong way round, or lets the shell expand
// the log pattern into them, loses no file.
#pragma once

#include <string>

namespace converter {

// Why the output must not be written over, as the run's stop message, or an
// empty text when it may be. `directory` is the log pattern's directory, as
// the logs are opened from it. A plain file is judged by record::LooksLikeBinaryLog
// (record/looks_like_binary_log.h).
std::string OutputRefusal(const std::string& pattern, const std::string& directory,
                          const std::string& output);

}  // namespace converter
