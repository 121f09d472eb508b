// A session of bare lines, classified here as the scan would have classified
// them in the log (line_class.h): for callers that hold lines of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converter/rules/session_lines.h"

namespace converter {

class TClassifiedSession {
 public:
  explicit TClassifiedSession(std::span<const std::string_view> lines);
  // Lines with the classes given, for tests of the searches themselves.
  TClassifiedSession(std::span<const std::string_view> lines,
                     std::span<const std::uint16_t> classes);
  TSession View() const noexcept { return {lines_}; }

 private:
  std::vector<TLogLine> lines_;
};

}  // namespace converter
