// The lines of one log, taken a run at a time from its source and classified
// as they are taken (line_scan.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/scan/line_scan.h"
#include "converter/scan/log_source.h"

namespace converter {

// Where the log of a part ends before its source does: right after its first
// line that closes a session (IsClosingLine) and starts `from` bytes or
// more into the source. Once that line is met, `at` is the bytes up to its
// end, its terminator included; -1 until then. Until then `passed`, where
// given, is raised after every run to `base` plus the bytes that have been
// looked through, for other threads to see how far no part starts.
struct TPartEnd {
  std::int64_t from = 0;
  std::int64_t at = -1;
  std::int64_t base = 0;
  std::atomic<std::int64_t>* passed = nullptr;
};

// Whether a scanned line closes a session: its classes say it may, and
// IsClosingLine says it does.
inline bool ClosesSession(const TLogLine& line) noexcept {
  return (line.classes & (lcSessionAborted | lcSessionCompleted)) != 0 &&
         IsClosingLine({line.text, line.size});
}

class TLogLines {
 public:
  // The lines of `source`, to its end, or to the end of a part (`end`).
  explicit TLogLines(TLogSource& source, TPartEnd* end = nullptr);
  ~TLogLines();
  TLogLines(const TLogLines&) = delete;
  TLogLines& operator=(const TLogLines&) = delete;

  // The next line, without its terminator, and the texts of TLineClass it
  // holds. It stays valid until the next call of Next or Through.
  std::string_view Next(std::uint16_t& classes) {
    if (at_ == count_) Refill();
    const TLogLine& line = lines_[at_++];
    classes = line.classes;
    return {line.text, line.size};
  }

  // True once Next has given the log's last line (as the line reader's Eof:
  // a log that ends with a terminator has no empty line after it).
  bool Eof() const noexcept { return at_ == count_ && last_; }

  // The line Next gave last and the lines after it, up to the first for
  // which ends(line) holds or the log's last line, which Next has then
  // given. They are the scanned run's own lines where they lie in one run,
  // else copied into `spill`; either way valid until the next call, and
  // lying in the memory that ReadableEnd() ends.
  template <class Ends>
  std::span<const TLogLine> Through(Ends&& ends, std::vector<TLogLine>& spill) {
    spill.clear();
    std::size_t first = at_ - 1;
    for (;;) {
      std::size_t k = at_;
      while (k < count_ && !ends(lines_[k])) ++k;
      if (k < count_ || last_) {
        at_ = k < count_ ? k + 1 : count_;
        const TLogLine* from = lines_.get() + first;
        if (spill.empty()) return {from, lines_.get() + at_};
        spill.insert(spill.end(), from, from + (at_ - first));
        return spill;
      }
      spill.insert(spill.end(), lines_.get() + first, lines_.get() + count_);
      RefillKeeping(spill);
      first = 0;
    }
  }

  // The end of the memory the lines given since the last refill, and those
  // of Through, lie in (see TSession).
  const char* ReadableEnd() const noexcept { return source_.ReadableEnd(); }

  // True when the log still holds every byte of `line` (one that Next gave)
  // and of its terminator: no other process has cut it there.
  bool StillHolds(std::string_view line) { return source_.StillHolds(line); }

 private:
  void Refill();
  // The same, the lines of `spill` kept valid: the source keeps their bytes,
  // and they are pointed to where it has moved them.
  void RefillKeeping(std::vector<TLogLine>& spill);
  // The run just scanned, of the lines_ given: where the part ends in it,
  // the lines after that are dropped and the run is the last.
  void EndPartIn(std::string_view run);
  // The run holds no part end: TPartEnd::passed goes past it.
  void Passed() noexcept;

  TLogSource& source_;
  // The lines of a run: room for the most a run can hold, a megabyte and a
  // half, of which a run of log lines uses the first few pages. A thread
  // keeps the room for the next log or part it parses (log_lines.cpp).
  std::unique_ptr<TLogLine[]> lines_;
  std::size_t at_ = 0;
  std::size_t count_ = 0;
  bool last_ = false;
  // The part's end to look for, null once found or where there is none, and
  // the bytes of the runs before the current one.
  TPartEnd* partEnd_;
  std::int64_t taken_ = 0;
  bool partEnded_ = false;
};

}  // namespace converter
