/*
 * Pins the behaviour of TColl and TSortedColl: how the array grows, who releases the items, what
 * stops the program, and the exact slot in which each item ends up. Probe counts releases,
 * BorrowColl and KeyedColl hold items that belong to the test, and Tagged items carry a tag that
 * tells equal keys apart. Sorting tests turn short texts such as "b1 a1" into items, sort pointers
 * to them and turn the result back into text. Items that a collection releases are made with new;
 * the others must outlive their collection.
 */
#include "support/coll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/errors.h"
#include "support/string_coll.h"

namespace {

using support::TAdvCpObject;
using support::TColl;
using support::TSortedColl;

// An item that counts its releases in a slot of the test's own, so a test
// can tell that every item was released exactly once. Clones share the slot.
class Probe : public TAdvCpObject {
 public:
  Probe(char key, int* releases) : key_(key), releases_(releases) {}
  ~Probe() override { ++*releases_; }
  Probe* Clone() const override { return new Probe(key_, releases_); }
  char Key() const { return key_; }

 private:
  char key_;
  // Not owned. The slot must outlive each probe and clone that shares it, because the destructor
  // writes through it.
  int* releases_;
};

char KeyOf(void* item) {
  // The pointer goes back to TAdvObject first, the type the clone tests store their items as, and
  // only then down to Probe. A null item must not come here, as the key is read from it.
  return static_cast<Probe*>(static_cast<support::TAdvObject*>(item))->Key();
}

// Holds pointers it does not own.
class BorrowColl : public TColl {
 public:
  // Clear has to run here, while the object is still a BorrowColl. In the base destructor a
  // virtual call no longer reaches this class, so the empty FreeItem would be passed over and the
  // test's items released.
  ~BorrowColl() override { Clear(); }
  void FreeItem(void* /*item*/) override {}
};

// ---- Construction, growth and insertion -------------------------------------

TEST(CollTest, NewCollectionIsEmptyWith32SlotsGrowingBy64) {
  TColl c;
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Capacity(), 32);
  EXPECT_EQ(c.GrowBy(), 64);
}

// Append grows the array as InsertAt at the end does, and puts the items in
// the same slots.
TEST(CollTest, CapacityGrowsBy64ThenByAQuarterPast32736) {
  // The capacity rises by 64 from 32 up to 32736, which is 32 + 511 * 64. From there a quarter is
  // added, rounded down: 32736 + 8184 = 40920, then 40920 + 10230 = 51150, and on through 63937,
  // 79921 and 99901 to 124876.
  const struct {
    int32_t insertions;
    int32_t capacity;
  } kCases[] = {{32, 32},       {33, 96},       {96, 96},       {97, 160},
                {32736, 32736}, {32737, 40920}, {40921, 51150}, {100000, 124876}};
  // Only the addresses of these numbers matter; the vector has its full size from the start, so
  // they stay put.
  std::vector<int> values(100000);
  for (const bool append : {false, true}) {
    BorrowColl c;
    int32_t inserted = 0;
    // The insertions are running totals on one collection, so the rows have to stay in rising
    // order.
    for (const auto& k : kCases) {
      while (inserted < k.insertions) {
        void* const item = &values[static_cast<std::size_t>(inserted)];
        if (append) {
          c.Append(item);
        } else {
          c.InsertAt(c.Count(), item);
        }
        ++inserted;
      }
      EXPECT_EQ(c.Capacity(), k.capacity)
          << "after " << k.insertions << (append ? " appends" : " insertions");
    }
    ASSERT_EQ(c.Count(), 100000);
    for (int32_t i = 0; i < c.Count(); ++i) {
      ASSERT_EQ(c.ItemAt(i), &values[static_cast<std::size_t>(i)]) << "slot " << i;
    }
  }
}

TEST(CollTest, InsertAtMovesLaterItemsUp) {
  int v[6] = {};
  BorrowColl c;
  c.InsertAt(0, &v[0]);
  c.InsertAt(1, &v[1]);
  c.InsertAt(2, &v[2]);
  c.InsertAt(0, &v[3]);
  c.InsertAt(2, &v[4]);
  c.InsertAt(c.Count(), &v[5]);
  // The first three calls give v0 v1 v2. Inserting v3 at 0 gives v3 v0 v1 v2, v4 at 2 gives v3 v0
  // v4 v1 v2, and v5 goes to the end.
  const std::vector<void*> expected = {&v[3], &v[0], &v[4], &v[1], &v[2], &v[5]};
  ASSERT_EQ(c.Count(), 6);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(c.ItemAt(i), expected[static_cast<std::size_t>(i)]);
}

TEST(CollTest, SetCapacityResizesExactlyAndKeepsItems) {
  int v[3] = {};
  BorrowColl c;
  for (int& x : v) c.Add(&x);

  // A capacity equal to the count is the smallest one allowed; one less stops the program, as the
  // bounds cases show.
  c.SetCapacity(3);
  EXPECT_EQ(c.Capacity(), 3);
  // Above the 32768 slots the collection once stopped at.
  c.SetCapacity(40000);
  EXPECT_EQ(c.Capacity(), 40000);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(c.ItemAt(i), &v[i]);

  BorrowColl empty;
  empty.SetCapacity(0);
  EXPECT_EQ(empty.Capacity(), 0);
  EXPECT_EQ(empty.Items(), nullptr);
  // Growth starts from the present capacity, so an array set to 0 goes to 64 and not to 96.
  empty.Add(&v[0]);
  EXPECT_EQ(empty.Capacity(), 64);
}

TEST(CollTest, ClearAndDestructionReleaseEachItemOnce) {
  int releases[3] = {};
  {
    TColl c;
    for (int i = 0; i < 3; ++i) c.Add(new Probe('a', &releases[i]));
    // A null item takes a slot like any other, and Clear has to get past it without releasing
    // anything.
    c.Add(nullptr);
    const int32_t capacity = c.Capacity();
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Capacity(), capacity);
    for (int r : releases) EXPECT_EQ(r, 1);

    c.Add(new Probe('b', &releases[0]));
    c.Add(new Probe('c', &releases[1]));
  }
  // Slots 0 and 1 were released once by Clear and once more by the destructor; slot 2 had no
  // second probe.
  EXPECT_EQ(releases[0], 2);
  EXPECT_EQ(releases[1], 2);
  EXPECT_EQ(releases[2], 1);
}

// Forget drops the items as they are, releasing none: they are their
// owner's, here the test's.
TEST(CollTest, ForgetReleasesNoItemAndKeepsTheArray) {
  int releases[2] = {};
  // These probes live on the stack, so a collection that released them would delete memory that
  // never came from new.
  Probe a('a', &releases[0]);
  Probe b('b', &releases[1]);
  {
    TColl c;
    c.Add(&a);
    c.Add(&b);
    const int32_t capacity = c.Capacity();
    c.Forget();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Capacity(), capacity);
    c.Add(&a);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.ItemAt(0), &a);
    // Needed before the scope ends: the destructor releases what the collection still holds, which
    // would be a.
    c.Forget();
  }
  // Read while a and b are still alive; their own destructors add to the counts later.
  EXPECT_EQ(releases[0], 0);
  EXPECT_EQ(releases[1], 0);
}

TEST(CollTest, IndexOfComparesPointersNotContents) {
  int a = 1;
  int same = 1;
  int b = 2;
  BorrowColl c;
  c.Add(&a);
  c.Add(&b);
  c.Add(&a);
  EXPECT_EQ(c.IndexOf(&a), 0);
  EXPECT_EQ(c.IndexOf(&b), 1);
  EXPECT_EQ(c.IndexOf(&same), -1);
}

TEST(CollTest, ForEachVisitsOnlyTheItemsPresentWhenItStarts) {
  int v[2] = {};
  int extra = 0;
  BorrowColl c;
  c.Add(&v[0]);
  c.Add(&v[1]);
  std::vector<void*> seen;
  // Each visit adds an item, so a loop that read the count anew would never end. Two visits to two
  // items leave four in the collection.
  c.ForEach([&](void* item) {
    seen.push_back(item);
    c.Add(&extra);
  });
  EXPECT_EQ(seen, (std::vector<void*>{&v[0], &v[1]}));
  EXPECT_EQ(c.Count(), 4);
}

// ---- Bounds stops ----------------------------------------------------------

// The text of a stop goes to standard output, which death tests do not
// match, so the child sends it to a file the parent reads afterwards. The
// name is fixed per case because with the re-executing death-test style the
// child is a fresh process that must arrive at the same file.
std::string StopOutput(const std::string& name, const std::function<void()>& stop) {
  const std::string file = ::testing::TempDir() + "support_stop_" + name + ".out";
  // A file left by an earlier run must not pass for this one's output.
  std::remove(file.c_str());
  EXPECT_EXIT(
      {
        if (std::freopen(file.c_str(), "wb", stdout) == nullptr) std::abort();
        stop();
      },
      ::testing::ExitedWithCode(1), "");
  std::string text;
  {
    // The inner scope closes the file before it is removed, as Windows does not delete a file that
    // is open in the usual way.
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(file.c_str());
  return text;
}

TEST(CollBoundsDeathTest, StopsWithOneLineAndExitCode1) {
  static int v[3] = {};
  // Gives each case a fresh collection of three items, so that the count in the expected line is
  // 3.
  const auto three = [](const std::function<void(TColl&)>& use) {
    BorrowColl c;
    for (int& x : v) c.Add(&x);
    use(c);
  };
  const struct {
    const char* name;
    std::function<void()> stop;
    const char* line;
  } kCases[] = {
      {"item_below", [&] { three([](TColl& c) { (void)c.ItemAt(-1); }); },
       "Internal error: item index -1 out of bounds (count 3)\r\n"},
      {"item_at_count", [&] { three([](TColl& c) { (void)c.ItemAt(3); }); },
       "Internal error: item index 3 out of bounds (count 3)\r\n"},
      {"insert_below", [&] { three([](TColl& c) { c.InsertAt(-1, nullptr); }); },
       "Internal error: insert index -1 out of bounds (count 3)\r\n"},
      {"insert_past_count", [&] { three([](TColl& c) { c.InsertAt(4, nullptr); }); },
       "Internal error: insert index 4 out of bounds (count 3)\r\n"},
      {"capacity_below_count", [&] { three([](TColl& c) { c.SetCapacity(2); }); },
       "Internal error: capacity 2 below count 3\r\n"},
      {"capacity_negative", [] { TColl().SetCapacity(-1); },
       "Internal error: capacity -1 below count 0\r\n"},
      {"string_index",
       [] {
         // One string makes index 1 the first one out of bounds; the string collection stops with
         // the same line as TColl.
         support::TStringColl s;
         support::AddStr(s, "x");
         (void)support::GetStr(s, 1);
       },
       "Internal error: item index 1 out of bounds (count 1)\r\n"},
  };
  for (const auto& k : kCases) {
    EXPECT_EQ(StopOutput(k.name, k.stop), k.line) << k.name;
  }
}

// ---- Sorting ---------------------------------------------------------------

// Items written as key letter and tag digit, "b1 a1 b2": the tags show where
// items with equal keys end up.
struct Tagged {
  char key;
  char tag;
};

int32_t CompareKeys(void* a, void* b) {
  // Tags take no part, so items with the same letter are equal to the sort. The difference of two
  // chars fits an int and can't overflow.
  return static_cast<Tagged*>(a)->key - static_cast<Tagged*>(b)->key;
}

std::vector<Tagged> Parse(std::string_view text) {
  std::vector<Tagged> items;
  // An item takes three places, letter, digit and space, so the step is 3. The test on i + 1 ends
  // the loop after the last pair and gives no items for an empty text.
  for (std::size_t i = 0; i + 1 < text.size(); i += 3) items.push_back({text[i], text[i + 1]});
  return items;
}

std::string Render(const std::vector<void*>& slots) {
  std::string text;
  for (void* s : slots) {
    if (!text.empty()) text += ' ';
    text += static_cast<Tagged*>(s)->key;
    text += static_cast<Tagged*>(s)->tag;
  }
  return text;
}

std::vector<void*> SlotsOf(std::vector<Tagged>& items) {
  std::vector<void*> slots;
  // The slots point into items, which must neither grow nor go away while they are in use.
  for (Tagged& t : items) slots.push_back(&t);
  return slots;
}

std::string Sorted(std::string_view text) {
  std::vector<Tagged> items = Parse(text);
  std::vector<void*> slots = SlotsOf(items);
  // SortRange takes the last index, not the count, hence the - 1.
  support::SortRange(slots.data(), 0, static_cast<int32_t>(slots.size()) - 1, CompareKeys);
  return Render(slots);
}

TEST(SortRangeTest, LeavesEqualItemsInTheOrderOfItsSteps) {
  // The scans stop at equal items and swap them. For "a1 a2 a3" the ends change places and a2 is
  // swapped with itself, which gives "a3 a2 a1". A stable sort would fail these rows.
  const struct {
    const char* input;
    const char* sorted;
  } kCases[] = {
      {"a1", "a1"},
      {"a1 a2", "a2 a1"},
      {"a1 a2 a3", "a3 a2 a1"},
      {"a1 a2 a3 a4", "a3 a4 a1 a2"},
      {"a1 a2 a3 a4 a5", "a4 a5 a3 a1 a2"},
      {"b1 a1 b2 a2", "a2 a1 b1 b2"},
      {"c1 a1 b1 a2 c2", "a1 a2 b1 c2 c1"},
      {"b1 a1 b2 a2 b3 a3", "a2 a1 a3 b3 b1 b2"},
  };
  for (const auto& k : kCases) EXPECT_EQ(Sorted(k.input), k.sorted) << k.input;
}

TEST(SortRangeTest, ComparesEachItemWithThePivotTakenOnce) {
  std::vector<Tagged> items = Parse("a1 a2 c1 a3 a4");
  std::vector<void*> slots = SlotsOf(items);
  std::vector<std::string> calls;
  support::SortRange(slots.data(), 0, 4, [&](void* a, void* b) {
    calls.push_back(Render({a, b}));
    return CompareKeys(a, b);
  });
  // The first partition: c1 leaves the middle slot with the first swap and
  // is still the pivot afterwards, always as the second argument.
  ASSERT_GE(calls.size(), 7u);
  EXPECT_EQ(
      std::vector<std::string>(calls.begin(), calls.begin() + 7),
      (std::vector<std::string>{"a1 c1", "a2 c1", "c1 c1", "a4 c1", "a3 c1", "c1 c1", "a3 c1"}));
  // After the first partition the left part is a1 a2 a4 a3. Its pivot a2 equals all of them, so
  // both pairs are swapped to a3 a4 a2 a1, and each half is then swapped once more.
  EXPECT_EQ(Render(slots), "a4 a3 a1 a2 c1");
}

TEST(SortRangeTest, SortByComparesALoneItemWithItselfTwiceAndNothingInAnEmptyOne) {
  std::vector<Tagged> one = Parse("a1");
  std::vector<void*> single = SlotsOf(one);
  int compares = 0;
  BorrowColl c;
  c.Add(single[0]);
  c.SortBy([&](void* a, void* b) {
    ++compares;
    return CompareKeys(a, b);
  });
  // One compare comes from the scan from the left and one from the right; both stop at once on the
  // item itself.
  EXPECT_EQ(compares, 2);
  EXPECT_EQ(c.ItemAt(0), single[0]);

  BorrowColl empty;
  empty.SortBy([&](void*, void*) {
    ++compares;
    return 0;
  });
  // Still 2: an empty collection must not enter the partition steps, which would read a pivot from
  // a slot that isn't there.
  EXPECT_EQ(compares, 2);
}

TEST(SortRangeTest, SortsAnyArrayAlikeThroughEveryEntry) {
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The arithmetic wraps at 32 bits, and the result is taken from the upper half because the low
    // bits of such a generator repeat after short periods.
    return (seed >> 16) & 0x7fffu;
  };
  for (int round = 0; round < 200; ++round) {
    const std::size_t n = next() % 40;
    std::vector<Tagged> items(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Four letters over up to 39 items give many ties. The tag is the item's index, so each item
      // can be recognised after the sort.
      items[i] = {static_cast<char>('a' + next() % 4), static_cast<char>(i)};
    }
    std::vector<void*> slots = SlotsOf(items);
    BorrowColl byPointer;
    BorrowColl byLambda;
    for (void* s : slots) {
      byPointer.Add(s);
      byLambda.Add(s);
    }
    byPointer.SortBy(CompareKeys);
    byLambda.SortBy([](void* a, void* b) { return CompareKeys(a, b); });

    std::vector<int> seen(n);
    for (int32_t i = 0; i < byPointer.Count(); ++i) {
      // Compares pointers, so the two ways of passing a comparison must agree on the order of
      // equal items as well.
      ASSERT_EQ(byPointer.ItemAt(i), byLambda.ItemAt(i));
      auto* t = static_cast<Tagged*>(byPointer.ItemAt(i));
      ++seen[static_cast<std::size_t>(t->tag)];
      if (i > 0) {
        ASSERT_LE(CompareKeys(byPointer.ItemAt(i - 1), t), 0);
      }
    }
    // Order alone would not show a lost or doubled item; each tag must turn up exactly once.
    for (int s : seen) ASSERT_EQ(s, 1);
  }
}

// ---- Sorted collections ----------------------------------------------------

// Keyed by the Tagged items' letters; counts what it would release.
class KeyedColl : public TSortedColl {
 public:
  explicit KeyedColl(bool duplicates, std::vector<Tagged>& items) {
    SetDuplicates(duplicates);
    // Puts the items at the end as they come, without a search by key, so the caller must list
    // them in key order.
    for (Tagged& t : items) InsertAt(Count(), &t);
  }
  // Clears here for the same reason as BorrowColl: FreeItem must still be the override that only
  // counts.
  ~KeyedColl() override { Clear(); }
  void FreeItem(void* /*item*/) override { ++frees; }
  int32_t Compare(void* key1, void* key2) const override { return CompareKeys(key1, key2); }

  int frees = 0;
};

TEST(SortedCollTest, FindKeyGivesPositionOrInsertionPlace) {
  const struct {
    const char* items;
    char key;
    bool duplicates;
    bool found;
    int32_t index;
  } kCases[] = {
      {"", 'a', false, false, 0},
      {"", 'a', true, false, 0},
      {"a1 b1 b2 b3 d1", '0', false, false, 0},
      {"a1 b1 b2 b3 d1", 'a', false, true, 0},
      {"a1 b1 b2 b3 d1", 'b', false, true, 2},
      {"a1 b1 b2 b3 d1", 'b', true, true, 1},
      {"a1 b1 b2 b3 d1", 'c', false, false, 4},
      {"a1 b1 b2 b3 d1", 'c', true, false, 4},
      {"a1 b1 b2 b3 d1", 'd', true, true, 4},
      {"a1 b1 b2 b3 d1", 'e', false, false, 5},
      {"b1 b2 b3 b4 d1", 'b', false, true, 2},
      {"b1 b2 b3 b4 d1", 'b', true, true, 0},
  };
  for (const auto& k : kCases) {
    std::vector<Tagged> items = Parse(k.items);
    KeyedColl c(k.duplicates, items);
    Tagged key{k.key, '?'};
    // No search can give -7, so the check below also proves that the index is written when the key
    // is absent.
    int32_t index = -7;
    EXPECT_EQ(c.FindKey(&key, index), k.found) << k.items << " / " << k.key;
    EXPECT_EQ(index, k.index) << k.items << " / " << k.key << " dup " << k.duplicates;
  }
}

TEST(SortedCollTest, AddKeepsKeyOrderAndHonoursDuplicates) {
  std::vector<Tagged> none;
  std::vector<Tagged> added = Parse("c1 a1 b1 b2");

  KeyedColl unique(false, none);
  for (Tagged& t : added) unique.Add(&t);
  std::vector<void*> slots(unique.Items(), unique.Items() + unique.Count());
  // b2 found b1 present: it is neither stored nor released.
  EXPECT_EQ(Render(slots), "a1 b1 c1");
  EXPECT_EQ(unique.frees, 0);

  KeyedColl dup(true, none);
  for (Tagged& t : added) dup.Add(&t);
  Tagged b3{'b', '3'};
  dup.Add(&b3);
  slots.assign(dup.Items(), dup.Items() + dup.Count());
  // With duplicates allowed a new item goes in front of those with its key, so b1, b2 and b3 end
  // up in reverse order of arrival.
  EXPECT_EQ(Render(slots), "a1 b3 b2 b1 c1");
}

TEST(SortedCollTest, IndexOfSearchesByKey) {
  std::vector<Tagged> items = Parse("a1 b1 b2 b3 d1");
  Tagged otherB{'b', '9'};
  Tagged absent{'c', '1'};

  KeyedColl unique(false, items);
  // Any item with the key answers for all of them.
  EXPECT_EQ(unique.IndexOf(&items[1]), 2);
  EXPECT_EQ(unique.IndexOf(&otherB), 2);
  EXPECT_EQ(unique.IndexOf(&absent), -1);

  // With duplicates the key is not enough and the pointer decides: the third b is found at 3,
  // while otherB has the right key but is not stored.
  KeyedColl dup(true, items);
  EXPECT_EQ(dup.IndexOf(&items[1]), 1);
  EXPECT_EQ(dup.IndexOf(&items[3]), 3);
  EXPECT_EQ(dup.IndexOf(&items[4]), 4);
  EXPECT_EQ(dup.IndexOf(&otherB), -1);
  EXPECT_EQ(dup.IndexOf(&absent), -1);
}

TEST(SortedCollTest, CompareIsAbstract) {
  // The class can be created, but comparing needs an override; without one the call throws.
  TSortedColl c;
  int a = 0;
  EXPECT_THROW(c.Compare(&a, &a), platform::EAbstractError);
}

// ---- Copies ----------------------------------------------------------------

class NotCopyable : public TAdvCpObject {};

TEST(CollCloneTest, CloneIsAPlainTCollOfNewEqualItems) {
  int releases[3] = {};
  auto source = std::make_unique<TSortedColl>();
  // InsertAt needs no comparison, so a plain TSortedColl can be filled this way although its
  // Compare throws.
  source->InsertAt(0, static_cast<support::TAdvObject*>(new Probe('x', &releases[0])));
  source->InsertAt(1, nullptr);
  source->InsertAt(2, static_cast<support::TAdvObject*>(new Probe('y', &releases[1])));

  std::unique_ptr<TColl> copy(source->Clone());
  // The copy's own type; taken through a reference, since the smart
  // pointer's * inside typeid is a call that clang warns of.
  const auto& copied = *copy;
  EXPECT_EQ(typeid(copied), typeid(TColl));
  ASSERT_EQ(copy->Count(), 3);
  EXPECT_NE(copy->ItemAt(0), source->ItemAt(0));
  EXPECT_EQ(KeyOf(copy->ItemAt(0)), 'x');
  EXPECT_EQ(copy->ItemAt(1), nullptr);
  EXPECT_EQ(KeyOf(copy->ItemAt(2)), 'y');

  // The copy goes first, so the single release seen is the clone's. The clone counts in the same
  // slot as the original, which brings it to 2 when the source goes.
  copy.reset();
  EXPECT_EQ(releases[0], 1);
  source.reset();
  EXPECT_EQ(releases[0], 2);
  EXPECT_EQ(releases[1], 2);
}

TEST(CollCloneTest, CopyItemsToReplacesTargetItemsInSourceOrder) {
  int releases[4] = {};
  TColl source;
  source.Add(static_cast<support::TAdvObject*>(new Probe('c', &releases[0])));
  source.Add(static_cast<support::TAdvObject*>(new Probe('a', &releases[1])));
  source.Add(static_cast<support::TAdvObject*>(new Probe('b', &releases[2])));
  TSortedColl target;
  target.InsertAt(0, static_cast<support::TAdvObject*>(new Probe('z', &releases[3])));

  // The clones land as c, a, b, not in key order. That also shows that the copy makes no use of
  // the target's Compare, which would throw here.
  source.CopyItemsTo(target);
  EXPECT_EQ(releases[3], 1);
  ASSERT_EQ(target.Count(), 3);
  EXPECT_EQ(KeyOf(target.ItemAt(0)), 'c');
  EXPECT_EQ(KeyOf(target.ItemAt(1)), 'a');
  EXPECT_EQ(KeyOf(target.ItemAt(2)), 'b');
}

TEST(CollCloneTest, ObjectsWithoutCloneAreAbstract) {
  NotCopyable plain;
  EXPECT_THROW((void)plain.Clone(), platform::EAbstractError);

  int releases = 0;
  TColl source;
  source.Add(static_cast<support::TAdvObject*>(new Probe('a', &releases)));
  source.Add(static_cast<support::TAdvObject*>(new NotCopyable));
  // The half-made copy is released on the way out.
  EXPECT_THROW((void)source.Clone(), platform::EAbstractError);
  // The one release is that of the probe's clone, made before the second item threw; source still
  // holds its own probe at this point.
  EXPECT_EQ(releases, 1);
}

}  // namespace
