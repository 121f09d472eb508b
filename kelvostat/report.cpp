/*
 * Gathers session records into summaries, one set for each label and one for all labels together,
 * and turns them into a title, a period and four tables. A record enters through Report::Add,
 * which feeds its side and, when there are several sides, the whole as well. The table builders
 * only read the summaries: the whole comes from All(), the columns of the labels from SideColumns,
 * which is empty for a single label so that no figure stands twice. A table holds the figures of
 * the moment it is built, so the records must be added first.
 */
#include "kelvostat/report.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "kelvostat/calendar.h"
#include "kelvostat/charset.h"

namespace kelvostat {

// Each summary takes the same record, which is what lets the totals of one table agree with those
// of another. A summary left out here would stay empty in the report.
void ReportSide::Add(const record::THistRec& rec) {
  Nodes.Add(rec);
  Days.Add(rec);
  Weeks.Add(rec);
  Months.Add(rec);
  Hours.Add(rec);
}

Report::Report(const std::vector<std::string>& labels) {
  for (const std::string& label : labels) {
    sides_.emplace_back();
    // A label comes from the command line: any bytes.
    sides_.back().Label = CutToWidth(ValidUtf8(label), kMaxLabelWidth, false);
  }
  // This name heads a column only when there are several sides; with one, All() is that side and
  // shows its own label.
  all_.Label = "All";
}

// The side is the label's place in the constructor's list, from 0, and is not checked here, so the
// caller must keep it below the number of labels. With one side, all_ stays empty, since All()
// never returns it then.
void Report::Add(std::size_t side, const record::THistRec& rec) {
  sides_[side].Add(rec);
  if (sides_.size() > 1) all_.Add(rec);
}

std::string ReportTitle(const Report& report, const ReportOptions& options) {
  // From the command line: any bytes.
  if (!options.Title.empty()) return ValidUtf8(options.Title);
  std::string title = "Link statistics of ";
  const auto& sides = report.Sides();
  for (std::size_t i = 0; i < sides.size(); ++i) {
    // The last label is joined by a word, the ones between by commas: two labels give "A and B",
    // three would give "A, B and C".
    if (i > 0) title.append(i + 1 == sides.size() ? " and " : ", ");
    title.append(sides[i].Label);
  }
  return title;
}

std::string ReportPeriod(const Report& report, const ReportOptions& options) {
  const auto& days = report.All().Days.Periods();
  // Without sessions the answer is the same even when days were asked for, and the begin and
  // rbegin below are not reached on an empty container.
  if (days.empty()) return "no sessions";
  // The days asked for, so that a month reads as the whole month.
  const std::int64_t first =
      options.FirstDay != ReportOptions::kNoDay ? options.FirstDay : days.begin()->first;
  const std::int64_t last =
      options.LastDay != ReportOptions::kNoDay ? options.LastDay : days.rbegin()->first;
  // Both ends count: from 2003-11-09 to 2003-11-11 the difference is 2, and the period is 3 days.
  const std::uint64_t count = static_cast<std::uint64_t>(last - first + 1);
  return std::string(DateText(first).View()) + " .. " + std::string(DateText(last).View()) + " (" +
         std::string(Field().AppendUnsigned(count).View()) + (count == 1 ? " day)" : " days)");
}

namespace {

std::string Number(std::uint64_t value) {
  return std::string(Field().AppendUnsigned(value).View());
}
std::string Size(std::uint64_t bytes) {
  return std::string(SizeText(bytes).View());
}
std::string Online(std::int64_t seconds) {
  return std::string(OnlineText(seconds).View());
}

// The sides shown as columns of their own: none beside the whole when there
// is only one.
std::vector<const ReportSide*> SideColumns(const Report& report) {
  // The pointers lead into the report's own sides, so they hold only while the report lives.
  std::vector<const ReportSide*> sides;
  if (report.Sides().size() > 1) {
    for (const ReportSide& side : report.Sides()) sides.push_back(&side);
  }
  return sides;
}

ReportTable TotalsTable(const Report& report) {
  ReportTable table;
  table.Title = "Totals";
  table.Columns.push_back({"", "", Align::kLeft});
  std::vector<const ReportSide*> sides = SideColumns(report);
  // The whole goes last, after the labels; with a single label it is the only column of figures.
  sides.push_back(&report.All());
  for (const ReportSide* side : sides) table.Columns.push_back({side->Label, "", Align::kRight});
  std::vector<Totals> totals;
  for (const ReportSide* side : sides) totals.push_back(side->Nodes.All());
  // Builds a row by calling cell once for each column's totals, in the order the columns were
  // added, so that figures and headings stay aligned.
  const auto row = [&](std::string name, auto cell) {
    ReportTable::Row r;
    r.Cells.push_back(std::move(name));
    for (const Totals& t : totals) r.Cells.push_back(cell(t));
    table.Rows.push_back(std::move(r));
  };
  row("Sessions", [](const Totals& t) { return Number(t.Sessions); });
  row("  incoming", [](const Totals& t) { return Number(t.Incoming); });
  row("  outgoing", [](const Totals& t) { return Number(t.Outgoing); });
  row("  completed", [](const Totals& t) { return Number(t.Completed); });
  row("  failed", [](const Totals& t) { return Number(t.Failed()); });
  row("  password-protected", [](const Totals& t) { return Number(t.Protected); });
  row("Received", [](const Totals& t) { return Size(t.BytesReceived); });
  row("  files", [](const Totals& t) { return Number(t.FilesReceived); });
  row("Sent", [](const Totals& t) { return Size(t.BytesSent); });
  row("  files", [](const Totals& t) { return Number(t.FilesSent); });
  row("Online", [](const Totals& t) { return Online(t.OnlineSeconds); });
  return table;
}

ReportTable TopNodesTable(const Report& report, const ReportOptions& options) {
  const NodeSummary& nodes = report.All().Nodes;
  const std::vector<NodeSummary::Entry> top = nodes.Ranked(SortKey::kTraffic, options.Top);
  ReportTable table;
  // Counts the nodes found, not those asked for: with Top at 10 and four nodes ranked, the title
  // says 4.
  table.Title = "Top " + Number(top.size()) + " nodes by traffic";
  const Align r = Align::kRight;
  // Short of room for the names, the text leaves out the online time, then
  // the failed sessions.
  table.Columns = {{"#", "", r},         {"Address", "", Align::kLeft}, {"Sessions", "", r},
                   {"Failed", "", r, 1}, {"Received", "", r},           {"Sent", "", r},
                   {"Online", "", r, 2}};
  if (options.Names != nullptr) table.Columns.push_back({"System", "", Align::kLeft});
  table.BarName = "Traffic";
  table.BarsOnPageOnly = true;
  // Traffic by node key, one map a side in column order, so that splitting a bar is a lookup for
  // each side. It stays empty for a single label.
  std::vector<std::unordered_map<std::uint64_t, std::uint64_t>> sideTraffic;
  for (const ReportSide* side : SideColumns(report)) {
    auto& own = sideTraffic.emplace_back();
    for (const NodeSummary::Entry& e : side->Nodes.Ranked(SortKey::kKey, 0)) {
      own[e.Key] = e.Sums.Traffic();
    }
  }
  for (std::size_t i = 0; i < top.size(); ++i) {
    const Totals& t = top[i].Sums;
    ReportTable::Row row;
    row.Cells = {Number(i + 1),          nodes.KeyText(top[i].Key), Number(t.Sessions),
                 Number(t.Failed()),     Size(t.BytesReceived),     Size(t.BytesSent),
                 Online(t.OnlineSeconds)};
    if (options.Names != nullptr) {
      const NodelistEntry* entry = NodeSummary::NamesOfKey(options.Names, top[i].Key);
      // A node the nodelist does not know still gets a cell, an empty one, because the System
      // column was added for the whole table.
      row.Cells.push_back(entry != nullptr ? entry->Name : std::string());
    }
    // Split by label, as the other charts are.
    if (sideTraffic.empty()) {
      row.Bar = {t.Traffic()};
    } else {
      for (const auto& own : sideTraffic) {
        const auto found = own.find(top[i].Key);
        // The zero keeps a side's amount at its own place: a node with 500 bytes on the first side
        // alone gives 500 and 0, not a bar of one part.
        row.Bar.push_back(found != own.end() ? found->second : 0);
      }
    }
    // Measured by the node's whole traffic, not by its largest part, since the parts together make
    // up one bar.
    table.BarMost = std::max(table.BarMost, t.Traffic());
    table.Rows.push_back(std::move(row));
  }
  return table;
}

// The period of each bar of the traffic table, by the days the report spans.
Period TrafficPeriod(const Report& report) {
  const auto& days = report.All().Days.Periods();
  if (days.empty()) return Period::kDay;
  // Counts from the first day with sessions to the last, quiet days between included. 62 days
  // still give a bar a day, 63 to 434 (62 times 7) a bar a week, and 435 or more a bar a month.
  const std::int64_t span = days.rbegin()->first - days.begin()->first + 1;
  if (span <= kMostDayBars) return Period::kDay;
  if (span <= kMostWeekBars * 7) return Period::kWeek;
  return Period::kMonth;
}

const PeriodSummary& PeriodsOf(const ReportSide& side, Period period) {
  if (period == Period::kWeek) return side.Weeks;
  if (period == Period::kMonth) return side.Months;
  return side.Days;
}

ReportTable DaysTable(const Report& report) {
  const std::vector<const ReportSide*> sides = SideColumns(report);
  // Chosen once from the whole and used for the sides too; their summaries must be of the same
  // period, or the keys looked up below would not match.
  const Period period = TrafficPeriod(report);
  const PeriodSummary& days = PeriodsOf(report.All(), period);
  const bool byDay = period == Period::kDay;
  ReportTable table;
  table.Title =
      byDay ? "Traffic by day" : (period == Period::kWeek ? "Traffic by week" : "Traffic by month");
  const Align r = Align::kRight;
  table.Columns = {
      {byDay ? "Date" : (period == Period::kWeek ? "Week" : "Month"), "", Align::kLeft},
      // The weekday or the week's first day, which its bar's hover tells, is
      // left out on a phone.
      {byDay ? "Day" : "From", "", Align::kLeft, 1},
      {"Sessions", "", r},
      {"Traffic", "", r}};
  for (const ReportSide* side : sides) table.Columns.push_back({side->Label, "", r});
  // A month's first day is its name.
  if (period == Period::kMonth) table.Columns.erase(table.Columns.begin() + 1);
  table.BarName = "Traffic";
  // The amounts of one bar: the whole's traffic when no side has a column, otherwise one amount a
  // side, with 0 where a side has nothing under the key.
  const auto parts = [&](std::int64_t key, const Totals* all) {
    std::vector<std::uint64_t> bar;
    if (sides.empty()) {
      bar.push_back(all != nullptr ? all->Traffic() : 0);
    } else {
      for (const ReportSide* side : sides) {
        const Totals* t = PeriodsOf(*side, period).Find(key);
        bar.push_back(t != nullptr ? t->Traffic() : 0);
      }
    }
    return bar;
  };
  for (const PeriodSummary::TimelineRow& day : days.Timeline()) {
    ReportTable::Row row;
    // A folded run stands for several quiet periods and carries only its line of text, so it skips
    // the cells, the bar and the maximum.
    if (day.Folded > 0) {
      row.Line = days.FoldedText(day);
      table.Rows.push_back(std::move(row));
      continue;
    }
    const Totals none;
    const Totals& t = day.Sums != nullptr ? *day.Sums : none;
    row.Cells = {days.KeyText(day.Key),
                 byDay ? std::string(WeekdayName(day.Key)) : std::string(DateText(day.Key).View()),
                 Number(t.Sessions), Size(t.Traffic())};
    // Drops the cell of the column removed for months. The sides' cells come after this, so the
    // position is the same as in the columns.
    if (period == Period::kMonth) row.Cells.erase(row.Cells.begin() + 1);
    for (const ReportSide* side : sides) {
      const Totals* own = PeriodsOf(*side, period).Find(day.Key);
      row.Cells.push_back(Size(own != nullptr ? own->Traffic() : 0));
    }
    row.Bar = parts(day.Key, day.Sums);
    table.BarMost = std::max(table.BarMost, t.Traffic());
    table.Rows.push_back(std::move(row));
  }
  // Taken from the node summary, which was fed the same records as the periods. The total row gets
  // no bar and is kept out of BarMost, which would otherwise shrink the bars above it.
  const Totals all = report.All().Nodes.All();
  ReportTable::Row total;
  total.Total = true;
  total.Cells = {"Total", "", Number(all.Sessions), Size(all.Traffic())};
  // The blank second cell must go for months here as well, or the total's figures would stand one
  // column too far right.
  if (period == Period::kMonth) total.Cells.erase(total.Cells.begin() + 1);
  for (const ReportSide* side : sides) total.Cells.push_back(Size(side->Nodes.All().Traffic()));
  table.Rows.push_back(std::move(total));
  return table;
}

ReportTable HoursTable(const Report& report) {
  const std::vector<const ReportSide*> sides = SideColumns(report);
  const HourSummary& hours = report.All().Hours;
  ReportTable table;
  table.Title = "Load by hour of day";
  const Align r = Align::kRight;
  table.Columns = {{"Hour", "", Align::kLeft}, {"Sessions", "", r}, {"Busy", "", r}};
  for (const ReportSide* side : sides) table.Columns.push_back({side->Label, "", r});
  table.BarName = "Load";
  table.BarsInSeconds = true;
  // All 24 hours get a row, quiet ones included, so the table's length does not depend on the
  // records.
  for (std::size_t hour = 0; hour < 24; ++hour) {
    ReportTable::Row row;
    row.Cells = {HourSummary::HourText(hour), Number(hours.Starts(hour).Sessions),
                 Online(hours.Busy(hour))};
    for (const ReportSide* side : sides) {
      row.Cells.push_back(Online(side->Hours.Busy(hour)));
      // Bars hold unsigned amounts, so the busy seconds must not be negative: -1 would turn into
      // an enormous bar.
      row.Bar.push_back(static_cast<std::uint64_t>(side->Hours.Busy(hour)));
    }
    // With a single label the loop above adds nothing, and the whole's load becomes the one part
    // of the bar.
    if (sides.empty()) row.Bar.push_back(static_cast<std::uint64_t>(hours.Busy(hour)));
    table.BarMost = std::max(table.BarMost, static_cast<std::uint64_t>(hours.Busy(hour)));
    table.Rows.push_back(std::move(row));
  }
  ReportTable::Row total;
  total.Total = true;
  total.Cells = {"Total", Number(hours.AllStarts().Sessions), Online(hours.AllBusy())};
  for (const ReportSide* side : sides) total.Cells.push_back(Online(side->Hours.AllBusy()));
  table.Rows.push_back(std::move(total));
  return table;
}

}  // namespace

std::vector<ReportTable> ReportTables(const Report& report, const ReportOptions& options) {
  return {TotalsTable(report), TopNodesTable(report, options), DaysTable(report),
          HoursTable(report)};
}

}  // namespace kelvostat
