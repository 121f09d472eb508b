#include "kelvostat/report_page.h"

namespace kelvostat {

std::string ReportPage(const Report& report, const ReportOptions& options) {
  (void)options;
  return ReportTitle(report);
}

}  // namespace kelvostat
