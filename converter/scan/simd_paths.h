// The builds of the line scan and the transfer masks for the vector paths
// (support/simd_path.h), and those the run takes.
//
// Every build gives the same lines, classes and masks, so the binary log and
// the console text are the same on every path. ScanLines (line_scan.h) and
// TransferMasks (transfer_masks.h) run the builds of the run's path, chosen
// at their first call.
#pragma once

#include "converter/scan/line_scan.h"
#include "converter/scan/transfer_masks.h"
#include "support/simd_path.h"

namespace converter {

// The kernels of one path.
struct TSimdKernels {
  std::size_t (*scanLines)(const char* text, std::size_t size, TLogLine* out) noexcept;
  TTransferMasks (*transferMasks)(const char* p) noexcept;
};

// Those of a path, null where the build has none.
const TSimdKernels* KernelsOf(support::TSimdPath path) noexcept;

// Those of the run's path. The run says the request's note
// (support::SimdRequestNote) itself.
const TSimdKernels& RunKernels() noexcept;

}  // namespace converter
