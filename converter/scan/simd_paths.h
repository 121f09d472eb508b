// The builds of the line scan and the transfer masks for the processor's
// vector instructions, and the one a run takes.
//
// Every path gives the same lines, classes and masks, so the binary log and
// the console text are the same on every one. A run takes the widest path
// the build and the processor have, unless the environment variable
// KELVO_SIMD names another (portable, sse2 or avx2), which is how a fault can
// be reproduced on one path on any machine. A value that names no path, or
// a path the build or the processor lacks, leaves the run on the widest path
// with a note on the console at the first use.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "converter/scan/line_scan.h"
#include "converter/scan/transfer_masks.h"

namespace converter {

// In the order of their width.
enum class TSimdPath { Portable, Sse2, Avx2 };

inline constexpr TSimdPath kSimdPaths[] = {TSimdPath::Portable, TSimdPath::Sse2, TSimdPath::Avx2};

// A path's name as KELVO_SIMD gives it.
std::string_view SimdPathName(TSimdPath path) noexcept;

// Whether the build has the path and the processor runs it.
bool HasSimdPath(TSimdPath path) noexcept;

// What a KELVO_SIMD value asks for: no value (unset or empty), a path, or a
// text that names none.
struct TSimdRequest {
  enum { None, Path, Unknown } kind;
  TSimdPath path;
  std::string_view text;
};
TSimdRequest ParseSimdRequest(const char* value) noexcept;

// The path a request gives a run, and the console note when that is not the
// one asked for (empty when it is, or when nothing was asked).
TSimdPath PathFor(const TSimdRequest& request) noexcept;
std::string SimdRequestNote(const TSimdRequest& request);

// The request of this process's KELVO_SIMD, read once.
const TSimdRequest& RunSimdRequest() noexcept;

// The kernels of one path.
struct TSimdKernels {
  std::size_t (*scanLines)(const char* text, std::size_t size, TLogLine* out) noexcept;
  TTransferMasks (*transferMasks)(const char* p) noexcept;
};

// Those of the run's path, chosen at the first call. The run says the
// request's note (SimdRequestNote) itself.
const TSimdKernels& RunKernels() noexcept;

// The builds, each in the file of its scan or masks; the AVX2 ones in files
// of their own, compiled for AVX2 and called only where the processor has it.
namespace scan {
std::size_t ScanLinesPortable(const char* text, std::size_t size, TLogLine* out) noexcept;
std::size_t ScanLinesSse2(const char* text, std::size_t size, TLogLine* out) noexcept;
std::size_t ScanLinesAvx2(const char* text, std::size_t size, TLogLine* out) noexcept;
}  // namespace scan
namespace masks {
TTransferMasks TransferMasksPortable(const char* p) noexcept;
TTransferMasks TransferMasksSse2(const char* p) noexcept;
TTransferMasks TransferMasksAvx2(const char* p) noexcept;
}  // namespace masks

}  // namespace converter
