#include "support/thread_cache.h"

#include <gtest/gtest.h>

#include <thread>

namespace support {
namespace {

struct TCounted {
  static inline int alive = 0;
  TCounted() { ++alive; }
  ~TCounted() { --alive; }
  int value = 0;
};

// Each thread has its own, kept from use to use until it is released; a
// release leaves the next use a new one.
TEST(ThreadCache, EachThreadKeepsItsOwnUntilReleased) {
  std::thread([] {
    TCounted& first = ThreadCache<TCounted>();
    first.value = 7;
    EXPECT_EQ(&ThreadCache<TCounted>(), &first);
    EXPECT_EQ(TCounted::alive, 1);
    std::thread([] {
      EXPECT_EQ(ThreadCache<TCounted>().value, 0);
      EXPECT_EQ(TCounted::alive, 2);
      ReleaseThreadCaches();
    }).join();
    EXPECT_EQ(TCounted::alive, 1);
    EXPECT_EQ(ThreadCache<TCounted>().value, 7);
    ReleaseThreadCaches();
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_EQ(ThreadCache<TCounted>().value, 0);
    ReleaseThreadCaches();
    ReleaseThreadCaches();
  }).join();
  EXPECT_EQ(TCounted::alive, 0);
}

}  // namespace
}  // namespace support
