// The kelvostat command line: parsing it, and running the command it names.
#pragma once

#include "kelvostat/text.h"

namespace kelvostat {

inline constexpr int kExitOk = 0;
// A binary log could not be opened or read, or the output could not be written.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs kelvostat on its arguments (argv[0] is the program and is not read);
// the report goes to `out`, warnings and errors to `err`. Returns the exit
// code.
int Run(int argc, const char* const* argv, TextSink& out, TextSink& err);

}  // namespace kelvostat
