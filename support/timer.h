// The run timer: one start mark per program and the time since it as text.
#pragma once

#include <cstdint>
#include <string>

namespace support {

// Records the start mark: a reading of the high-resolution counter, or the
// local wall clock in whole seconds when the platform has no counter.
void StartTimer();

// The time since the start mark, read anew at each call, as FormatElapsed
// shows it. The wall-clock measure has whole seconds only and always ends
// in .000.
std::string ElapsedText();

// A duration in milliseconds as "4.005", "3:04.005", "2:03:04.005" or
// "1 day(s) 02:03:04.005", whichever is the shortest that holds it. A
// negative duration (the wall clock set back during a run) is "-" and the
// text of its magnitude.
std::string FormatElapsed(std::int64_t milliseconds);

// ticks / frequency seconds in milliseconds, rounded to the nearest, ties to
// even. Exact for any frequency and tick count: runs of months at nanosecond
// ticks do not overflow. 0 for a frequency that is not positive.
std::int64_t TicksToMilliseconds(std::int64_t ticks, std::int64_t frequency) noexcept;

}  // namespace support
