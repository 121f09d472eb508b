// The binary log written of the run's store once the last log is read, and
// the order test that tells whether the store needs sorting first; the
// binary log written on the way (binary_log_stream.h) comes to the same file.
#pragma once

#include <cstdint>
#include <string>

#include "converter/run/record_store.h"

namespace converter {

// Whether every record from index `from` on comes strictly after the one
// before it. The sort leaves a store in strict order as it stands, so it is
// not sorted; records with equal keys always go through the sort, which
// decides their order.
bool InStrictOrder(const THistColl& store, std::int32_t from = 0);

// Sorts the store into binary log order and writes every record to the
// named file, whole or not at all (platform::WholeFileWriter): the file holds
// this store's records and nothing else, or is left as it was. Raises
// platform::EInOutError when the file cannot be created, written or closed.
// Up to `threads` threads share the sort; the file is the same for any
// number.
void WriteBinaryLog(THistColl& store, const std::string& fileName, unsigned threads = 1);

}  // namespace converter
