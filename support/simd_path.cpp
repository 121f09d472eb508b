/*
 * Chooses the instruction-set path for the run. A path is available only when both the build and
 * the processor have it. KELVO_SIMD is parsed into a request, which is followed if its path is
 * available; otherwise the last available entry of kSimdPaths is taken. Request and choice are
 * each worked out once and kept in function-local statics, so changing the variable after the
 * first use has no effect.
 */
#include "support/simd_path.h"

#include <cstdlib>

#include "platform/platform.h"

namespace support {

namespace {

// The names, in the order of kSimdPaths.
constexpr std::string_view kNames[] = {"portable", "sse2", "avx2", "neon"};
// This catches a missing name but not a wrong order, which would silently mislabel paths.
static_assert(std::size(kNames) == kSimdPathCount, "every path has a name");

bool ProcessorRuns(TSimdPath path) noexcept {
  switch (path) {
    case TSimdPath::Portable:
    case TSimdPath::Sse2:  // built only where the target has it
      return true;
    case TSimdPath::Avx2:
#if defined(KELVO_SIMD_AVX2)
      __builtin_cpu_init();
      // The AVX2 builds count bits with the processor's own instruction.
      return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
#else
      return false;
#endif
    case TSimdPath::Neon:
#if defined(KELVO_SIMD_NEON) && (defined(__aarch64__) || defined(__ARM_NEON))
      return true;  // the target always has it: 64-bit ARM, or a build for NEON
#elif defined(KELVO_SIMD_NEON)
      return platform::ProcessorHasNeon();  // 32-bit ARM, where it is optional
#else
      return false;
#endif
  }
  return false;
}

TSimdPath WidestPath() noexcept {
  // The test reads k before the decrement, so with four paths k runs 3, 2, 1; portable needs no
  // test and is the fallback.
  for (std::size_t k = kSimdPathCount; k-- > 1;) {
    if (HasSimdPath(kSimdPaths[k])) return kSimdPaths[k];
  }
  return TSimdPath::Portable;
}

}  // namespace

std::string_view SimdPathName(TSimdPath path) noexcept {
  return kNames[SimdPathIndex(path)];
}

bool HasSimdPath(TSimdPath path) noexcept {
  return BuildHasSimdPath(path) && ProcessorRuns(path);
}

TSimdRequest ParseSimdRequest(const char* value) noexcept {
  if (value == nullptr || *value == '\0') return {TSimdRequest::None, TSimdPath::Portable, {}};
  // The view points into value's own characters, which must outlive the request.
  const std::string_view text(value);
  for (const TSimdPath path : kSimdPaths) {
    // The match is exact, case included: "AVX2" is Unknown, "avx2" is a path.
    if (text == SimdPathName(path)) return {TSimdRequest::Path, path, text};
  }
  return {TSimdRequest::Unknown, TSimdPath::Portable, text};
}

TSimdPath PathFor(const TSimdRequest& request) noexcept {
  if (request.kind == TSimdRequest::Path && HasSimdPath(request.path)) return request.path;
  return WidestPath();
}

// The note is empty when there is no request or it can be followed. A value of "fast" gives
// "KELVO_SIMD=fast names no path (portable, sse2, avx2, neon); taking " and the path chosen.
std::string SimdRequestNote(const TSimdRequest& request) {
  std::string note;
  if (request.kind == TSimdRequest::Unknown) {
    note = "KELVO_SIMD=";
    note.append(request.text);
    note += " names no path (";
    for (const TSimdPath path : kSimdPaths) {
      if (path != TSimdPath::Portable) note += ", ";
      note.append(SimdPathName(path));
    }
    note += ")";
  } else if (request.kind == TSimdRequest::Path && !HasSimdPath(request.path)) {
    note = "KELVO_SIMD=";
    note.append(request.text);
    note += ": this build or processor has no ";
    note.append(request.text);
  } else {
    return note;
  }
  note += "; taking ";
  note.append(SimdPathName(PathFor(request)));
  return note;
}

const TSimdRequest& RunSimdRequest() noexcept {
  static const TSimdRequest request = ParseSimdRequest(std::getenv("KELVO_SIMD"));
  return request;
}

TSimdPath RunSimdPath() noexcept {
  // Initialisation of a local static is thread-safe, so concurrent first callers get the same
  // path.
  static const TSimdPath path = PathFor(RunSimdRequest());
  return path;
}

}  // namespace support
