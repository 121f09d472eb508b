// The kelvostat command line: parsing it, and running the command it names.
#pragma once

#include "kelvostat/failure.h"
#include "kelvostat/text.h"

namespace kelvostat {

// Runs kelvostat on its arguments (argv[0] is the program and is not read);
// the report goes to `out`, warnings and errors to `err`. Returns the exit
// code.
int Run(int argc, const char* const* argv, TextSink& out, TextSink& err);

}  // namespace kelvostat
