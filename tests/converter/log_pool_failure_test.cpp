// The pool under failing allocations: whichever allocation of a thread of
// the pool fails, the run gives the records of every log or stops with the
// failure at the log where it happened, the logs before it whole, and
// never ends the process. A compressed log's thread ahead, which cannot get
// its blocks or be started, leaves the reads to decompress.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/run/log_parts.h"
#include "converter/run/log_pool.h"
#include "tests/common/gzip_bytes.h"
#include "tests/converter/log_maker.h"
#include "tests/converter/record_images.h"

namespace {

// The allocation, counted over the threads other than the test's own, that
// fails; 0 for none.
std::atomic<long> failAt{0};
std::atomic<long> made{0};
thread_local bool testThread = false;

void* Allocate(std::size_t size) {
  if (!testThread && failAt.load(std::memory_order_relaxed) != 0 &&
      made.fetch_add(1, std::memory_order_relaxed) + 1 == failAt.load(std::memory_order_relaxed)) {
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace converter {
namespace {

// The records of each log as the pool gives them, and "out of memory" where
// a failure stopped it (nothing is taken after that).
std::vector<std::vector<std::string>> Taken(const std::vector<std::string>& paths,
                                            unsigned threads) {
  std::vector<std::vector<std::string>> logs;
  TLogPool pool(paths, {}, threads, 61, 500);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    TImages sink;
    std::uint8_t callFlags = 0;
    bool failed = false;
    try {
      for (std::size_t k = 0; k < pool.Parts(i) && !failed; ++k) {
        TLogPart& part = pool.Part(i, k);
        TakeRecords(part, callFlags, sink);
        if (part.error) std::rethrow_exception(part.error);
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    if (failed) sink.images.push_back("out of memory");
    logs.push_back(sink.images);
    if (failed) break;
  }
  return logs;
}

TEST(PoolFailure, AFailedAllocationAnywhereIsTheFailureOfItsLogOrIsGivenBack) {
  testThread = true;
  std::vector<std::string> paths;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kelvo-pool-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  for (std::uint32_t seed = 0; seed < 3; ++seed) {
    paths.push_back((dir / (std::to_string(seed) + ".log")).string());
    std::ofstream(paths.back(), std::ios::binary) << TLogMaker(seed, false).Log();
  }
  // A compressed log too, which is decompressed ahead on a thread of its own.
  paths.push_back((dir / "3.log").string());
  std::ofstream(paths.back(), std::ios::binary) << kelvo_tests::Gzip(TLogMaker(3, false).Log());
  for (const unsigned threads : {1u, 4u}) {
    const std::vector<std::vector<std::string>> whole = Taken(paths, threads);
    // Every allocation of a clean run fails once, in turn: those of the
    // threads differ a little from run to run, so the count is a guide.
    made = 0;
    failAt = -1;
    (void)Taken(paths, threads);
    const long count = made.load();
    failAt = 0;
    ASSERT_GT(count, 10);
    int stopped = 0;
    for (long n = 1; n <= count + 5; ++n) {
      made = 0;
      failAt = n;
      const std::vector<std::vector<std::string>> got = Taken(paths, threads);
      failAt = 0;
      ASSERT_FALSE(got.empty());
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (!got[i].empty() && got[i].back() == "out of memory") {
          ASSERT_EQ(i + 1, got.size());
          // What the log gave before the failure is what it gives whole.
          const std::vector<std::string> before(got[i].begin(), got[i].end() - 1);
          ASSERT_LE(before.size(), whole[i].size());
          EXPECT_TRUE(std::equal(before.begin(), before.end(), whole[i].begin()))
              << "allocation " << n << ", log " << i;
          ++stopped;
        } else {
          EXPECT_EQ(got[i], whole[i]) << "allocation " << n << ", log " << i;
        }
      }
      if (got.size() == whole.size() &&
          (got.back().empty() || got.back().back() != "out of memory")) {
        continue;
      }
    }
    // One thread has no other to give its work to: its failures are the run's.
    if (threads == 1) {
      EXPECT_GT(stopped, 0);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace converter
