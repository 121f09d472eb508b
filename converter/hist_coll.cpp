#include "converter/hist_coll.h"

#include "record/binary_log_order.h"
#include "platform/errors.h"
#include "platform/platform.h"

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

  platform::WholeFileWriter file(fileName);
  constexpr std::size_t kBatch = 2048;
  std::vector<unsigned char> buffer(kBatch * kHistRecSize);
  std::size_t used = 0;
  for (std::int32_t i = 0; i < store.Count(); ++i) {
    EncodeHistRec(store.RecordAt(i), buffer.data() + used);
    used += kHistRecSize;
    if (used == buffer.size()) {
      file.Write(buffer.data(), used);
      used = 0;
    }
  }
  if (used > 0) file.Write(buffer.data(), used);
  file.Commit();
}

}  // namespace converter
