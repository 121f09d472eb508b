// The bounds of the records that a run of the converter writes.
//
// A start time is the time of a log line, counted from 1970 and clamped to
// 0 .. 2147483647; so is the time the session ended, the start time plus the
// duration, which is why a duration may be negative but never reaches past
// either end of that range. The flags are the four hf* bits and no others.
// Every other field takes any value: counters wrap, an address is any five
// numbers, and any mix of the four flags can be set.
#pragma once

#include <cstdint>

#include "record/hist_rec.h"

namespace record {

inline constexpr std::int64_t kLatestTime = 2147483647;
inline constexpr std::uint16_t kAllFlags =
    hfIncoming | hfOutgoing | hfCompleted | hfPasswordProtected;

enum class HistRecFault {
  kNone,
  // Flags with a bit above the four.
  kFlags,
  // A negative start time.
  kStartTime,
  // A start time plus duration outside 0 .. kLatestTime.
  kEndTime,
};

HistRecFault FaultOfHistRec(const THistRec& rec) noexcept;

}  // namespace record
