// Growable arrays of owned, untyped item pointers, plain and key-ordered.
//
// A collection owns what its items point to and decides through overridable
// operations how to copy (CopyItem), release (FreeItem), key (ItemKey) and
// compare (Compare) them. Items are moved as pointers only, never touched.
//
// C++ calls the base class's virtuals while a base destructor runs, so
// ~TColl can only release items through TColl::FreeItem. A class that
// overrides FreeItem must therefore call Clear() in its own destructor.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "support/adv_object.h"

namespace support {

// Ends the program when a collection is asked for an index or a capacity out
// of its bounds: such a request is a fault of the caller, and carrying on
// would corrupt the results. Writes "Internal error: " and the text as one
// line to standard output and exits with code 1.
[[noreturn]] void CollBoundsStop(std::string_view what);

// The order of two items: negative when a sorts before b, 0 when they are
// equal, positive when a sorts after b.
using TCompareFunc = int32_t (*)(void* a, void* b);

// Quicksorts the slots l to r (l <= r) of the array a in place.
//
// The order in which equal items end up is part of the binary log's format,
// so these steps must not be "improved": Hoare partitioning around the item
// that is in the middle slot when the range is entered (taken once, it stays
// the pivot while items move), compare always called as (item, pivot),
// the parts l..j and i..r that each partition leaves sorted each on its own
// when it holds two items or more. compare must be a consistent order; the
// scans then need no bounds tests.
//
// The two parts are disjoint, so the order in which they are sorted changes
// nothing: the sort recurses into the smaller one and loops over the larger,
// which keeps the recursion within log2 of the count deep whatever the input.
template <class Cmp>
void SortRange(void** a, int32_t l, int32_t r, Cmp&& compare) {
  if (l > r) return;
  for (;;) {
    int32_t i = l;
    int32_t j = r;
    // l + (r - l) / 2 is (l + r) div 2 for indexes, without the overflow.
    void* const pivot = a[l + (r - l) / 2];
    do {
      while (compare(a[i], pivot) < 0) ++i;
      while (compare(a[j], pivot) > 0) --j;
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - l < r - i) {
      if (l < j) SortRange(a, l, j, compare);
      if (i >= r) return;
      l = i;
    } else {
      if (i < r) SortRange(a, i, r, compare);
      if (l >= j) return;
      r = j;
    }
  }
}

// The same sort for a plain compare function.
void SortRange(void** a, int32_t l, int32_t r, TCompareFunc compare);

// A collection of items. The items of a plain TColl are TAdvObject pointers
// (converted to void*), so that FreeItem can destroy them and CopyItem clone
// them; a derived collection that holds anything else overrides both.
class TColl : public TAdvCpObject {
 public:
  static constexpr int32_t kInitialCapacity = 32;
  static constexpr int32_t kDefaultGrowBy = 64;
  // Up to this capacity the array grows by GrowBy slots at a time, so small
  // collections stay tight; beyond it by a quarter of its size, so that very
  // large ones fill in linear time.
  static constexpr int32_t kLinearGrowthLimit = 32736;

  TColl();
  ~TColl() override;
  TColl(const TColl&) = delete;
  TColl& operator=(const TColl&) = delete;

  int32_t Count() const noexcept { return count_; }
  int32_t Capacity() const noexcept { return capacity_; }
  int32_t GrowBy() const noexcept { return grow_by_; }
  void* const* Items() const noexcept { return items_; }

  // Stops the program unless 0 <= index < Count().
  void* ItemAt(int32_t index) const;
  // Puts the item at index, moving the later items up; stops the program
  // unless 0 <= index <= Count(). When the array cannot grow, raises
  // platform::EOutOfMemory and the item stays the caller's.
  void InsertAt(int32_t index, void* item);
  // Puts the item after the last, as InsertAt(Count(), item) does; inline,
  // for a caller that appends items by the million.
  void Append(void* item) {
    if (count_ < capacity_) {
      items_[count_++] = item;
    } else {
      InsertAt(count_, item);
    }
  }
  // Releases every item; keeps the array, so refilling a cleared collection
  // reallocates only when it holds more items than ever before.
  void Clear();
  // Drops every item without releasing it, for a collection whose items
  // something else owns and releases (FreeItem does nothing for them); keeps
  // the array, as Clear does.
  void Forget() noexcept { count_ = 0; }
  // Resizes the array to exactly n slots (0 releases it); stops the program
  // when n < Count(). Raises platform::EOutOfMemory, leaving the collection
  // as it was, when the memory cannot be had.
  void SetCapacity(int32_t n);

  void SortBy(TCompareFunc compare);
  template <class Cmp>
  void SortBy(Cmp&& compare) {
    if (count_ > 0) SortRange(items_, 0, count_ - 1, std::forward<Cmp>(compare));
  }

  // Hands the array of the Count() items to a sort of the caller's, which
  // must only rearrange them; nothing is called for an empty collection.
  template <class Sort>
  void SortWith(Sort&& sort) {
    if (count_ > 0) sort(items_, count_);
  }

  // Makes the target hold copies of this collection's items, in this
  // collection's order (appended with InsertAt, never sorted in by Add).
  void CopyItemsTo(TColl& target) const;

  // Always a plain TColl, whatever the class of this collection.
  [[nodiscard]] TColl* Clone() const override;
  // The item's own Clone; a null item copies to null.
  virtual void* CopyItem(void* item) const;
  // Destroys the item as a TAdvObject; nothing for a null item.
  virtual void FreeItem(void* item);
  // The first index holding this very pointer, or -1. Identity, not content.
  virtual int32_t IndexOf(void* item) const;
  virtual void Add(void* item);
  // Calls the action for the items present when it starts, in index order.
  virtual void ForEach(const std::function<void(void*)>& action) const;

 private:
  void Grow();

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t grow_by_ = kDefaultGrowBy;
  void** items_ = nullptr;
};

// A collection kept in ascending key order and searched by halving.
class TSortedColl : public TColl {
 public:
  // False: an item whose key is present already is not added.
  bool Duplicates() const noexcept { return duplicates_; }
  void SetDuplicates(bool on) noexcept { duplicates_ = on; }

  // Negative, 0 or positive as key1 sorts before, with or after key2.
  // Raises platform::EAbstractError unless a derived class provides it.
  virtual int32_t Compare(void* key1, void* key2) const;
  // The item itself.
  virtual void* ItemKey(void* item) const;
  // Whether an item has the key. index receives, when found, the position of
  // the equal item the halving met first (without Duplicates) or the first
  // of the run of equal keys (with Duplicates); when not found, the place
  // where the key would be inserted.
  virtual bool FindKey(void* key, int32_t& index) const;

  // Inserts the item at the place of its key, before any equal keys when
  // Duplicates is on. Without Duplicates an item whose key is present is
  // neither stored nor released: it stays the caller's.
  void Add(void* item) override;
  // By key: without Duplicates the position of an item with an equal key,
  // which need not be this item; with Duplicates the first position from
  // the key's run onwards that holds this very pointer.
  int32_t IndexOf(void* item) const override;

 private:
  bool duplicates_ = false;
};

}  // namespace support
