#include "converter/scan/line_class.h"

#include "converter/scan/line_scan_kernel.h"

namespace converter {
namespace {
// The scan's text tests, built here for one line at a time.
struct TOneLine {};
}  // namespace

std::uint16_t ClassifyLine(std::string_view line) noexcept {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  std::uint16_t bits = 0;
  // The scan's own pair test, a block of the line at a time.
  for (const char* b = begin; b < end; b += 64) {
    const auto n = static_cast<std::size_t>(end - b < 64 ? end - b : 64);
    for (std::uint64_t pairs = scan::PortableMasks<TOneLine>(b, n, end - b > 64).pairs; pairs != 0;
         pairs &= pairs - 1) {
      bits |= scan::TextsAt<TOneLine>(begin, end, b + __builtin_ctzll(pairs));
    }
  }
  return bits;
}

}  // namespace converter
