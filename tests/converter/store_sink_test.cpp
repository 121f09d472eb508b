#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "converter/hist_coll.h"
#include "converter/log_source.h"
#include "converter/store_sink.h"
#include "mstring/mapped_memory_stream.h"

namespace fs = std::filesystem;

namespace converter {
namespace {

const std::string kSession =
    "  09 Nov 2003 10:00:00 From a\r\n"
    "  09 Nov 2003 10:00:00    Address : 2:5020/1234.5\r\n"
    "  09 Nov 2003 10:00:01 Session aborted\r\n";

TEST(TStoreSink, ShowCountWritesARunningCounterForEveryLog) {
  for (const bool showCount : {false, true}) {
    THistColl store;
    TStoreSink sink(store, showCount);
    testing::internal::CaptureStdout();
    const std::string twoSessions = kSession + kSession;
    TTextSource a(twoSessions);
    EXPECT_TRUE(sink.ReadLog("a.log", a, {}));
    TTextSource b(kSession);
    EXPECT_TRUE(sink.ReadLog("b.log", b, {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(out, showCount ? "\ra.log -      1\ra.log -      2\rb.log -      1" : "");
  }
}

TEST(TStoreSink, AnErrorWhileReadingIsSaidAndStopsTheLog) {
  // A reader left without its bytes fails its first read.
  const fs::path path = fs::temp_directory_path() / "kelvo-store-sink-error.log";
  std::ofstream(path, std::ios::binary) << kSession;
  {
    mstring::TMappedMemoryStream reader(path.string());
    reader.SetMapped(false);
    TReaderSource source(reader);
    THistColl store;
    TStoreSink sink(store, true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sink.ReadLog("a.log", source, {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(out.starts_with("\r\nError: ")) << out;
    EXPECT_TRUE(out.ends_with(" (1)\r\n")) << out;
  }
  // Removed once the reader is gone: Windows keeps an open file in place.
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace
}  // namespace converter
