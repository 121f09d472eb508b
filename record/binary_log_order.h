// The order of the binary log, brought about fast.
#pragma once

#include <cstdint>

namespace record {

// Sorts count items that point at session records into the order of
// support::SortRange with CompareHistRec, equal records included, so that the
// binary log is the same whichever way it was sorted.
//
// When no two records share their start time and address, that order is
// the one sorted order of the keys, and a radix sort over packed keys gives
// it. Otherwise the quicksort runs as specified, over the packed keys rather
// than the records; a part of it whose records all have keys of their own
// is again radix sorted. Either way the recursion stays within log2 of the
// count deep.
//
// With threads > 1, up to that many threads share the sort (the parts of a
// quicksort step are apart, and so are a radix pass's buckets); the order
// is the same whatever the number.
void SortInLogOrderOnThreads(void** items, std::int32_t count, unsigned threads);
// On this thread alone.
void SortInLogOrder(void** items, std::int32_t count);

}  // namespace record
