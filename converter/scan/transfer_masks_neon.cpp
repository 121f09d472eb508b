// The masks of transfer_masks.h with NEON, the 64 bytes at once
// (support/simd_neon.h). This file alone is built for NEON, which 32-bit ARM
// processors may lack; it is called only where the processor has it. Its
// entry is declared in transfer_masks.h; simd_paths.h is not included here:
// the standard headers that one brings must not be compiled for NEON, lest
// the linker keep their inline functions from this file for the whole
// program.
#include "converter/scan/transfer_masks_kernel.h"
#include "support/simd_neon.h"

namespace converter {

TTransferMasks masks::TransferMasksNeon(const char* p) noexcept {
  return TransferMasksWith<support::simd::TNeon>(p);
}

}  // namespace converter
