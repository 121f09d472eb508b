// Writing the records of merge: one binary log, whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "record/hist_rec.h"

namespace kelvostat {

// Writes the records, in their order, as the binary log of that name. The
// bytes go to a new file beside it that takes its name only once all are
// written: a failure, or a run stopped on the way, leaves the old file as it
// was. Raises platform::EInOutError.
void WriteBinaryLog(const std::string& name, const std::vector<record::THistRec>& records);

}  // namespace kelvostat
