// Where the session parser takes a log's bytes from: runs of whole lines,
// front to back, from a text in memory or from the line reader of a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "io/file_line_reader.h"

namespace converter {

// A run ends with the line in which its byte kRunBytes - 1 (or an earlier
// one) stands, so it holds at most MaxLinesOfRun(kRunBytes) lines. Runs of
// this size fit the processor's caches while the parser weighs them.
inline constexpr std::size_t kRunBytes = 64 * 1024;

class TLogSource {
 public:
  // The next run of whole lines, terminators included: it ends after the
  // line break at or after its byte kRunBytes - 1 (or an earlier one), or at
  // the end of the log, where `last` becomes true. A CR LF is never split.
  // Past the end the run is empty, with `last` true.
  //
  // A run stays valid until the next call. So do the bytes of the runs given
  // before from `keep` on, when it is not null (a byte of one of them): they
  // may move, and `keep` then says where that byte is now, the rest lying
  // after it as before; where they were may be gone. Everything before
  // `keep`, or everything given before when it is null, may go.
  virtual std::string_view NextRun(bool& last, const char*& keep) = 0;
  std::string_view NextRun(bool& last) {
    const char* keep = nullptr;
    return NextRun(last, keep);
  }

  // The end of the memory that the last run and the bytes kept with it lie
  // in: the bytes up to there may be read past a line's end. Null when there
  // is no such memory.
  virtual const char* ReadableEnd() const noexcept = 0;

  // True when the log still holds every byte of `line` (a line of a run
  // given) and of its terminator: no other process has cut it there. A
  // text in memory always does.
  virtual bool StillHolds(std::string_view line) = 0;

 protected:
  ~TLogSource() = default;
};

// A log held in memory, given in runs that end at the line break at or after
// their byte runBytes - 1 (1 <= runBytes <= kRunBytes), as a file's reader
// gives them; small runs make a test cross every place where runs meet.
class TTextSource final : public TLogSource {
 public:
  explicit TTextSource(std::string_view text, std::size_t runBytes = kRunBytes) noexcept
      : text_(text), runBytes_(std::clamp<std::size_t>(runBytes, 1, kRunBytes)) {}

  using TLogSource::NextRun;
  std::string_view NextRun(bool& last, const char*& keep) override;
  const char* ReadableEnd() const noexcept override { return text_.data() + text_.size(); }
  bool StillHolds(std::string_view) override { return true; }

 private:
  std::string_view text_;
  std::size_t runBytes_;
  std::size_t at_ = 0;
};

// The log of a file, through its line reader: a run at a time, so that a log
// cut by another process while it is read ends where it was cut.
class TReaderSource final : public TLogSource {
 public:
  explicit TReaderSource(io::TFileLineReader& reader) noexcept : reader_(reader) {}

  using TLogSource::NextRun;
  std::string_view NextRun(bool& last, const char*& keep) override;
  const char* ReadableEnd() const noexcept override { return reader_.ReadableEnd(); }
  bool StillHolds(std::string_view line) override;

 private:
  io::TFileLineReader& reader_;
};

}  // namespace converter
