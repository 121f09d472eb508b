#include "converter/log_lines.h"

namespace converter {
namespace {
// A run of lines fits the processor's caches while the parser weighs them.
constexpr std::size_t kRunBytes = 64 * 1024;
}  // namespace

TLogLines::TLogLines(mstring::TMappedMemoryStream& reader)
    : reader_(reader), lines_(MaxLinesOfRun(kRunBytes)) {}

void TLogLines::Refill() {
  const std::string_view run = reader_.ReadLines(kRunBytes);
  last_ = reader_.Eof();
  count_ = ScanLines(run.data(), run.size(), lines_.data());
  at_ = 0;
}

bool TLogLines::StillHolds(std::string_view line) {
  return reader_.HoldsUpTo(reader_.OffsetOf(line.data()) + line.size() + 1);
}

}  // namespace converter
