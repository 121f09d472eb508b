// The run's record store: every record the logs gave, in the order they gave
// them, until the binary log is written of them (write_binary_log.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "record/hist_rec.h"
#include "support/coll.h"

namespace converter {

// A collection of session records in the order the parser met them. Its
// items point at 28-byte records that the store keeps in blocks of its own,
// so that a run of millions of sessions costs little more than the records
// themselves; releasing an item is releasing its block, which the store does
// when it goes.
class THistColl : public support::TColl {
 public:
  THistColl() = default;
  ~THistColl() override;

  // Copies a record to the end of the store.
  void AddRecord(const record::THistRec& rec);
  // Takes records to the end of the store, in their order, without a copy:
  // they become a block of the store's own.
  void AdoptRecords(std::vector<record::THistRec>&& records);

  const record::THistRec& RecordAt(std::int32_t index) const {
    return *static_cast<const record::THistRec*>(ItemAt(index));
  }

  // Records belong to the store's blocks, not to the items.
  void FreeItem(void* item) override;

 private:
  // A block never grows beyond the room it was given, so that its records
  // stay where the items point.
  static constexpr std::size_t kBlockRecords = 4096;
  std::vector<std::vector<record::THistRec>> blocks_;
};

inline void AddRecord(THistColl& store, const record::THistRec& rec) {
  store.AddRecord(rec);
}

}  // namespace converter
