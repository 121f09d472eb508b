// The report to post and to look at: the totals, the top nodes, the traffic
// by day and the load by hour of one or several binary logs, each with a
// label ("IP", "MODEM"), side by side; its tables, which the text to post
// (report_text.h) and the page (report_page.h) both show.
//
// Every figure is a summary's own (NodeSummary, PeriodSummary, HourSummary
// of views.h), so that the report says what nodes, days and hours say
// over the same records.
#pragma once

#include <climits>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kelvostat/nodelist.h"
#include "kelvostat/sheet.h"
#include "kelvostat/text.h"
#include "kelvostat/views.h"
#include "record/hist_rec.h"

namespace kelvostat {

// The summaries of the records of one label, or of all of them.
struct ReportSide {
  std::string Label;
  NodeSummary Nodes;
  PeriodSummary Days{Period::kDay};
  // For a period too long for a bar a day.
  PeriodSummary Weeks{Period::kWeek};
  PeriodSummary Months{Period::kMonth};
  HourSummary Hours;

  void Add(const record::THistRec& rec);
};

class Report {
 public:
  // The most labels side by side, IP and modem: the columns of each and of
  // both must fit the report's width, an online time of years included.
  static constexpr std::size_t kMaxSides = 2;
  // A longer label is cut to this ("standard input" is whole).
  static constexpr std::size_t kMaxLabelWidth = 14;

  // One side a label, in the order given; 1 to kMaxSides of them.
  explicit Report(const std::vector<std::string>& labels);
  void Add(std::size_t side, const record::THistRec& rec);

  const std::vector<ReportSide>& Sides() const noexcept { return sides_; }
  // The records of every side; the one side itself when there is one.
  const ReportSide& All() const noexcept { return sides_.size() == 1 ? sides_.front() : all_; }

 private:
  std::vector<ReportSide> sides_;
  ReportSide all_;
};

struct ReportOptions {
  // The nodes shown, the most traffic first.
  std::size_t Top = 10;
  const TNodelist* Names = nullptr;
  // Text from code page 437 (the box and block glyphs, a nodelist's letters)
  // instead of ASCII only.
  bool Cp437 = false;
  // The user's title (the system's name and address), empty for the one
  // the labels make.
  std::string Title;
  // When the report was made: "2026-12-25 07:40".
  std::string Made;
  // The days asked for (--month, --from, --to), from the first to the last;
  // kNoDay where not asked, and the days of the sessions are the period.
  static constexpr std::int64_t kNoDay = INT64_MIN;
  std::int64_t FirstDay = kNoDay;
  std::int64_t LastDay = kNoDay;
};

// The title: the user's, or "Link statistics of IP and MODEM".
std::string ReportTitle(const Report& report, const ReportOptions& options);
// The period: "2003-11-09 .. 2003-11-11 (3 days)", or "no sessions".
std::string ReportPeriod(const Report& report, const ReportOptions& options);

// A table of the report, as the text and the page both show it: the texts
// as the summaries give them (a nodelist's bytes included, which each form
// makes fit for itself), and beside each row the amounts of its bar, one a
// side.
struct ReportTable {
  struct Row {
    std::vector<std::string> Cells;
    // A line outside the columns (a run of quiet days); no cells then.
    std::string Line;
    bool Total = false;
    std::vector<std::uint64_t> Bar;
  };
  std::string Title;
  std::vector<SheetColumn> Columns;
  std::vector<Row> Rows;
  // What the bars show ("Traffic"), empty for a table without bars; the
  // most of any row's bar, the full width.
  std::string BarName;
  std::uint64_t BarMost = 0;
  // The text leaves the bars of this table to the page.
  bool BarsOnPageOnly = false;
  // What the bars count: bytes, or seconds (the load), for the value axis.
  bool BarsInSeconds = false;
};

// The periods of the traffic table: days up to about two months, weeks up
// to about fourteen months, months beyond, so that a bar stays readable.
inline constexpr std::int64_t kMostDayBars = 62;
inline constexpr std::int64_t kMostWeekBars = 62;

// The totals, the top nodes, the days and the hours.
std::vector<ReportTable> ReportTables(const Report& report, const ReportOptions& options);

}  // namespace kelvostat
