// The block scan of byte_scan.h with NEON, a whole block at a time
// (support/simd_neon.h). This file alone is built for NEON, which 32-bit ARM
// processors may lack; it is called only where the processor has it.
#include "io/byte_scan_kernel.h"
#include "support/simd_neon.h"

namespace io {

TBreakBlock breaks::FirstBreakBlockNeon(const char* p, std::size_t blocks) noexcept {
  return FirstBreakBlockWith<support::simd::TNeon>(p, blocks);
}

}  // namespace io
