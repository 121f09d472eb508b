/*
 * Sorts an array of pointers into the vector, then copies the records out in pointer order and
 * puts the copy in the vector's place.
 */
#include "kelvostat/converter_order.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "record/binary_log_order.h"

namespace kelvostat {

void SortAsTheConverter(std::vector<record::THistRec>& records) {
  if (records.size() < 2) return;
  if (records.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("more records than one sort can take");
  }
  // The sort moves pointers, as the converter's store holds them.
  std::vector<void*> items;
  items.reserve(records.size());
  for (record::THistRec& rec : records) items.push_back(&rec);
  record::SortInLogOrder(items.data(), static_cast<std::int32_t>(items.size()));
  // The pointers lead into records, so the sorted copy is built apart and replaces it only after
  // the last one is read.
  std::vector<record::THistRec> sorted;
  sorted.reserve(records.size());
  for (void* item : items) sorted.push_back(*static_cast<const record::THistRec*>(item));
  records = std::move(sorted);
}

}  // namespace kelvostat
