// The block scan of byte_scan.h with AVX2, 32 bytes at a time. This file
// alone is built for AVX2; it is called only where the processor has it.
#include "io/byte_scan_kernel.h"
#include "support/simd_avx2.h"

namespace io {

TBreakBlock breaks::FirstBreakBlockAvx2(const char* p, std::size_t blocks) noexcept {
  return FirstBreakBlockWith<support::simd::TAvx2>(p, blocks);
}

}  // namespace io
