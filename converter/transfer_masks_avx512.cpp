// The masks of transfer_masks.h with AVX-512 (byte and word instructions), a
// whole 64-byte block at a time. This file alone is built for it; it is
// called only where the processor and the system have it.
#include <immintrin.h>

#include "converter/transfer_masks.h"

namespace converter::masks {

TTransferMasks TransferMasksAvx512(const char* p) noexcept {
  const __m512i v = _mm512_loadu_si512(p);
  const auto same = [&v](char c) {
    return static_cast<std::uint64_t>(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c)));
  };
  return {same(' ') | same('\'') | same('(') | same(')'), same('\\') | same(':') | same('\0')};
}

}  // namespace converter::masks
