/*
 * Builds a session from separate lines, with classes worked out here or given by the caller. The
 * entries point into the caller's text, which must outlive this object.
 */
#include "converter/scan/classified_session.h"

#include "converter/scan/line_class.h"

namespace converter {

TClassifiedSession::TClassifiedSession(std::span<const std::string_view> lines) {
  lines_.reserve(lines.size());
  for (const std::string_view line : lines) {
    lines_.push_back({line.data(), line.size(), ClassifyLine(line)});
  }
}

TClassifiedSession::TClassifiedSession(std::span<const std::string_view> lines,
                                       std::span<const std::uint16_t> classes) {
  lines_.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Needs a class for every line: classes may not be shorter than lines.
    lines_.push_back({lines[i].data(), lines[i].size(), classes[i]});
  }
}

}  // namespace converter
