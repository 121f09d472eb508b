#include "converter/hist_coll.h"

#include "record/binary_log_order.h"
#include "record/binary_log_writer.h"

namespace converter {

THistColl::~THistColl() {
  // The items go with their blocks; the base only has to drop the pointers.
  Clear();
}

void THistColl::FreeItem(void*) {}

void THistColl::AddRecord(const THistRec& rec) {
  if (usedInLastBlock_ == kBlockRecords) {
    blocks_.push_back(std::make_unique<THistRec[]>(kBlockRecords));
    usedInLastBlock_ = 0;
  }
  THistRec* slot = &blocks_.back()[usedInLastBlock_];
  *slot = rec;
  InsertAt(Count(), slot);
  ++usedInLastBlock_;
}

namespace {

// Whether every record comes strictly before the next. The sort leaves such
// a store as it stands, so it is not sorted; records with equal keys always
// go through the sort, which decides their order.
bool InStrictOrder(const THistColl& store) {
  void* const* items = store.Items();
  for (std::int32_t i = 1; i < store.Count(); ++i) {
    if (CompareHistRec(items[i - 1], items[i]) >= 0) return false;
  }
  return true;
}

}  // namespace

void WriteBinaryLog(THistColl& store, const std::string& fileName) {
  // Logs are read oldest first, so their records mostly come in order.
  if (!InStrictOrder(store)) store.SortWith(SortInLogOrder);

  TBinaryLogWriter file(fileName);
  for (std::int32_t i = 0; i < store.Count(); ++i) file.Add(store.RecordAt(i));
  file.Commit();
}

}  // namespace converter
