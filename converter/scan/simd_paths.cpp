/*
 * Chooses the build of the line scan and of the transfer masks: a table with a row for each path,
 * a lookup in it, and two entry points that keep their function pointer from the first call on.
 */
#include "converter/scan/simd_paths.h"

#include <iterator>

namespace converter {

namespace {

// The dispatch table: the kernels of every path, in the order of
// support::kSimdPaths; null where the build has none.
constexpr TSimdKernels kTable[] = {
    {scan::ScanLinesPortable, masks::TransferMasksPortable},
#if defined(KELVO_SIMD_SSE2)
    {scan::ScanLinesSse2, masks::TransferMasksSse2},
#else
    {nullptr, nullptr},
#endif
#if defined(KELVO_SIMD_AVX2)
    {scan::ScanLinesAvx2, masks::TransferMasksAvx2},
#else
    {nullptr, nullptr},
#endif
#if defined(KELVO_SIMD_NEON)
    {scan::ScanLinesNeon, masks::TransferMasksNeon},
#else
    {nullptr, nullptr},
#endif
};
static_assert(std::size(kTable) == support::kSimdPathCount, "an entry for every path");

}  // namespace

const TSimdKernels* KernelsOf(support::TSimdPath path) noexcept {
  const TSimdKernels& kernels = kTable[support::SimdPathIndex(path)];
  // A row has both kernels or neither, so testing one is enough.
  return kernels.scanLines != nullptr ? &kernels : nullptr;
}

const TSimdKernels& RunKernels() noexcept {
  // Dereferenced without a test: the run's path must be one whose row is filled.
  static const TSimdKernels& kernels = *KernelsOf(support::RunSimdPath());
  return kernels;
}

std::size_t ScanLines(const char* text, std::size_t size, TLogLine* out) noexcept {
  // Initialised once, even when several threads make the first call together.
  static const auto scanLines = RunKernels().scanLines;
  return scanLines(text, size, out);
}

TTransferMasks TransferMasks(const char* p) noexcept {
  static const auto transferMasks = RunKernels().transferMasks;
  return transferMasks(p);
}

}  // namespace converter
