#include "converter/run/binary_log_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "converter/run/record_store.h"
#include "converter/run/write_binary_log.h"
#include "record/hist_rec.h"
#include "tests/converter/store_records.h"

namespace fs = std::filesystem;

namespace converter {
namespace {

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
