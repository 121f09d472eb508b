#include "converter/line_class.h"

#include "converter/line_scan_kernel.h"

namespace converter {
namespace {
// The scan's text tests, built here for one line at a time.
struct TOneLine {};
}  // namespace

std::uint16_t ClassifyLine(std::string_view line) noexcept {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const auto& t = scan::kPairTables;
  std::uint16_t bits = 0;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    const auto c = static_cast<unsigned char>(line[k]);
    if ((t.first[c] & t.second[static_cast<unsigned char>(line[k + 1])]) != 0) {
      bits |= scan::TextsAt<TOneLine>(begin, end, begin + k);
    }
  }
  return bits;
}

}  // namespace converter
