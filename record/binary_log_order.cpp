#include "record/binary_log_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "record/hist_rec.h"

namespace record {

namespace {

// A record's five keys packed so that comparing high, then low, as unsigned
// numbers is CompareHistRecs, with the record's place in the store.
struct Entry {
  std::uint64_t high;   // StartTime, Zone, Net
  std::uint32_t low;    // Node, Point
  std::uint32_t place;  // the item's index; kShared marks a key another record has too
};

constexpr std::uint32_t kShared = 0x80000000U;
constexpr std::uint32_t kPlace = kShared - 1;

Entry EntryOf(const THistRec& r, std::uint32_t place) noexcept {
  return {(std::uint64_t{static_cast<std::uint32_t>(r.StartTime)} << 32) |
              (std::uint64_t{r.Zone} << 16) | r.Net,
          (std::uint32_t{r.Node} << 16) | r.Point, place};
}

bool Before(const Entry& a, const Entry& b) noexcept {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
}

bool SameKey(const Entry& a, const Entry& b) noexcept {
  return a.high == b.high && a.low == b.low;
}

// ---- work on several threads

// Runs `first` on a thread of its own while `second` runs on this one, when
// `threads` allows another; on this thread alone, one after the other, when
// it does not or no thread can be started. An exception of either is
// raised here, the first one's first, after both have ended.
template <class First, class Second>
void BothAtOnce(unsigned threads, First&& first, Second&& second) {
  if (threads > 1) {
    std::exception_ptr failure;
    std::optional<platform::Thread> other;
    try {
      other.emplace([&] {
        try {
          first();
        } catch (...) {
          failure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: the work is done here all the same.
    }
    if (other) {
      std::exception_ptr own;
      try {
        second();
      } catch (...) {
        own = std::current_exception();
      }
      other->Join();
      if (failure) std::rethrow_exception(failure);
      if (own) std::rethrow_exception(own);
      return;
    }
  }
  first();
  second();
}

// Parts smaller than this are not worth a thread of their own.
constexpr std::size_t kParallelEntries = std::size_t{1} << 16;

// Runs work(from, to) over [from, to) cut into stretches of at least
// kParallelEntries, on up to `threads` threads at once.
template <class Work>
void ForEachStretch(std::size_t from, std::size_t to, unsigned threads, const Work& work) {
  if (threads < 2 || to - from < 2 * kParallelEntries) {
    work(from, to);
    return;
  }
  const std::size_t middle = from + (to - from) / 2;
  const unsigned half = threads / 2;
  BothAtOnce(
      threads, [&] { ForEachStretch(from, middle, half, work); },
      [&] { ForEachStretch(middle, to, threads - half, work); });
}

// ---- the fast sort, for entries whose keys are all different

constexpr unsigned kDigits = 12;  // bytes of the key, the lowest first

unsigned Digit(const Entry& e, unsigned d) noexcept {
  return d < 4 ? (e.low >> (8 * d)) & 0xFFU
               : static_cast<unsigned>(e.high >> (8 * (d - 4))) & 0xFFU;
}

// The entries in key order, in place: the most significant byte first, each
// byte's buckets sorted on by the next one (entries with equal keys end up
// side by side, in no particular order). A byte that all entries have alike
// takes no pass; a few entries are sorted by comparing them, cheaper than
// counting their bytes. Buckets go to other threads while `threads` allows.
void RadixSort(Entry* a, std::size_t n, unsigned threads, unsigned digit = kDigits - 1) {
  for (;;) {
    if (n < 256) {
      std::sort(a, a + n, Before);
      return;
    }
    std::array<std::size_t, 256> count{};
    for (std::size_t k = 0; k < n; ++k) ++count[Digit(a[k], digit)];
    if (count[Digit(a[0], digit)] == n) {
      if (digit == 0) return;
      --digit;
      continue;
    }
    // Each entry swapped straight into its bucket: next[b] is where bucket
    // b's next entry goes, end[b] where the bucket ends.
    std::array<std::size_t, 256> next{};
    std::array<std::size_t, 256> end{};
    std::size_t sum = 0;
    for (unsigned b = 0; b < 256; ++b) {
      next[b] = sum;
      sum += count[b];
      end[b] = sum;
    }
    for (unsigned b = 0; b < 256; ++b) {
      while (next[b] < end[b]) {
        Entry e = a[next[b]];
        unsigned to = Digit(e, digit);
        while (to != b) {
          std::swap(e, a[next[to]++]);
          to = Digit(e, digit);
        }
        a[next[b]++] = e;
      }
    }
    if (digit == 0) return;
    // The buckets, each on by the next byte: split between this thread and
    // another, half the entries each, while threads are left to share.
    std::size_t from = 0;
    if (threads > 1 && n >= 2 * kParallelEntries) {
      std::size_t half = 0;
      unsigned cut = 0;
      while (cut < 256 && 2 * (half + count[cut]) <= n) half += count[cut++];
      if (cut > 0 && half > 0 && half < n) {
        const unsigned mine = threads / 2;
        BothAtOnce(
            threads,
            [&] {
              std::size_t start = 0;
              for (unsigned b = 0; b < cut; start += count[b], ++b) {
                if (count[b] > 1) RadixSort(a + start, count[b], threads - mine, digit - 1);
              }
            },
            [&] {
              std::size_t start = half;
              for (unsigned b = cut; b < 256; start += count[b], ++b) {
                if (count[b] > 1) RadixSort(a + start, count[b], mine, digit - 1);
              }
            });
        return;
      }
    }
    for (unsigned b = 0; b < 256; from += count[b], ++b) {
      if (count[b] > 1) RadixSort(a + from, count[b], 1, digit - 1);
    }
    return;
  }
}

// ---- the quicksort, where keys are shared

std::int32_t SharedIn(const Entry* a, std::int32_t l, std::int32_t r) noexcept {
  std::int32_t n = 0;
  for (std::int32_t k = l; k <= r; ++k) n += (a[k].place & kShared) != 0 ? 1 : 0;
  return n;
}

// Where the quicksort degenerates (a log given again, or half of one, makes
// its middle entry one of the largest or smallest again and again), each
// step peels off a few entries but walks over the whole range to find them:
// the steps cost the square of the range. TScanTree finds the same entries
// in a few steps: the largest and smallest key of every block of kBlock
// entries, and of every run of blocks that a node of a tree covers, tell
// where the next entry is that a scan would stop at.
//
// It covers l..r, the range of the step where it was made, and is told of
// every entry the steps change. The steps after it work on a part of that
// range: an entry outside the part is neither read nor changed, so that a
// block on the part's edge may say more than its entries in the part hold,
// which costs a look into that block, never a wrong answer.
class TScanTree {
 public:
  static constexpr std::int32_t kBlock = 32;

  TScanTree(Entry* a, std::int32_t l, std::int32_t r)
      : a_(a), origin_(l), blocks_((r - l) / kBlock + 1) {
    while (leaves_ < blocks_) leaves_ *= 2;
    highest_.assign(2 * static_cast<std::size_t>(leaves_), Key{0, 0});
    lowest_.assign(2 * static_cast<std::size_t>(leaves_), Key{~std::uint64_t{0}, ~0U});
    for (std::int32_t b = 0; b < blocks_; ++b) SetBlock(b, l, r);
    for (std::int32_t node = leaves_ - 1; node >= 1; --node) (void)Join(node);
  }

  // The first k from i on, up to r, where a scan for an entry that is not
  // before `pivot` stops; one is there (the quicksort's scans stop within
  // their range).
  std::int32_t FirstNotBefore(std::int32_t i, const Entry& pivot, std::int32_t r) const {
    const Key key = KeyOf(pivot);
    std::int32_t b = BlockOf(i);
    for (;;) {
      const std::int32_t end = std::min(r, BlockEnd(b));
      for (std::int32_t k = std::max(i, BlockStart(b)); k <= end; ++k) {
        if (!Less(KeyOf(a_[k]), key)) return k;
      }
      b = NextBlock(b, [&](std::int32_t node) { return !Less(highest_[Index(node)], key); });
    }
  }

  // The last k from j down, not below l, where a scan for an entry that
  // `pivot` is not before stops.
  std::int32_t LastNotAfter(std::int32_t j, const Entry& pivot, std::int32_t l) const {
    const Key key = KeyOf(pivot);
    std::int32_t b = BlockOf(j);
    for (;;) {
      const std::int32_t start = std::max(l, BlockStart(b));
      for (std::int32_t k = std::min(j, BlockEnd(b)); k >= start; --k) {
        if (!Less(key, KeyOf(a_[k]))) return k;
      }
      b = PreviousBlock(b, [&](std::int32_t node) { return !Less(key, lowest_[Index(node)]); });
    }
  }

  // Entry k, within l..r, has changed: its block's keys, and those of the
  // nodes above it while they change.
  void Changed(std::int32_t k, std::int32_t l, std::int32_t r) {
    const std::int32_t b = BlockOf(k);
    SetBlock(b, l, r);
    for (std::int32_t node = (leaves_ + b) / 2; node >= 1 && Join(node); node /= 2) {
    }
  }

 private:
  struct Key {
    std::uint64_t high;
    std::uint32_t low;
  };
  static Key KeyOf(const Entry& e) noexcept { return {e.high, e.low}; }
  static bool Less(const Key& a, const Key& b) noexcept {
    return a.high < b.high || (a.high == b.high && a.low < b.low);
  }
  static std::size_t Index(std::int32_t node) noexcept { return static_cast<std::size_t>(node); }

  std::int32_t BlockOf(std::int32_t k) const noexcept { return (k - origin_) / kBlock; }
  std::int32_t BlockStart(std::int32_t b) const noexcept { return origin_ + b * kBlock; }
  std::int32_t BlockEnd(std::int32_t b) const noexcept { return BlockStart(b) + kBlock - 1; }

  static bool Same(const Key& a, const Key& b) noexcept {
    return a.high == b.high && a.low == b.low;
  }

  // The keys of block b's entries within l..r.
  void SetBlock(std::int32_t b, std::int32_t l, std::int32_t r) {
    Key high{0, 0};
    Key low{~std::uint64_t{0}, ~0U};
    const std::int32_t end = std::min(r, BlockEnd(b));
    for (std::int32_t k = std::max(l, BlockStart(b)); k <= end; ++k) {
      const Key key = KeyOf(a_[k]);
      if (Less(high, key)) high = key;
      if (Less(key, low)) low = key;
    }
    highest_[Index(leaves_ + b)] = high;
    lowest_[Index(leaves_ + b)] = low;
  }
  // Node's keys from its children's; false when they stay as they were.
  bool Join(std::int32_t node) {
    const Key& lh = highest_[Index(2 * node)];
    const Key& rh = highest_[Index(2 * node + 1)];
    const Key high = Less(lh, rh) ? rh : lh;
    const Key& ll = lowest_[Index(2 * node)];
    const Key& rl = lowest_[Index(2 * node + 1)];
    const Key low = Less(rl, ll) ? rl : ll;
    Key& oldHigh = highest_[Index(node)];
    Key& oldLow = lowest_[Index(node)];
    const bool same = Same(oldHigh, high) && Same(oldLow, low);
    oldHigh = high;
    oldLow = low;
    return !same;
  }

  // The first block after b whose node `holds`, the last one before b.
  template <class Holds>
  std::int32_t NextBlock(std::int32_t b, const Holds& holds) const {
    std::int32_t node = leaves_ + b;
    while ((node & 1) != 0 || !holds(node + 1)) node /= 2;
    for (++node; node < leaves_;) node = holds(2 * node) ? 2 * node : 2 * node + 1;
    return node - leaves_;
  }
  template <class Holds>
  std::int32_t PreviousBlock(std::int32_t b, const Holds& holds) const {
    std::int32_t node = leaves_ + b;
    while ((node & 1) == 0 || !holds(node - 1)) node /= 2;
    for (--node; node < leaves_;) node = holds(2 * node + 1) ? 2 * node + 1 : 2 * node;
    return node - leaves_;
  }

  Entry* a_;
  std::int32_t origin_;
  std::int32_t blocks_;
  std::int32_t leaves_ = 1;
  std::vector<Key> highest_;
  std::vector<Key> lowest_;
};

// A step is lopsided when its smaller part holds less than this share of the
// range (1/kLopsided), and a range this large or larger then scans with a
// tree; a step that is not ends it.
constexpr std::int32_t kLopsided = 64;
constexpr std::int32_t kTreeEntries = 1 << 14;

// support::SortRange's steps over entries: Hoare partitioning around the
// entry in the middle slot, the parts sorted each on its own, the smaller
// one by recursion. shared counts the entries of l..r marked kShared; a part
// without any holds keys of their own only, and the quicksort would leave it
// in the one sorted order of its keys. The parts of a step are apart, so a
// large one may be sorted on another thread while `threads` allows.
void QuickSort(Entry* a, std::int32_t l, std::int32_t r, std::int32_t shared, unsigned threads) {
  std::optional<TScanTree> tree;
  for (;;) {
    if (shared == 0) {
      RadixSort(a + l, static_cast<std::size_t>(r - l + 1), threads);
      return;
    }
    std::int32_t i = l;
    std::int32_t j = r;
    const Entry pivot = a[l + (r - l) / 2];
    if (tree) {
      // The same scans and swaps, the scans through the tree.
      do {
        i = tree->FirstNotBefore(i, pivot, r);
        j = tree->LastNotAfter(j, pivot, l);
        if (i <= j) {
          std::swap(a[i], a[j]);
          tree->Changed(i, l, r);
          tree->Changed(j, l, r);
          ++i;
          --j;
        }
      } while (i <= j);
    } else {
      do {
        while (Before(a[i], pivot)) ++i;
        while (Before(pivot, a[j])) --j;
        if (i <= j) {
          std::swap(a[i], a[j]);
          ++i;
          --j;
        }
      } while (i <= j);
    }
    // Between the parts stands at most one entry, in its final place.
    const std::int32_t between = j + 1 < i ? SharedIn(a, j + 1, i - 1) : 0;
    const bool leftSmaller = j - l < r - i;
    const std::int32_t small = leftSmaller ? SharedIn(a, l, j) : SharedIn(a, i, r);
    const std::int32_t large = shared - small - between;
    const auto sortLeft = [&, a, l, j](std::int32_t count, unsigned t) {
      if (l < j) QuickSort(a, l, j, count, t);
    };
    const auto sortRight = [&, a, i, r](std::int32_t count, unsigned t) {
      if (i < r) QuickSort(a, i, r, count, t);
    };
    const std::int32_t smallSize = leftSmaller ? j - l + 1 : r - i + 1;
    if (threads > 1 && static_cast<std::size_t>(smallSize) >= kParallelEntries) {
      const unsigned mine = threads / 2;
      const std::int32_t leftShared = leftSmaller ? small : large;
      const std::int32_t rightShared = leftSmaller ? large : small;
      BothAtOnce(
          threads, [&] { sortLeft(leftShared, threads - mine); },
          [&] { sortRight(rightShared, mine); });
      return;
    }
    const std::int32_t largeSize = leftSmaller ? r - i + 1 : j - l + 1;
    // The large part goes on in this loop: through the tree while the steps
    // are lopsided, with plain scans once one is not.
    if (smallSize >= (r - l + 1) / kLopsided) {
      tree.reset();
    } else if (!tree && largeSize >= kTreeEntries) {
      if (leftSmaller) {
        tree.emplace(a, i, r);
      } else {
        tree.emplace(a, l, j);
      }
    }
    if (leftSmaller) {
      sortLeft(small, 1);
      if (i >= r) return;
      shared = large;
      l = i;
    } else {
      sortRight(small, 1);
      if (l >= j) return;
      shared = large;
      r = j;
    }
  }
}

// The entries of items[from, to), each at its item's place, kShared where
// `shared` has the place's bit.
void EntriesOf(void* const* items, Entry* entries, const std::vector<std::uint64_t>* shared,
               std::size_t from, std::size_t to) noexcept {
  for (std::size_t k = from; k < to; ++k) {
    entries[k] = EntryOf(*static_cast<const THistRec*>(items[k]), static_cast<std::uint32_t>(k));
    if (shared != nullptr && ((*shared)[k / 64] >> (k % 64) & 1U) != 0) entries[k].place |= kShared;
  }
}

// items[k] becomes the item at entries[k]'s place, for every k: each entry
// takes its item in, in place of its keys, which are no longer needed, and
// the items are then taken back out in the entries' order. Both passes are
// apart for every k, so threads share them.
void ItemsInEntryOrder(void** items, Entry* entries, std::size_t n, unsigned threads) {
  ForEachStretch(0, n, threads, [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      entries[k].high = reinterpret_cast<std::uintptr_t>(items[entries[k].place & kPlace]);
    }
  });
  ForEachStretch(0, n, threads, [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      items[k] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(entries[k].high));
    }
  });
}

}  // namespace

void SortInLogOrderOnThreads(void** items, std::int32_t count, unsigned threads) {
  if (count < 2) return;
  const auto n = static_cast<std::size_t>(count);
  if (threads == 0) threads = 1;
  // One entry of 16 bytes a record is all the sort keeps, and a bit a
  // record where keys are shared. The entries are not cleared first: the
  // threads write every one, each thread its own stretch.
  const std::unique_ptr<Entry[]> entries = std::make_unique_for_overwrite<Entry[]>(n);
  ForEachStretch(0, n, threads, [&](std::size_t from, std::size_t to) {
    EntriesOf(items, entries.get(), nullptr, from, to);
  });
  RadixSort(entries.get(), n, threads);

  // Neighbours in key order show the keys that records share.
  std::int32_t shared = 0;
  std::vector<std::uint64_t> sharedAt;
  for (std::size_t k = 1; k < n; ++k) {
    if (!SameKey(entries[k - 1], entries[k])) continue;
    if (sharedAt.empty()) sharedAt.assign((n + 63) / 64, 0);
    for (const Entry* e : {&entries[k - 1], &entries[k]}) {
      const std::uint32_t place = e->place & kPlace;
      std::uint64_t& word = sharedAt[place / 64];
      if ((word >> (place % 64) & 1U) == 0) ++shared;
      word |= std::uint64_t{1} << (place % 64);
    }
  }
  if (shared > 0) {
    // The quicksort's order depends on where each record stood: the entries
    // are made again in the store's order, with the marks.
    ForEachStretch(0, n, threads, [&](std::size_t from, std::size_t to) {
      EntriesOf(items, entries.get(), &sharedAt, from, to);
    });
    std::vector<std::uint64_t>().swap(sharedAt);
    QuickSort(entries.get(), 0, count - 1, shared, threads);
  }
  ItemsInEntryOrder(items, entries.get(), n, threads);
}

void SortInLogOrder(void** items, std::int32_t count) {
  SortInLogOrderOnThreads(items, count, 1);
}

}  // namespace record
