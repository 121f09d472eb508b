// The block scan of byte_scan.h with SSE2, 16 bytes at a time.
#include "support/simd_path.h"

#if defined(KELVO_SIMD_SSE2)
#include "io/byte_scan_kernel.h"
#include "support/simd_sse2.h"

namespace io {

TBreakBlock breaks::FirstBreakBlockSse2(const char* p, std::size_t blocks) noexcept {
  return FirstBreakBlockWith<support::simd::TSse2>(p, blocks);
}

}  // namespace io
#endif
