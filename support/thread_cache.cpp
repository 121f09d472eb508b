#include "support/thread_cache.h"

#include <cstddef>
#include <stdexcept>

namespace support {
namespace {

// Plain data, so that the thread_local needs no destructor of its own.
struct TKept {
  static constexpr std::size_t kMost = 8;
  void** slots[kMost];
  void (*frees[kMost])(void*);
  std::size_t count;
};

thread_local TKept kept;

}  // namespace

void KeepThreadCache(void** slot, void (*free)(void*)) {
  if (kept.count == TKept::kMost) throw std::length_error("too many thread caches");
  kept.slots[kept.count] = slot;
  kept.frees[kept.count] = free;
  ++kept.count;
}

void ReleaseThreadCaches() noexcept {
  while (kept.count > 0) {
    --kept.count;
    void** const slot = kept.slots[kept.count];
    kept.frees[kept.count](*slot);
    *slot = nullptr;
  }
}

}  // namespace support
