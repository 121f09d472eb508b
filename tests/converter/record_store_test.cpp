#include "converter/run/record_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "record/hist_rec.h"
#include "tests/converter/store_records.h"

namespace converter {
namespace {

TEST(THistColl, HoldsFarMoreThanTheOldCeiling) {
  THistColl store;
  constexpr std::int32_t kRecords = 100000;
  for (std::int32_t i = 0; i < kRecords; ++i) store.AddRecord(Rec(kRecords - i, 1, i));
  ASSERT_EQ(store.Count(), kRecords);
  EXPECT_EQ(store.RecordAt(0).Duration, 0);
  EXPECT_EQ(store.RecordAt(kRecords - 1).Duration, kRecords - 1);
  store.SortBy(record::CompareHistRec);
  for (std::int32_t i = 0; i < kRecords; ++i) ASSERT_EQ(store.RecordAt(i).StartTime, i + 1);
}

// Records adopted and records added, in any mix, stay in the order they came
// and where they were first put: adding after an adoption fills the adopted
// block's room without moving what it holds.
TEST(THistColl, AdoptedAndAddedRecordsKeepTheirOrderAndTheirPlace) {
  THistColl store;
  std::vector<const record::THistRec*> places;
  std::int32_t tag = 0;
  const auto add = [&] {
    store.AddRecord(Rec(1, 1, tag++));
    places.push_back(&store.RecordAt(store.Count() - 1));
  };
  const auto adopt = [&](std::size_t count, std::size_t room) {
    std::vector<record::THistRec> records;
    records.reserve(room);
    for (std::size_t i = 0; i < count; ++i) records.push_back(Rec(1, 1, tag++));
    const record::THistRec* first = records.data();
    store.AdoptRecords(std::move(records));
    for (std::size_t i = 0; i < count; ++i) places.push_back(first + i);
  };
  add();
  adopt(3, 10);  // room for seven more, which the next adds take
  for (int i = 0; i < 9; ++i) add();
  adopt(0, 4);  // nothing to adopt: the last block stays the last
  add();
  adopt(5000, 5000);
  for (int i = 0; i < 5000; ++i) add();
  ASSERT_EQ(store.Count(), tag);
  for (std::int32_t i = 0; i < store.Count(); ++i) {
    ASSERT_EQ(store.RecordAt(i).Duration, i);
    ASSERT_EQ(&store.RecordAt(i), places[static_cast<std::size_t>(i)]) << "record " << i;
  }
}

}  // namespace
}  // namespace converter
