/*
 * Answers which builds can run here: a set counts only if it was compiled in and, for the AVX
 * sets, the processor reports it.
 */
#include "converter/vector_sets.h"

#include <initializer_list>

namespace converter {

bool HasVectorSet(TVectorSet set) noexcept {
  switch (set) {
    case TVectorSet::Portable:
      return true;
    case TVectorSet::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case TVectorSet::Avx2:
    case TVectorSet::Avx512:
#if defined(KELVO_SCAN_AVX2)
      // Fills the data __builtin_cpu_supports reads, which may not be set yet during static
      // initialization.
      __builtin_cpu_init();
      // AVX-512 with its byte and word instructions; both builds count bits
      // with the processor's own instruction.
      if (__builtin_cpu_supports("popcnt") == 0) return false;
      return set == TVectorSet::Avx2 ? __builtin_cpu_supports("avx2") != 0
                                     : __builtin_cpu_supports("avx512bw") != 0;
#else
      return false;
#endif
  }
  return false;
}

TVectorSet WidestVectorSet() noexcept {
  // Widest first, since the first match is returned; Portable needs no test.
  for (const TVectorSet set : {TVectorSet::Avx512, TVectorSet::Avx2, TVectorSet::Sse2}) {
    if (HasVectorSet(set)) return set;
  }
  return TVectorSet::Portable;
}

}  // namespace converter
