/*
 * Keeps untyped item pointers in one reallocated array, in insertion order for TColl and by key
 * for TSortedColl. Both forms of Add end in InsertAt, which grows a full array first; the sorted
 * form asks FindKey for the index. FindKey halves the range, so it relies on the items standing in
 * Compare order. Copying and releasing go through the virtual CopyItem and FreeItem. A bad index
 * or capacity ends the process, while a lack of memory is thrown to the caller.
 */
#include "support/coll.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/platform.h"

namespace support {

namespace {

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

}  // namespace

void CollBoundsStop(std::string_view what) {
  std::string line = "Internal error: ";
  line.append(what);
  line.append("\r\n");
  try {
    // Behind whatever the console still holds of the run's own text.
    platform::WriteStdout(line);
    platform::FlushStdout();
  } catch (...) {
    // The exit code still tells.
  }
  // std::exit runs static destructors but does not unwind the stack, so the callers' local objects
  // are not destroyed.
  std::exit(1);
}

void SortRange(void** a, int32_t l, int32_t r, TCompareFunc compare) {
  // The explicit template argument matters: a plain call would prefer this non-template overload
  // and recurse without end.
  SortRange<TCompareFunc&>(a, l, r, compare);
}

TColl::TColl() {
  SetCapacity(kInitialCapacity);
}

TColl::~TColl() {
  Clear();
  // Clear has to come first, because SetCapacity(0) stops the program while count_ is above 0.
  SetCapacity(0);
}

void* TColl::ItemAt(int32_t index) const {
  if (index < 0 || index >= count_) {
    CollBoundsStop("item index " + std::to_string(index) + " out of bounds (count " +
                   std::to_string(count_) + ")");
  }
  return items_[index];
}

void TColl::InsertAt(int32_t index, void* item) {
  if (index < 0 || index > count_) {
    CollBoundsStop("insert index " + std::to_string(index) + " out of bounds (count " +
                   std::to_string(count_) + ")");
  }
  // Growing comes before any item moves, so a failed allocation leaves the collection unchanged.
  if (count_ == capacity_) Grow();
  if (index < count_) {
    std::memmove(items_ + index + 1, items_ + index,
                 static_cast<std::size_t>(count_ - index) * sizeof(void*));
  }
  items_[index] = item;
  ++count_;
}

void TColl::Grow() {
  if (capacity_ == kMaxCount) {
    CollBoundsStop("collection full at " + std::to_string(kMaxCount) + " items");
  }
  int64_t step = grow_by_;
  // From 32 the capacity goes to 96, then on by 64 up to 32736, where the quarter takes over:
  // 32736 + 8184 = 40920. The sum is made in 64 bits and capped at kMaxCount.
  if (capacity_ >= kLinearGrowthLimit) step = std::max<int64_t>(step, capacity_ / 4);
  SetCapacity(static_cast<int32_t>(std::min<int64_t>(int64_t{capacity_} + step, kMaxCount)));
}

void TColl::Clear() {
  const int32_t n = count_;
  for (int32_t i = 0; i < n; ++i) FreeItem(ItemAt(i));
  count_ = 0;
}

void TColl::SetCapacity(int32_t n) {
  // A negative n stops here too, since count_ is at least 0.
  if (n < count_) {
    CollBoundsStop("capacity " + std::to_string(n) + " below count " + std::to_string(count_));
  }
  if (n == capacity_) return;
  if (n == 0) {
    std::free(items_);
    items_ = nullptr;
    capacity_ = 0;
    return;
  }
  const auto slots = static_cast<std::size_t>(n);
  if (slots > std::numeric_limits<std::size_t>::max() / sizeof(void*)) {
    throw platform::EOutOfMemory();
  }
  // When realloc fails the old block stays valid, so items_ and capacity_ change only after the
  // null check.
  void* grown = std::realloc(items_, slots * sizeof(void*));
  if (grown == nullptr) throw platform::EOutOfMemory();
  items_ = static_cast<void**>(grown);
  capacity_ = n;
}

void TColl::SortBy(TCompareFunc compare) {
  if (count_ > 0) SortRange(items_, 0, count_ - 1, compare);
}

void TColl::CopyItemsTo(TColl& target) const {
  target.Clear();
  for (int32_t i = 0; i < count_; ++i) {
    void* copy = CopyItem(ItemAt(i));
    try {
      target.InsertAt(target.Count(), copy);
    } catch (...) {
      // The copy was made for the target; it must not outlive a failed insert.
      target.FreeItem(copy);
      throw;
    }
  }
}

TColl* TColl::Clone() const {
  // The unique_ptr destroys the partial copy, with the items already in it, if copying a later one
  // throws.
  auto copy = std::make_unique<TColl>();
  CopyItemsTo(*copy);
  return copy.release();
}

void* TColl::CopyItem(void* item) const {
  if (item == nullptr) return nullptr;
  // The void* was made from a TAdvObject*, so it must return to that type before the dynamic_cast;
  // the result is converted the same way for FreeItem.
  auto* copyable = dynamic_cast<TAdvCpObject*>(static_cast<TAdvObject*>(item));
  // An item that cannot copy itself is as abstract as a missing Clone.
  if (copyable == nullptr) throw platform::EAbstractError();
  return static_cast<TAdvObject*>(copyable->Clone());
}

void TColl::FreeItem(void* item) {
  delete static_cast<TAdvObject*>(item);
}

int32_t TColl::IndexOf(void* item) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (items_[i] == item) return i;
  }
  return -1;
}

void TColl::Add(void* item) {
  InsertAt(count_, item);
}

void TColl::ForEach(const std::function<void(void*)>& action) const {
  const int32_t n = count_;
  for (int32_t i = 0; i < n; ++i) action(items_[i]);
}

int32_t TSortedColl::Compare(void* /*key1*/, void* /*key2*/) const {
  throw platform::EAbstractError();
}

void* TSortedColl::ItemKey(void* item) const {
  return item;
}

bool TSortedColl::FindKey(void* key, int32_t& index) const {
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    // With keys 2, 4, 4, 6 and key 4, mid is 1 and matches. With duplicates on, hi becomes 0, slot
    // 0 sorts lower and lo ends at 1, the first 4. With duplicates off, lo = mid lies above hi and
    // ends the loop at once.
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t outcome = Compare(ItemKey(ItemAt(mid)), key);
    if (outcome < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (outcome == 0) {
        found = true;
        if (!duplicates_) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TSortedColl::Add(void* item) {
  int32_t index = 0;
  // FindKey runs first whatever duplicates_ says, because it also sets the index to insert at.
  if (!FindKey(ItemKey(item), index) || duplicates_) InsertAt(index, item);
}

int32_t TSortedColl::IndexOf(void* item) const {
  int32_t index = 0;
  if (!FindKey(ItemKey(item), index)) return -1;
  if (duplicates_) {
    while (index < Count() && ItemAt(index) != item) ++index;
  }
  // A pointer scan that finds nothing leaves index at Count(), which becomes -1.
  return index < Count() ? index : -1;
}

}  // namespace support
