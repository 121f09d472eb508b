#include "converter/run/record_store.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace converter {

// The store appends through TColl::Append and drops its items with Forget:
// through InsertAt and Clear, item by item, the gigabyte log of a million
// sessions (bench/run.sh --sizes full --only realistic) takes about 2% more
// time with the threads unset, where the run ends as the store goes.
THistColl::~THistColl() {
  // The items go with their blocks; the base only has to drop the pointers,
  // which it does at once rather than item by item.
  Forget();
}

void THistColl::FreeItem(void*) {}

void THistColl::AddRecord(const record::THistRec& rec) {
  if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
    blocks_.emplace_back().reserve(kBlockRecords);
  }
  std::vector<record::THistRec>& block = blocks_.back();
  block.push_back(rec);
  Append(&block.back());
}

void THistColl::AdoptRecords(std::vector<record::THistRec>&& records) {
  if (records.empty()) return;
  const std::int64_t count = std::int64_t{Count()} + static_cast<std::int64_t>(records.size());
  if (count > Capacity() && count <= std::numeric_limits<std::int32_t>::max()) {
    SetCapacity(
        static_cast<std::int32_t>(std::max<std::int64_t>(count, std::int64_t{Capacity()} * 5 / 4)));
  }
  // The records' own memory is the new block. Records added one by one may
  // fill its room, which never moves them.
  blocks_.push_back(std::move(records));
  for (record::THistRec& rec : blocks_.back()) Append(&rec);
}

}  // namespace converter
