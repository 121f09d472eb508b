// The vector paths of the program's kernels, and the one a run takes.
//
// A kernel that vector instructions make faster (the file reader's line
// breaks, the converter's line scan and transfer masks) has a build for each
// path: the portable one, for any processor, and one for each instruction
// set the build compiles kernels for. Every build of a kernel gives the same
// results, so the binary log and the console text are the same on every
// path. Each layer keeps the table of its own kernels, one entry per path,
// and takes the entry of RunSimdPath(): all of them take the same path.
//
// A run takes the widest path the build and the processor have, unless the
// environment variable KELVO_SIMD names another (portable, sse2, avx2 or
// neon), which is how a fault can be reproduced on one path on any machine.
// A value that names no path, or a path the build or the processor lacks,
// leaves the run on the widest path with a note (SimdRequestNote) that the
// program says.
//
// A new instruction set is one more path here, with its name and its test
// of the processor, and one more kernel file and table entry per kernel.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// The instruction sets this build compiles kernels for, beside the portable
// ones: SSE2 where the target always has it (every x86-64), AVX2 and NEON
// where the build compiles their kernel files (support/CMakeLists.txt then
// defines KELVO_SIMD_AVX2 or KELVO_SIMD_NEON for every layer): AVX2 on x86,
// NEON on little-endian ARM. A layer's table has an entry for a path exactly
// where these say so; its tests hold it to that.
#if defined(__SSE2__)
#define KELVO_SIMD_SSE2 1
#endif

namespace support {

// Those of x86 in the order of their width, then ARM's. A processor runs
// the paths of its own family only, so the widest it has is the last.
enum class TSimdPath { Portable, Sse2, Avx2, Neon };

inline constexpr TSimdPath kSimdPaths[] = {TSimdPath::Portable, TSimdPath::Sse2, TSimdPath::Avx2,
                                           TSimdPath::Neon};
inline constexpr std::size_t kSimdPathCount = std::size(kSimdPaths);

// The path's place in kSimdPaths and in the layers' tables.
constexpr std::size_t SimdPathIndex(TSimdPath path) noexcept {
  return static_cast<std::size_t>(path);
}

// Whether this build has kernels for the path.
constexpr bool BuildHasSimdPath(TSimdPath path) noexcept {
  switch (path) {
    case TSimdPath::Portable:
      return true;
    case TSimdPath::Sse2:
#if defined(KELVO_SIMD_SSE2)
      return true;
#else
      return false;
#endif
    case TSimdPath::Avx2:
#if defined(KELVO_SIMD_AVX2)
      return true;
#else
      return false;
#endif
    case TSimdPath::Neon:
#if defined(KELVO_SIMD_NEON)
      return true;
#else
      return false;
#endif
  }
  return false;
}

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

// The path a request gives a run, and the note to say when that is not the
// one asked for (empty when it is, or when nothing was asked).
TSimdPath PathFor(const TSimdRequest& request) noexcept;
std::string SimdRequestNote(const TSimdRequest& request);

// The request of this process's KELVO_SIMD, read once.
const TSimdRequest& RunSimdRequest() noexcept;

// The path of this run, PathFor(RunSimdRequest()), chosen at the first call.
TSimdPath RunSimdPath() noexcept;

}  // namespace support
