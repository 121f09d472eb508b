#include "kelvostat/report_text.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "kelvostat/bar.h"
#include "kelvostat/charset.h"
#include "kelvostat/sheet.h"

namespace kelvostat {
namespace {

class StringSink : public TextSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// The glyphs of the sides' bars, and the rule under the title.
struct Glyphs {
  std::string_view Bars[Report::kMaxSides];
  std::string_view Rule;
};
constexpr Glyphs kAsciiGlyphs = {{"#", "="}, "="};
// The full block and the medium shade, and the double rule, in UTF-8 as all
// the text is until its lines are written in code page 437.
constexpr Glyphs kCp437Glyphs = {{"\u2588", "\u2592"}, "\u2550"};

void PrintTable(std::vector<std::string>& lines, const ReportTable& table, const Report& report,
                const Glyphs& glyphs) {
  lines.push_back(table.Title);
  const bool bars = !table.BarName.empty() && !table.BarsOnPageOnly;
  if (bars && report.Sides().size() > 1) {
    std::string legend = "(";
    for (std::size_t i = 0; i < report.Sides().size(); ++i) {
      if (i > 0) legend.append("  ");
      legend.append(glyphs.Bars[i]).append(" ").append(report.Sides()[i].Label);
    }
    lines.push_back(legend + ")");
  }
  std::vector<SheetColumn> columns = table.Columns;
  // The sheet shows only named columns: the first column of the totals,
  // which has none, gets a blank.
  if (columns.front().TableName.empty()) columns.front().TableName = " ";
  const bool named = columns.back().TableName == "System";
  Sheet sheet(std::move(columns));
  // A name too long is cut with a mark, within the report's width.
  if (named) sheet.FitTo(kReportWidth, false);
  for (const ReportTable::Row& row : table.Rows) {
    if (row.Cells.empty()) {
      sheet.AddLine(row.Line);
      continue;
    }
    std::vector<SheetCell> cells;
    for (const std::string& cell : row.Cells) cells.push_back(TextCell(cell));
    if (row.Total) {
      sheet.AddTotal(std::move(cells));
    } else {
      sheet.AddRow(std::move(cells));
    }
  }
  StringSink sink;
  TextOut out(sink, "\n");
  sheet.Print(out, Format::kTable);
  out.Flush();
  std::vector<std::string> printed;
  for (std::size_t at = 0; at < sink.text.size();) {
    const std::size_t end = sink.text.find('\n', at);
    printed.push_back(sink.text.substr(at, end - at));
    at = end + 1;
  }
  if (bars) {
    std::size_t widest = 0;
    for (const std::string& line : printed) widest = std::max(widest, DisplayWidth(line));
    const std::size_t room = kReportWidth > widest + 2 ? kReportWidth - widest - 2 : 0;
    // The header and the table's rows, each of one line; a bar after a row
    // with cells.
    for (std::size_t i = 1; i < printed.size() && i <= table.Rows.size(); ++i) {
      const ReportTable::Row& row = table.Rows[i - 1];
      if (row.Cells.empty() || row.Bar.empty()) continue;
      const std::string bar =
          StackedBar(row.Bar, table.BarMost, room, std::span(glyphs.Bars, row.Bar.size()));
      if (bar.empty()) continue;
      printed[i].append(widest - DisplayWidth(printed[i]), ' ');
      printed[i].append("  ").append(bar);
    }
  }
  lines.insert(lines.end(), printed.begin(), printed.end());
}

}  // namespace

void PrintTextReport(TextOut& out, const Report& report, const ReportOptions& options) {
  const Glyphs& glyphs = options.Cp437 ? kCp437Glyphs : kAsciiGlyphs;
  std::vector<std::string> lines;
  const std::string title = ReportTitle(report, options);
  lines.push_back(title);
  std::string rule;
  for (std::size_t i = 0; i < std::min(DisplayWidth(title), kReportWidth); ++i) {
    rule.append(glyphs.Rule);
  }
  lines.push_back(rule);
  lines.push_back("Period: " + ReportPeriod(report, options));
  if (!options.Made.empty()) lines.push_back("Made:   " + options.Made);
  for (const ReportTable& table : ReportTables(report, options)) {
    lines.emplace_back();
    PrintTable(lines, table, report, glyphs);
  }
  for (std::string& line : lines) {
    // A line cut short, mostly a long system name, ends in a mark.
    if (DisplayWidth(line) > kReportWidth) line = CutToWidth(line, kReportWidth, false);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.Write(ForDisplay(line, options.Cp437 ? Charset::kCp437 : Charset::kAscii));
    out.EndLine();
  }
}

}  // namespace kelvostat
