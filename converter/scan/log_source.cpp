/*
 * Cuts a log into runs of whole lines: a text by searching for the break that ends the run, a file
 * through its line reader.
 */
#include "converter/scan/log_source.h"

namespace converter {

std::string_view TTextSource::NextRun(bool& last, const char*& /*keep*/) {
  const std::size_t start = at_;
  std::size_t next = text_.size();
  // With runBytes_ 4 and six bytes "ab\r\ncd", the search starts at byte 3, the LF, so the run is
  // "ab\r\n".
  if (runBytes_ < next - start) {
    // The line break at or after the run's last byte ends the run.
    const std::size_t end = text_.find_first_of("\r\n", start + runBytes_ - 1);
    if (end != std::string_view::npos) {
      next = end + 1;
      if (text_[end] == '\r' && next < text_.size() && text_[next] == '\n') ++next;
    }
  }
  at_ = next;
  last = next == text_.size();
  return text_.substr(start, next - start);
}

std::string_view TReaderSource::NextRun(bool& last, const char*& keep) {
  // The kept bytes may move during the read, so `keep` crosses it as an offset.
  const std::int64_t kept = keep == nullptr ? -1 : reader_.OffsetOf(keep);
  const std::string_view run = reader_.ReadLines(kRunBytes, kept);
  if (keep != nullptr) keep = reader_.At(kept);
  last = reader_.Eof();
  return run;
}

bool TReaderSource::StillHolds(std::string_view line) {
  return reader_.HoldsUpTo(reader_.OffsetOf(line.data()) + static_cast<std::int64_t>(line.size()) +
                           1);
}

}  // namespace converter
