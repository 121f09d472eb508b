// The report as plain text to post in an echo area: its tables one under
// the other, each bar after its row, in ASCII or in code page 437.
#pragma once

#include <cstddef>

#include "kelvostat/report.h"
#include "kelvostat/text.h"

namespace kelvostat {

// Lines of at most kReportWidth columns.
inline constexpr std::size_t kReportWidth = 79;
void PrintTextReport(TextOut& out, const Report& report, const ReportOptions& options);

}  // namespace kelvostat
