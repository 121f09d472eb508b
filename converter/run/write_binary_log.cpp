/*
 * Brings the store into log order if needed, then writes its records one by one. The order test
 * costs one pass over neighbouring records and spares a sorted store the sort.
 */
#include "converter/run/write_binary_log.h"

#include <algorithm>

#include "record/binary_log_order.h"
#include "record/binary_log_writer.h"
#include "record/hist_rec.h"

namespace converter {

bool InStrictOrder(const THistColl& store, std::int32_t from) {
  void* const* items = store.Items();
  // Starts at 1 at the earliest, since each record is compared with the one before; an empty store
  // or a single record is in order.
  for (std::int32_t i = std::max(from, 1); i < store.Count(); ++i) {
    if (record::CompareHistRec(items[i - 1], items[i]) >= 0) return false;
  }
  return true;
}

void WriteBinaryLog(THistColl& store, const std::string& fileName, unsigned threads) {
  // Logs are read oldest first, so their records mostly come in order.
  if (!InStrictOrder(store)) {
    store.SortWith([threads](void** items, std::int32_t count) {
      record::SortInLogOrderOnThreads(items, count, threads);
    });
  }

  record::TBinaryLogWriter file(fileName);
  void* const* items = store.Items();
  for (std::int32_t i = 0; i < store.Count(); ++i)
    file.Add(*static_cast<const record::THistRec*>(items[i]));
  // Reached only when every Add has returned without throwing.
  file.Commit();
}

}  // namespace converter
