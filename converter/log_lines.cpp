#include "converter/log_lines.h"

namespace converter {

TLogLines::TLogLines(TLogSource& source) : source_(source), lines_(MaxLinesOfRun(kRunBytes)) {}

void TLogLines::Refill() {
  const std::string_view run = source_.NextRun(last_);
  count_ = ScanLines(run.data(), run.size(), lines_.data());
  at_ = 0;
}

void TLogLines::RefillKeeping(std::vector<TLogLine>& spill) {
  const char* const before = spill.front().text;
  const char* kept = before;
  const std::string_view run = source_.NextRun(last_, kept);
  // The memory the bytes were in lasts until the next run is asked for.
  if (kept != before) {
    for (TLogLine& line : spill) line.text = kept + (line.text - before);
  }
  count_ = ScanLines(run.data(), run.size(), lines_.data());
  at_ = 0;
}

}  // namespace converter
