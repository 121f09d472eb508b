/*
 * Picks the file-name rule for program paths at compile time.
 */
#include "converter/paths.h"

#include "platform/platform.h"
#include "xbase/text.h"

namespace converter {

std::string ProgramFileName(const std::string& programPath) {
  // Outside a template, the discarded branch must still compile.
  if constexpr (platform::kDosPaths) {
    return xbase::FileNameOfPath(programPath);
  } else {
    return platform::NamePart(programPath);
  }
}

}  // namespace converter
