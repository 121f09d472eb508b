// An object of each thread's own, made on the thread's first use and kept
// for its later ones, like a thread_local object but without the destructor
// that such an object registers on each thread: the C library takes memory
// for that registration, and ends the process when none is left. A thread
// that made any frees them with ReleaseThreadCaches() before it ends; those
// of the program's own thread go with the process.
#pragma once

#include <memory>

namespace support {

// Keeps *slot, made by new, for ReleaseThreadCaches to delete with `free`
// and then empty. Raises std::bad_alloc never; std::length_error when a
// thread keeps more than a few.
void KeepThreadCache(void** slot, void (*free)(void*));

// Deletes what this thread keeps.
void ReleaseThreadCaches() noexcept;

// This thread's T, made (value-initialised) on its first use here. Raises
// what making it raises.
template <class T>
T& ThreadCache() {
  thread_local void* cached = nullptr;
  if (cached == nullptr) {
    auto made = std::make_unique<T>();
    cached = made.get();
    KeepThreadCache(&cached, [](void* p) { delete static_cast<T*>(p); });
    made.release();
  }
  return *static_cast<T*>(cached);
}

}  // namespace support
