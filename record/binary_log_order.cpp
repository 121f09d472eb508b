#include "record/binary_log_order.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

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

// ---- the fast sort, for entries whose keys are all different

constexpr unsigned kDigits = 12;  // bytes of the key, the lowest first

unsigned Digit(const Entry& e, unsigned d) noexcept {
  return d < 4 ? (e.low >> (8 * d)) & 0xFFU
               : static_cast<unsigned>(e.high >> (8 * (d - 4))) & 0xFFU;
}

// Least significant byte first, each pass stable; a byte that all entries
// have alike takes no pass. scratch holds at least n entries. A few entries
// are sorted by comparing them, cheaper than counting their bytes.
void RadixSort(Entry* a, std::size_t n, Entry* scratch) {
  if (n < 256) {
    std::sort(a, a + n, Before);
    return;
  }
  std::vector<std::array<std::uint32_t, 256>> counts(kDigits);
  for (std::size_t k = 0; k < n; ++k) {
    for (unsigned d = 0; d < kDigits; ++d) ++counts[d][Digit(a[k], d)];
  }
  Entry* from = a;
  Entry* to = scratch;
  for (unsigned d = 0; d < kDigits; ++d) {
    std::array<std::uint32_t, 256>& count = counts[d];
    if (count[Digit(from[0], d)] == n) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : count) {
      const std::uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (std::size_t k = 0; k < n; ++k) to[count[Digit(from[k], d)]++] = from[k];
    std::swap(from, to);
  }
  if (from != a) std::copy(from, from + n, a);
}

// ---- the quicksort, where keys are shared

std::int32_t SharedIn(const Entry* a, std::int32_t l, std::int32_t r) noexcept {
  std::int32_t n = 0;
  for (std::int32_t k = l; k <= r; ++k) n += (a[k].place & kShared) != 0 ? 1 : 0;
  return n;
}

// support::SortRange's steps over entries: Hoare partitioning around the
// entry in the middle slot, the parts sorted each on its own, the smaller
// one by recursion. shared counts the entries of l..r marked kShared; a part
// without any holds keys of their own only, and the quicksort would leave it
// in the one sorted order of its keys.
void QuickSort(Entry* a, std::int32_t l, std::int32_t r, std::int32_t shared, Entry* scratch) {
  for (;;) {
    if (shared == 0) {
      RadixSort(a + l, static_cast<std::size_t>(r - l + 1), scratch);
      return;
    }
    std::int32_t i = l;
    std::int32_t j = r;
    const Entry pivot = a[l + (r - l) / 2];
    do {
      while (Before(a[i], pivot)) ++i;
      while (Before(pivot, a[j])) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Between the parts stands at most one entry, in its final place.
    const std::int32_t between = j + 1 < i ? SharedIn(a, j + 1, i - 1) : 0;
    if (j - l < r - i) {
      const std::int32_t left = SharedIn(a, l, j);
      if (l < j) QuickSort(a, l, j, left, scratch);
      if (i >= r) return;
      shared -= left + between;
      l = i;
    } else {
      const std::int32_t right = SharedIn(a, i, r);
      if (i < r) QuickSort(a, i, r, right, scratch);
      if (l >= j) return;
      shared -= right + between;
      r = j;
    }
  }
}

std::vector<Entry> EntriesOf(void* const* items, std::size_t n) {
  std::vector<Entry> entries(n);
  for (std::size_t k = 0; k < n; ++k) {
    entries[k] = EntryOf(*static_cast<const THistRec*>(items[k]), static_cast<std::uint32_t>(k));
  }
  return entries;
}

}  // namespace

void SortInLogOrder(void** items, std::int32_t count) {
  if (count < 2) return;
  const auto n = static_cast<std::size_t>(count);
  std::vector<Entry> sorted = EntriesOf(items, n);
  std::vector<Entry> scratch(n);
  RadixSort(sorted.data(), n, scratch.data());

  // Neighbours in key order show the keys that records share.
  std::vector<Entry> stored;
  std::int32_t shared = 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (!SameKey(sorted[k - 1], sorted[k])) continue;
    if (stored.empty()) stored = EntriesOf(items, n);
    for (const Entry* e : {&sorted[k - 1], &sorted[k]}) {
      Entry& s = stored[e->place];
      if ((s.place & kShared) == 0) ++shared;
      s.place |= kShared;
    }
  }
  if (shared > 0) {
    QuickSort(stored.data(), 0, count - 1, shared, scratch.data());
    sorted.swap(stored);
  }
  scratch = {};

  const std::vector<void*> before(items, items + n);
  for (std::size_t k = 0; k < n; ++k) items[k] = before[sorted[k].place & kPlace];
}

}  // namespace record
