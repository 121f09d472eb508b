#include "converter/scan/log_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "converter/texts/session_texts.h"
#include "support/thread_cache.h"

namespace converter {

namespace {

// The byte after the blank that both closing texts begin with.
constexpr char kClosingMark = texts::kAborted.text[1];
static_assert(texts::kCompleted.text[1] == kClosingMark);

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
TLogLines::TLogLines(TLogSource& source, TPartEnd* end) : source_(source), partEnd_(end) {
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
  // Past the part's end, as past the log's, comes one empty line.
  const std::string_view run = partEnded_ ? std::string_view() : source_.NextRun(last_);
  count_ = ScanLines(run.data(), run.size(), lines_.get());
  at_ = 0;
  EndPartIn(run);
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
  EndPartIn(run);
}

void TLogLines::EndPartIn(std::string_view run) {
  if (partEnd_ == nullptr) return;
  const std::int64_t runStart = taken_;
  taken_ += static_cast<std::int64_t>(run.size());
  // The lines that start before `from` are passed over unread, and so are
  // those before the first byte that a closing line's text begins with: in
  // a log of lines too short to close a session, a search for one byte.
  if (taken_ <= partEnd_->from) return;
  const auto skip = static_cast<std::size_t>(std::max<std::int64_t>(partEnd_->from - runStart, 0));
  const void* mark = std::memchr(run.data() + skip, kClosingMark, run.size() - skip);
  if (mark == nullptr) {
    Passed();
    return;
  }
  const TLogLine* const first = std::partition_point(
      lines_.get(), lines_.get() + count_,
      [&](const TLogLine& line) { return line.text + line.size < static_cast<const char*>(mark); });
  for (auto k = static_cast<std::size_t>(first - lines_.get()); k < count_; ++k) {
    const TLogLine& line = lines_[k];
    const std::size_t place = static_cast<std::size_t>(line.text - run.data());
    if (runStart + static_cast<std::int64_t>(place) < partEnd_->from || !ClosesSession(line)) {
      continue;
    }
    // The line's terminator: a CR LF is never split between runs.
    std::size_t end = place + line.size;
    if (end < run.size())
      end += run[end] == '\r' && end + 1 < run.size() && run[end + 1] == '\n' ? std::size_t{2}
                                                                              : std::size_t{1};
    partEnd_->at = runStart + static_cast<std::int64_t>(end);
    partEnd_ = nullptr;
    partEnded_ = true;
    count_ = k + 1;
    last_ = true;
    return;
  }
  Passed();
}

void TLogLines::Passed() noexcept {
  if (partEnd_->passed == nullptr) return;
  const std::int64_t through = partEnd_->base + taken_;
  std::int64_t seen = partEnd_->passed->load(std::memory_order_relaxed);
  while (seen < through && !partEnd_->passed->compare_exchange_weak(seen, through)) {
  }
}

}  // namespace converter
