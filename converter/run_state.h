// The state of one conversion run: the switches, the UTC bias, the record
// store and the log being read. The driver sets it; the parser and the
// timestamp conversion read it.
#pragma once

#include <cstdint>
#include <string>

namespace converter {

class THistColl;

struct TRunState {
  bool UseUtc = false;
  bool ShowCount = false;
  // Minutes to add to a local time to obtain UTC; set only with UseUtc.
  std::int32_t UtcBias = 0;
  THistColl* RecordStore = nullptr;
  // The bare name of the log being read, as the directory search found it.
  std::string CurrentFileName;
};

TRunState& RunState() noexcept;

inline std::int32_t UtcBias() noexcept {
  return RunState().UtcBias;
}

}  // namespace converter
