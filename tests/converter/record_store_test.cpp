#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "converter/run/binary_log_stream.h"
#include "converter/run/record_store.h"
#include "platform/errors.h"

namespace fs = std::filesystem;

namespace converter {
namespace {

record::THistRec Rec(std::int32_t start, std::uint16_t node, std::int32_t tag = 0) {
  record::THistRec r{};
  r.Zone = 2;
  r.Net = 5020;
  r.Node = node;
  r.StartTime = start;
  r.Duration = tag;  // takes no part in the order: tells equal records apart
  return r;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path TempFile(const char* name) {
  const fs::path path = fs::temp_directory_path() / (std::string("kelvo-hist-") + name);
  fs::remove(path);
  return path;
}

TEST(HistRec, FileImageIsLittleEndianAndPacked) {
  record::THistRec r{};
  r.Zone = 0x0102;
  r.Net = 0x0304;
  r.Node = 0x0506;
  r.Point = 0x0708;
  r.StartTime = 0x090A0B0C;
  r.Duration = -2;
  r.BytesReceived = 0x11121314;
  r.BytesSent = 0x15161718;
  r.FilesReceived = 0x19;
  r.FilesSent = 0x1A;
  r.Flags = record::hfIncoming | record::hfCompleted | record::hfPasswordProtected;
  unsigned char image[record::kHistRecSize];
  record::EncodeHistRec(r, image);
  const unsigned char expected[record::kHistRecSize] = {
      0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x0C, 0x0B, 0x0A, 0x09, 0xFE, 0xFF,
      0xFF, 0xFF, 0x14, 0x13, 0x12, 0x11, 0x18, 0x17, 0x16, 0x15, 0x19, 0x1A, 0x0D, 0x00};
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), record::kHistRecSize),
            std::string(reinterpret_cast<const char*>(expected), record::kHistRecSize));
  const record::THistRec back = record::DecodeHistRec(image);
  unsigned char again[record::kHistRecSize];
  record::EncodeHistRec(back, again);
  EXPECT_EQ(0, std::memcmp(image, again, record::kHistRecSize));
}

TEST(CompareHistRecs, StartTimeThenAddress) {
  record::THistRec a = Rec(100, 1);
  record::THistRec b = Rec(100, 1, 99);
  EXPECT_EQ(record::CompareHistRecs(a, b), 0);  // duration and the rest take no part
  b.StartTime = 101;
  EXPECT_EQ(record::CompareHistRecs(a, b), -1);
  EXPECT_EQ(record::CompareHistRecs(b, a), 1);
  b = a;
  b.Zone = 1;
  b.Net = 9999;
  EXPECT_EQ(record::CompareHistRecs(a, b), 1);  // zone before net
  b = a;
  b.Point = 0xFFFF;  // unsigned: 65535 sorts after 0
  EXPECT_EQ(record::CompareHistRecs(a, b), -1);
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

// ---- the binary log written while the logs are read ---------------------

class BinaryLogStream : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelvo-stream-" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The names in the directory but `except`.
  std::vector<std::string> Others(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != except) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
};

// Written on the way or at the end, the file is the one WriteBinaryLog
// writes of the same records: in order, out of order from some batch on, with
// equal keys, or none at all.
TEST_F(BinaryLogStream, GivesTheFileWriteBinaryLogGives) {
  struct TCase {
    const char* name;
    std::vector<std::vector<record::THistRec>> batches;
  };
  const std::vector<TCase> cases = {
      {"in order", {{Rec(10, 1, 0), Rec(11, 1, 1)}, {Rec(12, 1, 2)}, {}, {Rec(13, 1, 3)}}},
      {"out of order in a later batch", {{Rec(10, 1, 0), Rec(20, 1, 1)}, {Rec(15, 1, 2)}}},
      {"out of order where batches meet", {{Rec(10, 1, 0)}, {Rec(9, 1, 1), Rec(30, 1, 2)}}},
      {"equal keys", {{Rec(10, 1, 0)}, {Rec(10, 1, 1)}, {Rec(11, 1, 2)}}},
      {"no records", {{}}},
  };
  for (const TCase& c : cases) {
    THistColl streamed;
    THistColl plain;
    {
      TBinaryLogStream stream(streamed, (dir_ / "streamed.bin").string());
      for (const std::vector<record::THistRec>& batch : c.batches) {
        for (const record::THistRec& r : batch) {
          AddRecord(streamed, r);
          AddRecord(plain, r);
        }
        stream.Added();
      }
      stream.Finish();
    }
    WriteBinaryLog(plain, (dir_ / "plain.bin").string());
    EXPECT_EQ(ReadAll(dir_ / "streamed.bin"), ReadAll(dir_ / "plain.bin")) << c.name;
    fs::remove(dir_ / "plain.bin");
    EXPECT_EQ(Others("streamed.bin"), std::vector<std::string>{}) << c.name;
  }
}

// Until Finish the target is what it was; a stream that never finishes
// leaves nothing of its own.
TEST_F(BinaryLogStream, LeavesTheTargetAloneUntilItFinishes) {
  const fs::path target = dir_ / "out.bin";
  std::ofstream(target, std::ios::binary) << "old";
  THistColl store;
  {
    TBinaryLogStream stream(store, target.string());
    AddRecord(store, Rec(10, 1, 0));
    stream.Added();
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(Others("out.bin").size(), 1u);
  }
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(Others("out.bin"), std::vector<std::string>{});
}

}  // namespace
}  // namespace converter
