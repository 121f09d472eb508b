#include "converter/scan/log_lines.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "support/thread_cache.h"

namespace converter {

namespace {

// The room for a run's lines that the last TLogLines of this thread gave
// back: the threads of a run parse hundreds of parts each, and taking the
// room anew for each would have the system map, clear and unmap it every
// time. A TLogLines made while another lives on the thread takes room of
// its own.
struct TSpareLines {
  std::unique_ptr<TLogLine[]> lines;
};

}  // namespace

// Not cleared: ScanLines writes each line before it is read.
TLogLines::TLogLines(TLogSource& source) : source_(source) {
  std::unique_ptr<TLogLine[]>& spare = support::ThreadCache<TSpareLines>().lines;
  lines_ = spare != nullptr ? std::move(spare)
                            : std::make_unique_for_overwrite<TLogLine[]>(MaxLinesOfRun(kRunBytes));
}

TLogLines::~TLogLines() {
  try {
    support::ThreadCache<TSpareLines>().lines = std::move(lines_);
  } catch (...) {
    // No cache to be had on this thread: the room goes.
  }
}

void TLogLines::Refill() {
  const std::string_view run = source_.NextRun(last_);
  count_ = ScanLines(run.data(), run.size(), lines_.get());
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
  count_ = ScanLines(run.data(), run.size(), lines_.get());
  at_ = 0;
}

}  // namespace converter
