/*
 * Tests a record's flags, start time and end time in that order and reports the first bound
 * broken.
 */
#include "record/hist_rec_bounds.h"

namespace record {

HistRecFault FaultOfHistRec(const THistRec& rec) noexcept {
  if ((rec.Flags & ~kAllFlags) != 0) return HistRecFault::kFlags;
  if (rec.StartTime < 0) return HistRecFault::kStartTime;
  // Summed in 64 bits, so 2147483647 + 1 gives 2147483648 and kEndTime instead of overflowing.
  const std::int64_t end = std::int64_t{rec.StartTime} + rec.Duration;
  if (end < 0 || end > kLatestTime) return HistRecFault::kEndTime;
  return HistRecFault::kNone;
}

}  // namespace record
