// The records of several binary logs in the order the converter gives them.
//
// The converter sorts a run's records into the order of the support
// library's quicksort on CompareHistRec, which is not stable: records equal
// in start time and address end in the order that sort leaves them. Here the
// same order (SortInLogOrder, the converter's own) is made of the records of
// the files taken one file after the other, so that the result is what the
// converter would write from a store holding them in that order: the binary
// logs of rotated months join into one history, ordered by time and address
// throughout.
#pragma once

#include <vector>

#include "record/hist_rec.h"

namespace kelvostat {

// Sorts the records as the converter sorts its store. Raises
// std::length_error for more records than the sort can index.
void SortAsTheConverter(std::vector<record::THistRec>& records);

}  // namespace kelvostat
