/*
 * Feeds short logs to a TStoreSink and checks three results of ReadLog: its return value, the
 * records that reach the THistColl, and the text printed to standard output. Output is captured
 * before the first ReadLog and taken back after the last, so progress and error text can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "converter/run/record_store.h"
#include "converter/run/store_sink.h"
#include "converter/scan/log_source.h"
#include "platform/errors.h"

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
    // The counter starts again at 1 for b.log, though the store keeps growing across logs: 2 + 1
    // records make 3.
    EXPECT_EQ(out, showCount ? "\ra.log -      1\ra.log -      2\rb.log -      1" : "");
  }
}

// A log whose reading fails after its first run, as a file that the system
// cannot read further.
class TFailingSource final : public TLogSource {
 public:
  using TLogSource::NextRun;
  std::string_view NextRun(bool& last, const char*& keep) override {
    if (++runs_ == 2) throw platform::EOSError(5, "Input/output error");
    return text_.NextRun(last, keep);
  }
  const char* ReadableEnd() const noexcept override { return text_.ReadableEnd(); }
  bool StillHolds(std::string_view) override { return true; }

 private:
  // The second argument keeps the first run short of the whole session, so that a second NextRun
  // call, the one that throws, is needed.
  TTextSource text_{kSession, 16};
  int runs_ = 0;
};

TEST(TStoreSink, AnErrorWhileReadingIsSaidAndStopsTheLog) {
  TFailingSource source;
  THistColl store;
  TStoreSink sink(store, true);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(sink.ReadLog("a.log", source, {}));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(store.Count(), 0);
  // No counter precedes the error text, since the reading fails before the session is complete.
  EXPECT_EQ(out,
            "\r\nError: " + platform::EOSError(5, "Input/output error").Message() + " (1)\r\n");
}

}  // namespace
}  // namespace converter
