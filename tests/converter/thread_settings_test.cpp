/*
 * Runs ParseThreadSettings over a table of environment values and usable thread counts, and
 * compares the thread count, the part size and the note. The values are passed as arguments, so
 * the real environment plays no part.
 */
#include <gtest/gtest.h>

#include "converter/run/log_parts.h"
#include "converter/run/thread_settings.h"

namespace converter {
namespace {

TEST(ThreadSettings, TheEnvironmentsValuesOrTheMachinesWithANoteForABadOne) {
  struct TCase {
    const char* threads;
    const char* partBytes;
    unsigned usable;
    unsigned wantThreads;
    std::int64_t wantPartBytes;
    const char* note;
  };
  // Null and empty both mean unset and leave no note. A valid value may exceed the usable count
  // (1024 over 4), while a usable count of 5000 is cut to kMaxThreads silently. Bad values fall
  // back separately, their notes joined by "; ". The notes spell out 1024 and 4194304, so they
  // must change along with the limits.
  const TCase cases[] = {
      {nullptr, nullptr, 15, 15, kPartBytes, ""},
      {"", "", 2, 2, kPartBytes, ""},
      {"1", nullptr, 15, 1, kPartBytes, ""},
      {"1024", "61", 4, 1024, 61, ""},
      {nullptr, nullptr, 5000, kMaxThreads, kPartBytes, ""},
      {"0", nullptr, 8, 8, kPartBytes,
       "KELVO_THREADS=0 is no number of threads from 1 to 1024, taking 8"},
      {"4x", "-1", 3, 3, kPartBytes,
       "KELVO_THREADS=4x is no number of threads from 1 to 1024, taking 3; KELVO_PART_BYTES=-1 "
       "is no size of a part, taking 4194304"},
      {"99999999999999999999", nullptr, 2, 2, kPartBytes,
       "KELVO_THREADS=99999999999999999999 is no number of threads from 1 to 1024, taking 2"},
  };
  for (const TCase& c : cases) {
    const TThreadSettings s = ParseThreadSettings(c.threads, c.partBytes, c.usable);
    EXPECT_EQ(s.threads, c.wantThreads) << (c.threads ? c.threads : "unset");
    EXPECT_EQ(s.partBytes, c.wantPartBytes) << (c.partBytes ? c.partBytes : "unset");
    EXPECT_EQ(s.note, c.note);
  }
}

}  // namespace
}  // namespace converter
