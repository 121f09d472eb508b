// The portable build of the line scan: the block masks byte by byte.
#include "converter/scan/line_scan.h"

#include "converter/scan/line_scan_kernel.h"

namespace converter {

namespace {

struct TPortable {
  static scan::TBlockMasks Masks(const char* p) noexcept {
    return scan::PortableMasks<TPortable>(p, 64, true);
  }
};

}  // namespace

std::size_t scan::ScanLinesPortable(const char* text, std::size_t size, TLogLine* out) noexcept {
  return scan::ScanLinesWith<TPortable>(text, size, out);
}

}  // namespace converter
