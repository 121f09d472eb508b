#include "converter/log_lines.h"

namespace converter {

TLogLines::TLogLines(TLogSource& source) : source_(source), lines_(MaxLinesOfRun(kRunBytes)) {}

void TLogLines::Refill() {
  const std::string_view run = source_.NextRun(last_);
  count_ = ScanLines(run.data(), run.size(), lines_.data());
  at_ = 0;
}

}  // namespace converter
