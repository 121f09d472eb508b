// The masks of transfer_masks.h with AVX2, 32 bytes at a time. This file
// alone is built for AVX2; it is called only where the processor has it.
// Its entry is declared in transfer_masks.h; simd_paths.h is not included
// here: the standard headers that one brings must not be compiled for AVX2,
// lest the linker keep their inline functions from this file for the whole
// program.
#include "converter/scan/transfer_masks_kernel.h"
#include "support/simd_avx2.h"

namespace converter {

TTransferMasks masks::TransferMasksAvx2(const char* p) noexcept {
  return TransferMasksWith<support::simd::TAvx2>(p);
}

}  // namespace converter
