// The lines of one log, read a run at a time and classified as they are
// read (line_scan.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/line_scan.h"
#include "mstring/mapped_memory_stream.h"

namespace converter {

class TLogLines {
 public:
  explicit TLogLines(mstring::TMappedMemoryStream& reader);

  // The next line, as ReadLine gives it, and the texts of TLineClass it
  // holds. It stays valid as long as the reader's view.
  std::string_view Next(std::uint16_t& classes) {
    if (at_ == count_) Refill();
    const TLogLine& line = lines_[at_++];
    classes = line.classes;
    return {line.text, line.size};
  }

  // True once Next has given the log's last line, as the reader's Eof.
  bool Eof() const noexcept { return at_ == count_ && last_; }

  // True when the log still holds every byte of `line` (one that Next gave)
  // and of its terminator: no other process has cut it there.
  bool StillHolds(std::string_view line);

 private:
  void Refill();

  mstring::TMappedMemoryStream& reader_;
  std::vector<TLogLine> lines_;
  std::size_t at_ = 0;
  std::size_t count_ = 0;
  bool last_ = false;
};

}  // namespace converter
