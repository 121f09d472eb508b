// A run of whole log lines split and classified in one pass.
//
// The reader hands the parser the log a run of lines at a time; the scan
// finds the ends of the lines and the texts of TLineClass in the same pass
// over the bytes, a 64-byte block at a time: each block gives a bit for every
// line break and a bit for every place where a byte pair stands that one of
// the texts has at a known offset. Only at those places are the texts
// compared, and every line gets the texts it contains. The result is exactly
// what ReadLine and ClassifyLine give line by line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/rules/session_lines.h"

namespace converter {

// The most lines a run of `size` bytes read with ReadLines(want) can hold.
constexpr std::size_t MaxLinesOfRun(std::size_t want) noexcept {
  return want + 2;
}

// Splits the run [text, text + size) into lines as the line reader does (CR
// LF, a lone CR or a lone LF ends a line) and classifies each into `out`;
// returns the number of lines. Bytes after the last terminator form one more
// line; so does an empty run. `out` holds at least size + 1 lines, or
// MaxLinesOfRun(want) for a run of ReadLines(want). Scans on the run's path,
// with the build that simd_paths.cpp's table holds for it.
std::size_t ScanLines(const char* text, std::size_t size, TLogLine* out) noexcept;

// The builds of the scan, one per path (support/simd_path.h), each in a file
// of its own: line_scan.cpp, line_scan_sse2.cpp, line_scan_avx2.cpp,
// line_scan_neon.cpp. Each but the portable one exists only where the build
// has its path.
namespace scan {
std::size_t ScanLinesPortable(const char* text, std::size_t size, TLogLine* out) noexcept;
std::size_t ScanLinesSse2(const char* text, std::size_t size, TLogLine* out) noexcept;
std::size_t ScanLinesAvx2(const char* text, std::size_t size, TLogLine* out) noexcept;
std::size_t ScanLinesNeon(const char* text, std::size_t size, TLogLine* out) noexcept;
}  // namespace scan

}  // namespace converter
