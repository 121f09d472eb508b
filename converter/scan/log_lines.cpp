#include "converter/scan/log_lines.h"

#include <cstdint>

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
  if (kept != before) {
    // Where the bytes were may be gone: the lines' places there are taken
    // as numbers.
    const auto from = reinterpret_cast<std::uintptr_t>(before);
    for (TLogLine& line : spill) {
      line.text = kept + (reinterpret_cast<std::uintptr_t>(line.text) - from);
    }
  }
  count_ = ScanLines(run.data(), run.size(), lines_.data());
  at_ = 0;
}

}  // namespace converter
