#include "converter/scan/simd_paths.h"

#include <cstdlib>
#include <iterator>

namespace converter {

namespace {

struct TPathEntry {
  TSimdPath path;
  std::string_view name;
  TSimdKernels kernels;  // null where the build has none
};

// The dispatch table: every path with its name and its kernels.
constexpr TPathEntry kTable[] = {
    {TSimdPath::Portable, "portable", {scan::ScanLinesPortable, masks::TransferMasksPortable}},
#if defined(__SSE2__)
    {TSimdPath::Sse2, "sse2", {scan::ScanLinesSse2, masks::TransferMasksSse2}},
#else
    {TSimdPath::Sse2, "sse2", {nullptr, nullptr}},
#endif
#if defined(KELVO_SCAN_AVX2)
    {TSimdPath::Avx2, "avx2", {scan::ScanLinesAvx2, masks::TransferMasksAvx2}},
#else
    {TSimdPath::Avx2, "avx2", {nullptr, nullptr}},
#endif
};

constexpr bool InPathOrder() {
  if (std::size(kTable) != std::size(kSimdPaths)) return false;
  for (std::size_t k = 0; k < std::size(kTable); ++k) {
    if (kTable[k].path != kSimdPaths[k]) return false;
  }
  return true;
}
static_assert(InPathOrder(), "the table holds every path once, at its number");

const TPathEntry& EntryOf(TSimdPath path) noexcept {
  return kTable[static_cast<std::size_t>(path)];
}

bool ProcessorRuns(TSimdPath path) noexcept {
  switch (path) {
    case TSimdPath::Portable:
    case TSimdPath::Sse2:  // built only where the target has it
      return true;
    case TSimdPath::Avx2:
#if defined(KELVO_SCAN_AVX2)
      __builtin_cpu_init();
      // The AVX2 builds count bits with the processor's own instruction.
      return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
#else
      return false;
#endif
  }
  return false;
}

TSimdPath WidestPath() noexcept {
  for (const TSimdPath path : {TSimdPath::Avx2, TSimdPath::Sse2}) {
    if (HasSimdPath(path)) return path;
  }
  return TSimdPath::Portable;
}

}  // namespace

std::string_view SimdPathName(TSimdPath path) noexcept {
  return EntryOf(path).name;
}

bool HasSimdPath(TSimdPath path) noexcept {
  return EntryOf(path).kernels.scanLines != nullptr && ProcessorRuns(path);
}

TSimdRequest ParseSimdRequest(const char* value) noexcept {
  if (value == nullptr || *value == '\0') return {TSimdRequest::None, TSimdPath::Portable, {}};
  const std::string_view text(value);
  for (const TPathEntry& e : kTable) {
    if (text == e.name) return {TSimdRequest::Path, e.path, text};
  }
  return {TSimdRequest::Unknown, TSimdPath::Portable, text};
}

TSimdPath PathFor(const TSimdRequest& request) noexcept {
  if (request.kind == TSimdRequest::Path && HasSimdPath(request.path)) return request.path;
  return WidestPath();
}

std::string SimdRequestNote(const TSimdRequest& request) {
  std::string note;
  if (request.kind == TSimdRequest::Unknown) {
    note = "KELVO_SIMD=";
    note.append(request.text);
    note += " names no path (";
    for (const TPathEntry& e : kTable) {
      if (e.path != TSimdPath::Portable) note += ", ";
      note.append(e.name);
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

const TSimdKernels& RunKernels() noexcept {
  static const TSimdKernels& kernels = EntryOf(PathFor(RunSimdRequest())).kernels;
  return kernels;
}

}  // namespace converter
