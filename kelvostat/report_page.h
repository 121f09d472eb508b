// The report as one web page to publish: its charts drawn in SVG, its tables
// as HTML tables, its style inline; no script, nothing fetched.
#pragma once

#include <string>

#include "kelvostat/report.h"

namespace kelvostat {

std::string ReportPage(const Report& report, const ReportOptions& options);

}  // namespace kelvostat
