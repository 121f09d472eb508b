#include "converter/run/write_binary_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/platform.h"
#include "record/hist_rec.h"
#include "tests/converter/store_records.h"

namespace fs = std::filesystem;

namespace converter {
namespace {

// A name of this process's own: test programs of other builds may run at the
// same time.
fs::path TempFile(const char* name) {
  const fs::path path = fs::temp_directory_path() /
                        ("kelvo-hist-" + std::to_string(platform::ProcessId()) + "-" + name);
  fs::remove(path);
  return path;
}

TEST(WriteBinaryLog, SortsAndCreates) {
  const fs::path path = TempFile("sorted.bin");
  THistColl store;
  // Three records equal in all keys (tags 1, 2, 3) among others: the sort
  // leaves equal records in the order its partitioning gives.
  for (const record::THistRec& r :
       {Rec(300, 1), Rec(200, 7, 1), Rec(0, 5), Rec(200, 7, 2), Rec(200, 6), Rec(200, 7, 3)}) {
    store.AddRecord(r);
  }
  WriteBinaryLog(store, path.string());
  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), 6 * record::kHistRecSize);
  std::vector<std::pair<std::int32_t, std::int32_t>> order;  // (start, tag)
  for (std::size_t i = 0; i < 6; ++i) {
    const record::THistRec r = record::DecodeHistRec(
        reinterpret_cast<const unsigned char*>(bytes.data()) + i * record::kHistRecSize);
    order.emplace_back(r.StartTime, r.Duration);
  }
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{0, 0},   {200, 0}, {200, 3},
                                                                    {200, 2}, {200, 1}, {300, 0}};
  EXPECT_EQ(order, expected);
  fs::remove(path);
}

// A store already in order is written as it stands; equal keys among
// records in order still come out as the sort orders them. Checked against
// the sort itself on stores that are in order, nearly so, and not at all.
TEST(WriteBinaryLog, WritesWhatTheSortGives) {
  const fs::path path = TempFile("order.bin");
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const int kind = round % 3;
    THistColl store, sorted;
    std::int32_t start = 0;
    for (int i = 0; i < 1 + static_cast<int>(random() % 40); ++i) {
      // In order, in order with some equal keys, or at random.
      if (kind == 0) start += 1 + static_cast<std::int32_t>(random() % 3);
      if (kind == 1) start += static_cast<std::int32_t>(random() % 2);
      if (kind == 2) start = static_cast<std::int32_t>(random() % 10);
      const record::THistRec r =
          Rec(start, static_cast<std::uint16_t>(kind == 0 ? 1 : random() % 2), i);
      store.AddRecord(r);
      sorted.AddRecord(r);
    }
    sorted.SortBy(record::CompareHistRec);
    fs::remove(path);
    WriteBinaryLog(store, path.string());
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(sorted.Count()) * record::kHistRecSize);
    for (std::int32_t i = 0; i < sorted.Count(); ++i) {
      const record::THistRec r =
          record::DecodeHistRec(reinterpret_cast<const unsigned char*>(bytes.data()) +
                                static_cast<std::size_t>(i) * record::kHistRecSize);
      ASSERT_EQ(r.Duration, sorted.RecordAt(i).Duration) << "round " << round << " at " << i;
    }
  }
  fs::remove(path);
}

// The binary log holds the store's records and nothing of what the file held
// before, and no file of the writer's own is left beside it.
TEST(WriteBinaryLog, ReplacesAnExistingFileWhole) {
  const fs::path path = TempFile("replace.bin");
  std::ofstream(path, std::ios::binary) << "odd";
  THistColl store;
  store.AddRecord(Rec(1, 1));
  WriteBinaryLog(store, path.string());
  EXPECT_EQ(fs::file_size(path), record::kHistRecSize);

  THistColl empty;
  WriteBinaryLog(empty, path.string());
  EXPECT_EQ(fs::file_size(path), 0u);
  fs::remove(path);
  WriteBinaryLog(empty, path.string());
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    EXPECT_NE(entry.path().filename().string().rfind(path.filename().string() + ".", 0), 0u)
        << entry.path();
  }
  fs::remove(path);
}

TEST(WriteBinaryLog, MissingDirectoryIsInvalidFilename) {
  THistColl store;
  try {
    WriteBinaryLog(store, (fs::temp_directory_path() / "kelvo-no-such-dir" / "out.bin").string());
    FAIL();
  } catch (const platform::EInOutError& e) {
    EXPECT_EQ(e.Message(), "Invalid filename");
  }
}

}  // namespace
}  // namespace converter
