/*
 * Holds the log sort to the exact order a plain quicksort leaves, down to which of two equal
 * records comes first. A shape builds a store of records by a rule, and the first two tests sort
 * pointers to them with the sort under test and with a reference, then compare the pointers.
 * ReferenceSort anchors SortRange on the small shapes; SortRange is in turn the reference for the
 * large ones on one to eight threads. The last test needs no reference, as its keys give the
 * answer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "record/binary_log_order.h"
#include "record/hist_rec.h"
#include "support/coll.h"

namespace record {
namespace {

// The quicksort as the binary log's order is defined, step by step:
// recursion into the left part, a loop over the right part.
void ReferenceSort(void** a, std::int32_t l, std::int32_t r) {
  std::int32_t i;
  do {
    i = l;
    std::int32_t j = r;
    // The pivot is kept as a pointer, not as an index: a swap may move it out of the middle slot
    // while the scans still compare against it.
    void* const pivot = a[(l + r) / 2];
    do {
      while (record::CompareHistRec(a[i], pivot) < 0) ++i;
      while (record::CompareHistRec(a[j], pivot) > 0) --j;
      // Both scans stop at records equal to the pivot, so equal ones are swapped too. Two equal
      // records r0 r1 come out as r1 r0, which is why a stable sort would not give this order.
      if (i <= j) {
        void* const t = a[i];
        a[i] = a[j];
        a[j] = t;
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) ReferenceSort(a, l, j);
    // The right part needs no call of its own: l moves to i and the outer loop partitions again up
    // to the same r.
    l = i;
  } while (i < r);
}

record::THistRec Rec(std::uint32_t start, std::uint16_t node) {
  record::THistRec r{};
  r.Zone = 2;
  r.Net = 5020;
  r.Node = node;
  // The cast keeps the 32 bits, so a start of 0x80000000 is stored as the lowest negative time.
  r.StartTime = static_cast<std::int32_t>(start);
  return r;
}

std::uint32_t Below(std::mt19937& random, std::uint32_t n) {
  // Gives 0 to n - 1, so n must not be 0. The standard fixes what mt19937 yields for a seed, which
  // a library distribution would not promise.
  return static_cast<std::uint32_t>(random() % n);
}

// Stores of records, each built by a rule over its index; the records'
// places tell equal records apart.
struct Shape {
  const char* name;
  std::int32_t count;
  // k is the record's index and n the store's count. A plain function pointer is enough because
  // the lambdas capture nothing.
  record::THistRec (*make)(std::int32_t k, std::int32_t n, std::mt19937& random);
};

const Shape kShapes[] = {
    {"one record", 1, [](std::int32_t, std::int32_t, std::mt19937&) { return Rec(7, 1); }},
    {"all equal", 1000, [](std::int32_t, std::int32_t, std::mt19937&) { return Rec(7, 1); }},
    {"in order", 1000,
     [](std::int32_t k, std::int32_t, std::mt19937&) {
       return Rec(static_cast<std::uint32_t>(k), 1);
     }},
    {"reversed", 1000,
     [](std::int32_t k, std::int32_t n, std::mt19937&) {
       return Rec(static_cast<std::uint32_t>(n - k), 1);
     }},
    {"distinct at random", 3000,
     [](std::int32_t k, std::int32_t, std::mt19937& random) {
       // The node is the index, below 65536 here, so no two records are equal even when their
       // times meet.
       return Rec(Below(random, 1000000), static_cast<std::uint16_t>(k));
     }},
    {"a few distinct at random", 200,
     [](std::int32_t k, std::int32_t, std::mt19937& random) {
       return Rec(Below(random, 1000), static_cast<std::uint16_t>(k));
     }},
    {"few keys at random", 3000,
     [](std::int32_t, std::int32_t, std::mt19937& random) {
       return Rec(Below(random, 8), static_cast<std::uint16_t>(Below(random, 3)));
     }},
    {"start ties told apart by the address", 2000,
     [](std::int32_t k, std::int32_t, std::mt19937& random) {
       record::THistRec r = Rec(Below(random, 4), static_cast<std::uint16_t>(Below(random, 5)));
       // Zone and Point take values from 0x8000 up as well as small ones, so a comparison that
       // read them as signed would order them differently.
       r.Zone = static_cast<std::uint16_t>(k % 2 == 0 ? 0xFFFF : 1);
       r.Net = static_cast<std::uint16_t>(Below(random, 3));
       r.Point = static_cast<std::uint16_t>(Below(random, 2) == 0 ? 0 : 0x8000);
       return r;
     }},
    {"times above 2^31 as unsigned", 500,
     [](std::int32_t k, std::int32_t, std::mt19937& random) {
       return Rec(k % 2 == 0 ? 0x80000000U + Below(random, 50) : Below(random, 50), 1);
     }},
    {"one log given twice", 2000,
     [](std::int32_t k, std::int32_t n, std::mt19937&) {
       // With n = 2000, records 0 and 1000 both start at 0, records 1 and 1001 at 10: each key
       // comes exactly twice.
       return Rec(static_cast<std::uint32_t>(k % (n / 2)) * 10, 1);
     }},
    {"up by even seconds, then down by odd ones", 4000,
     [](std::int32_t k, std::int32_t n, std::mt19937&) {
       // With n = 4000 the starts run 0, 2 to 3998, then 3999, 3997 down to 1. The middle slot
       // holds 3998, nearly the largest, so the first partition cuts just two records off the
       // right end and leaves 3998 on the left.
       const std::int32_t half = n / 2;
       return Rec(static_cast<std::uint32_t>(k < half ? 2 * k : 2 * (n - k) - 1), 1);
     }},
    {"the same with a few shared keys", 4000,
     [](std::int32_t k, std::int32_t n, std::mt19937&) {
       const std::int32_t half = n / 2;
       const std::int32_t start = k < half ? 2 * k : 2 * (n - k) - 1;
       // Eight records, at 0, 500 and so on to 3500, start at 1000; record 500 would have done so
       // anyway.
       return Rec(static_cast<std::uint32_t>(k % 500 == 0 ? 1000 : start), 1);
     }},
    {"organ pipe with shared keys", 3000,
     [](std::int32_t k, std::int32_t n, std::mt19937&) {
       // Start 1 comes from records 3 to 5 and again from 2995 to 2997, so keys are shared both by
       // neighbours and across the two slopes.
       return Rec(static_cast<std::uint32_t>(k < n / 2 ? k / 3 : (n - k) / 3), 1);
     }},
    {"mostly distinct, some pairs", 3000,
     [](std::int32_t k, std::int32_t, std::mt19937& random) {
       return Rec(Below(random, 100) == 0 ? 5 : Below(random, 100000),
                  static_cast<std::uint16_t>(k % 7));
     }},
};

TEST(SortInLogOrder, GivesTheQuicksortsOrderEqualRecordsIncluded) {
  for (const Shape& shape : kShapes) {
    // Seeding afresh for each shape keeps its records independent of the shapes listed before it.
    std::mt19937 random(11);
    std::vector<record::THistRec> records;
    for (std::int32_t k = 0; k < shape.count; ++k) {
      records.push_back(shape.make(k, shape.count, random));
    }
    std::vector<void*> reference;
    // The pointers are taken in a second pass, when records has stopped growing; push_back may
    // move the records and leave earlier pointers dangling.
    for (record::THistRec& r : records) reference.push_back(&r);
    std::vector<void*> fast = reference;
    std::vector<void*> bounded = reference;

    ReferenceSort(reference.data(), 0, shape.count - 1);
    record::SortInLogOrder(fast.data(), shape.count);
    support::SortRange(bounded.data(), 0, shape.count - 1, record::CompareHistRec);

    for (std::size_t k = 0; k < reference.size(); ++k) {
      // These are pointers, so two equal records in swapped places count as a mismatch.
      ASSERT_EQ(fast[k], reference[k]) << shape.name << ", fast sort at " << k;
      ASSERT_EQ(bounded[k], reference[k]) << shape.name << ", SortRange at " << k;
    }
  }
}

// Stores large enough for the sort to share out, with and without shared
// keys: the same order as the collection's quicksort on any number of
// threads.
TEST(SortInLogOrder, GivesTheSameOrderOnEveryNumberOfThreads) {
  const Shape kLarge[] = {
      {"distinct at random", 400000,
       [](std::int32_t k, std::int32_t, std::mt19937& random) {
         return Rec(Below(random, 100000000), static_cast<std::uint16_t>(k));
       }},
      {"logs in order, the first part of one given again", 300000,
       [](std::int32_t k, std::int32_t, std::mt19937&) {
         return Rec(static_cast<std::uint32_t>(k < 30000 ? k * 3 : (k - 30000) * 3), 1);
       }},
      {"one in fifty shares its key", 300000,
       [](std::int32_t k, std::int32_t, std::mt19937& random) {
         // The shared starts lie below 1000 and the others from 1000 up, so the two groups never
         // meet.
         return Rec(Below(random, 50) == 0 ? Below(random, 1000) : 1000 + Below(random, 50000000),
                    static_cast<std::uint16_t>(k % 3));
       }},
      // The quicksort's steps peel off a few records each, over long
      // stretches: its scans go through a tree there.
      {"a log, then its first half again", 60000,
       [](std::int32_t k, std::int32_t, std::mt19937&) {
         return Rec(static_cast<std::uint32_t>(k < 40000 ? k * 3 : (k - 40000) * 3), 1);
       }},
      {"a log, then all of it again", 50000,
       [](std::int32_t k, std::int32_t, std::mt19937&) {
         return Rec(static_cast<std::uint32_t>(k % 25000) * 3, 1);
       }},
      {"a log, then its last third again, some records apart", 60000,
       [](std::int32_t k, std::int32_t, std::mt19937& random) {
         // Records 45000 to 59999 repeat places 30000 to 44999. Times are 3 apart, so the added
         // second puts a record between its neighbours and both runs stay in order.
         const std::int32_t at = k < 45000 ? k : k - 45000 + 30000;
         return Rec(static_cast<std::uint32_t>(at * 3 + (Below(random, 50) == 0 ? 1 : 0)), 1);
       }},
      {"few keys", 200000,
       [](std::int32_t, std::int32_t, std::mt19937& random) {
         return Rec(Below(random, 40), static_cast<std::uint16_t>(Below(random, 2)));
       }},
  };
  for (const Shape& shape : kLarge) {
    std::mt19937 random(5);
    std::vector<record::THistRec> records;
    for (std::int32_t k = 0; k < shape.count; ++k) {
      records.push_back(shape.make(k, shape.count, random));
    }
    std::vector<void*> reference;
    for (record::THistRec& r : records) reference.push_back(&r);
    // Kept before the reference is sorted, so that each thread count starts from the same unsorted
    // pointers.
    const std::vector<void*> stored = reference;
    support::SortRange(reference.data(), 0, shape.count - 1, record::CompareHistRec);
    for (const unsigned threads : {1U, 2U, 3U, 8U}) {
      std::vector<void*> fast = stored;
      record::SortInLogOrderOnThreads(fast.data(), shape.count, threads);
      ASSERT_EQ(fast, reference) << shape.name << ", " << threads << " threads";
    }
  }
}

// Far beyond what a recursion into the left part could take on a small
// stack: every partition of this shape peels off one record.
TEST(SortInLogOrder, SortsTheAdversaryOfTheQuicksortWithoutDeepRecursion) {
  constexpr std::int32_t kCount = 300000;
  std::vector<record::THistRec> records;
  for (std::int32_t k = 0; k < kCount; ++k) {
    // Even starts go up and odd ones come down, so each number from 0 to 299999 occurs once and
    // the sorted slot k must hold start k.
    const std::int32_t half = kCount / 2;
    records.push_back(Rec(static_cast<std::uint32_t>(k < half ? 2 * k : 2 * (kCount - k) - 1), 1));
  }
  std::vector<void*> items;
  for (record::THistRec& r : records) items.push_back(&r);
  record::SortInLogOrder(items.data(), kCount);
  for (std::int32_t k = 0; k < kCount; ++k) {
    ASSERT_EQ(static_cast<const record::THistRec*>(items[static_cast<std::size_t>(k)])->StartTime,
              k);
  }
}

}  // namespace
}  // namespace record
