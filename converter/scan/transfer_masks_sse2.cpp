// The masks of transfer_masks.h with SSE2, 16 bytes at a time.
#include "support/simd_path.h"

#if defined(KELVO_SIMD_SSE2)
#include "converter/scan/transfer_masks_kernel.h"
#include "support/simd_sse2.h"

namespace converter {

TTransferMasks masks::TransferMasksSse2(const char* p) noexcept {
  return TransferMasksWith<support::simd::TSse2>(p);
}

}  // namespace converter
#endif
