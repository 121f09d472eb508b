#include "kelvostat/report_page.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "kelvostat/charset.h"

namespace kelvostat {
namespace {

// The page's style: one column that fits a phone and is held to a reading
// width on a wide screen; a table wider than the screen scrolls in its own
// box, never the page.
constexpr std::string_view kStyle =
    "body{font-family:system-ui,sans-serif;color:#222;background:#fff;margin:0}"
    "main{max-width:60rem;margin:0 auto;padding:1rem}"
    "h1{font-size:1.4rem;margin:0 0 .25rem}h2{font-size:1.1rem;margin:1.5rem 0 .5rem}"
    ".period{margin:0;color:#555}"
    ".table{overflow-x:auto}"
    "table{border-collapse:collapse;font-size:.85rem;font-variant-numeric:tabular-nums}"
    "th,td{padding:.15rem .5rem;text-align:right;white-space:nowrap}"
    "th{border-bottom:1px solid #999}.l{text-align:left}"
    "td.w{white-space:normal;min-width:6rem;overflow-wrap:anywhere}"
    "tr.total td{border-top:1px solid #999;font-weight:bold}"
    "svg{display:block;width:100%;max-width:30rem;height:auto;margin:.5rem 0}"
    ".s0{fill:#2b6cb0}.s1{fill:#dd6b20}"
    ".axis{stroke:#999;stroke-width:1}.grid{stroke:#ddd;stroke-width:1}"
    ".name{font-size:11px;fill:#222}"
    ".legend{margin:.25rem 0;padding:0;list-style:none}"
    ".legend li{display:inline-block;margin-right:1rem}"
    ".legend span{display:inline-block;width:.8rem;height:.8rem;margin-right:.3rem}"
    ".legend .s0{background:#2b6cb0}.legend .s1{background:#dd6b20}"
    ".tick{font-size:11px;fill:#555}"
    // On a phone the tables keep to the screen: less room between the
    // columns, and the columns a chart's hover tells left out.
    "@media (max-width:30rem){main{padding:.5rem}table{font-size:.75rem}"
    "th,td{padding:.1rem .2rem}td{white-space:normal}td.w{min-width:0}.o{display:none}}"
    ".n{white-space:nowrap}";

// Text for HTML, which is UTF-8 like the page: the markup characters as
// references, a control character as U+FFFD, which shows where it stood
// and drives nothing.
void AppendEscaped(std::string& out, std::string_view text) {
  ForEachCharacter(text, [&](char32_t c, std::string_view bytes) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&#39;");
        break;
      default:
        if (IsControl(c)) {
          out.append("&#xFFFD;");
        } else {
          out.append(bytes);
        }
    }
  });
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

std::string Number(std::uint64_t value) {
  return std::string(Field().AppendUnsigned(value).View());
}

// The charts are drawn in a box 360 units wide, about a phone's width in
// pixels, so that their 11-unit labels never show under 11 px: on a wider
// screen the box grows to 30rem and the labels with it.
constexpr double kChartWidth = 360;
// About the width of a character of the labels, in units.
constexpr double kCharWidth = 6.2;

// A coordinate to a tenth of a unit, written without the locale.
std::string Coord(double value) {
  if (value < 0) value = 0;
  const auto tenths = static_cast<std::uint64_t>(value * 10 + 0.5);
  std::string text = Number(tenths / 10);
  if (tenths % 10 != 0) text.append(".").append(Number(tenths % 10));
  return text;
}

// The lines of a value axis: a round step (1, 2 or 5 times a power of ten of
// the unit shown) and as many of them as reach the most, the last at or
// above it; each with its label.
struct Axis {
  double Top = 1;  // the value of the chart's full height
  std::vector<std::pair<double, std::string>> Lines;
};

Axis ValueAxis(std::uint64_t most, bool seconds, std::size_t larger = 0) {
  Axis axis;
  if (most == 0) return axis;
  double unit = 1;
  std::string unitName = seconds ? "s" : "B";
  if (seconds) {
    if (most >= 2 * 3600) {
      unit = 3600;
      unitName = "h";
    } else if (most >= 120) {
      unit = 60;
      unitName = "min";
    }
  } else {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    for (std::size_t k = 1;
         k < std::size(kUnits) && (static_cast<double>(most) >= unit * 1024 || k <= larger); ++k) {
      unit *= 1024;
      unitName = kUnits[k];
    }
  }
  const double scaled = static_cast<double>(most) / unit;
  // About four lines.
  double step = 1;
  while (step * 10 <= scaled / 4) step *= 10;
  while (step > scaled / 4 && step > 0.1) step /= 10;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (step * factor * 5 >= scaled) {
      step *= factor;
      break;
    }
  }
  const auto count = static_cast<std::uint64_t>(scaled / step - 1e-9) + 1;
  for (std::uint64_t n = 1; n <= count; ++n) {
    const double value = step * static_cast<double>(n);
    const auto tenths = static_cast<std::uint64_t>(value * 10 + 0.5);
    std::string label = Number(tenths / 10);
    if (tenths % 10 != 0) label.append(".").append(Number(tenths % 10));
    axis.Lines.push_back({value * unit, label + " " + unitName});
  }
  axis.Top = axis.Lines.back().first;
  // A top line of 1024 of a unit or more reads as the next unit: 1.5 MiB,
  // not 1500 KiB.
  if (!seconds && axis.Top / unit >= 1024 && unit < 1024.0 * 1024 * 1024 * 1024) {
    std::size_t k = 0;
    for (double u = unit; u > 1; u /= 1024) ++k;
    return ValueAxis(most, seconds, k + 1);
  }
  return axis;
}

// What a bar's hover tells: the row's name (its left-aligned cells) and each
// of its figures under its column's name.
std::string BarTitle(const ReportTable& table, const ReportTable::Row& row, const Report& report) {
  std::string name;
  std::string figures;
  const auto add = [&figures](std::string_view what, std::string_view value) {
    if (!figures.empty()) figures.append(", ");
    figures.append(what).append(" ").append(value);
  };
  bool sidesShown = false;
  for (std::size_t i = 0; i < row.Cells.size() && i < table.Columns.size(); ++i) {
    const SheetColumn& column = table.Columns[i];
    if (row.Cells[i].empty() || column.TableName.empty() || column.TableName == "#") continue;
    if (column.Alignment == Align::kLeft && column.TableName != "System") {
      if (!name.empty()) name.append(" ");
      name.append(row.Cells[i]);
      continue;
    }
    add(column.TableName, row.Cells[i]);
    if (report.Sides().size() > 1 && column.TableName == report.Sides().front().Label) {
      sidesShown = true;
    }
  }
  // Each label's part, where the table has no column of it.
  if (!sidesShown && row.Bar.size() > 1) {
    for (std::size_t side = 0; side < row.Bar.size() && side < report.Sides().size(); ++side) {
      add(report.Sides()[side].Label,
          table.BarsInSeconds
              ? std::string(OnlineText(static_cast<std::int64_t>(row.Bar[side])).View())
              : std::string(SizeText(row.Bar[side]).View()));
    }
  }
  return name + ": " + figures;
}

void AppendText(std::string& out, const char* cssClass, double x, double y, const char* anchor,
                std::string_view text) {
  out.append("<text class=\"").append(cssClass).append("\" x=\"").append(Coord(x));
  out.append("\" y=\"").append(Coord(y)).append("\"");
  if (anchor != nullptr) out.append(" text-anchor=\"").append(anchor).append("\"");
  out.append(">");
  AppendEscaped(out, text);
  out.append("</text>");
}

void AppendRect(std::string& out, std::size_t side, double x, double y, double width,
                double height) {
  out.append("<rect class=\"bar s")
      .append(Number(side))
      .append("\" x=\"")
      .append(Coord(x))
      .append("\" y=\"")
      .append(Coord(y))
      .append("\" width=\"")
      .append(Coord(width))
      .append("\" height=\"")
      .append(Coord(height))
      .append("\"/>");
}

// Upright bars, one a row with cells but the totals, each side stacked on
// the one before, a value axis of round numbers at the left and the first
// cell of every few rows under its bar.
void AppendColumnChart(std::string& out, const ReportTable& table, const Report& report) {
  std::vector<const ReportTable::Row*> rows;
  for (const ReportTable::Row& row : table.Rows) {
    if (!row.Cells.empty() && !row.Total) rows.push_back(&row);
  }
  if (rows.empty()) return;
  constexpr double kLeft = 52;
  constexpr double kTop = 8;
  constexpr double kHeight = 150;
  constexpr double kTicks = 18;
  constexpr double kLeastHeight = 4;
  const Axis axis = ValueAxis(table.BarMost, table.BarsInSeconds);
  const double plot = kChartWidth - kLeft - 4;
  const double step = plot / static_cast<double>(rows.size());
  const double barWidth = std::max(step * 0.8, 1.0);
  const double labelWidth =
      static_cast<double>(rows.front()->Cells.front().size()) * kCharWidth + 10;
  const auto every = static_cast<std::size_t>(labelWidth / step) + 1;
  const double base = kTop + kHeight;
  out.append("<svg class=\"chart\" viewBox=\"0 0 ")
      .append(Coord(kChartWidth))
      .append(" ")
      .append(Coord(base + kTicks))
      .append("\" role=\"img\" aria-label=\"");
  AppendEscaped(out, table.Title);
  out.append("\">");
  for (const auto& [value, label] : axis.Lines) {
    const double y = base - value / axis.Top * kHeight;
    out.append("<line class=\"grid\" x1=\"")
        .append(Coord(kLeft))
        .append("\" y1=\"")
        .append(Coord(y))
        .append("\" x2=\"")
        .append(Coord(kChartWidth - 4))
        .append("\" y2=\"")
        .append(Coord(y))
        .append("\"/>");
    AppendText(out, "tick", kLeft - 4, y + 4, "end", label);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double x = kLeft + static_cast<double>(i) * step + (step - barWidth) / 2;
    out.append("<g><title>");
    AppendEscaped(out, BarTitle(table, *rows[i], report));
    out.append("</title>");
    double below = 0;
    std::uint64_t sum = 0;
    for (std::size_t side = 0; side < rows[i]->Bar.size(); ++side) {
      sum += rows[i]->Bar[side];
      // Each part ends where the bar of the parts up to it ends; any amount
      // at all shows.
      double top = static_cast<double>(sum) / axis.Top * kHeight;
      if (rows[i]->Bar[side] > 0) top = std::min(std::max(top, below + kLeastHeight), kHeight);
      if (top > below) AppendRect(out, side, x, base - top, barWidth, top - below);
      below = std::max(below, top);
    }
    out.append("</g>");
    const double labelX = kLeft + static_cast<double>(i) * step;
    if (i % every == 0 && labelX + labelWidth - 10 <= kChartWidth) {
      AppendText(out, "tick", labelX, base + kTicks - 4, nullptr, rows[i]->Cells.front());
    }
  }
  out.append("<line class=\"axis\" x1=\"")
      .append(Coord(kLeft))
      .append("\" y1=\"")
      .append(Coord(base))
      .append("\" x2=\"")
      .append(Coord(kChartWidth - 4))
      .append("\" y2=\"")
      .append(Coord(base))
      .append("\"/></svg>");
}

// Bars across, one a row, its name (the address) before it, each side
// stacked on the one before, and a value axis of round numbers under them.
void AppendBarChart(std::string& out, const ReportTable& table, std::size_t nameColumn,
                    const Report& report) {
  constexpr double kRow = 20;
  constexpr double kNameWidth = 100;
  constexpr double kTicks = 18;
  const double plot = kChartWidth - kNameWidth - 8;
  const Axis axis = ValueAxis(table.BarMost, table.BarsInSeconds);
  const double height = static_cast<double>(std::max<std::size_t>(table.Rows.size(), 1)) * kRow;
  out.append("<svg class=\"chart\" viewBox=\"0 0 ")
      .append(Coord(kChartWidth))
      .append(" ")
      .append(Coord(height + kTicks))
      .append("\" role=\"img\" aria-label=\"");
  AppendEscaped(out, table.Title);
  out.append("\">");
  for (const auto& [value, label] : axis.Lines) {
    const double x = kNameWidth + value / axis.Top * plot;
    out.append("<line class=\"grid\" x1=\"")
        .append(Coord(x))
        .append("\" y1=\"0\" x2=\"")
        .append(Coord(x))
        .append("\" y2=\"")
        .append(Coord(height))
        .append("\"/>");
    AppendText(out, "tick", x, height + kTicks - 4, "end", label);
  }
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const ReportTable::Row& row = table.Rows[i];
    const double y = static_cast<double>(i) * kRow;
    AppendText(out, "name", 0, y + 14, nullptr, row.Cells[nameColumn]);
    out.append("<g><title>");
    AppendEscaped(out, BarTitle(table, row, report));
    out.append("</title>");
    double left = 0;
    std::uint64_t sum = 0;
    for (std::size_t side = 0; side < row.Bar.size(); ++side) {
      sum += row.Bar[side];
      double right = static_cast<double>(sum) / axis.Top * plot;
      if (row.Bar[side] > 0) right = std::max(right, left + 1);
      if (right > left) AppendRect(out, side, kNameWidth + left, y + 3, right - left, kRow - 6);
      left = std::max(left, right);
    }
    out.append("</g>");
  }
  out.append("<line class=\"axis\" x1=\"")
      .append(Coord(kNameWidth))
      .append("\" y1=\"0\" x2=\"")
      .append(Coord(kNameWidth))
      .append("\" y2=\"")
      .append(Coord(height))
      .append("\"/></svg>");
}

void AppendLegend(std::string& out, const Report& report) {
  if (report.Sides().size() < 2) return;
  out.append("<ul class=\"legend\">");
  for (std::size_t i = 0; i < report.Sides().size(); ++i) {
    out.append("<li><span class=\"s").append(Number(i)).append("\"></span>");
    AppendEscaped(out, report.Sides()[i].Label);
    out.append("</li>");
  }
  out.append("</ul>");
}

// A figure of a table held together ("12.1 GiB", "2024-W01"), but for a
// break after the days of "46 days 01:37:41", so that on a phone a table
// keeps to the screen; a name wraps as text does.
void AppendCell(std::string& out, std::string_view text, bool name) {
  if (name) {
    AppendEscaped(out, text);
    return;
  }
  const std::size_t days = text.find("day");
  const std::size_t blank = days == std::string_view::npos ? days : text.find(' ', days);
  out.append("<span class=\"n\">");
  AppendEscaped(out, text.substr(0, blank));
  if (blank != std::string_view::npos) {
    out.append("</span> <span class=\"n\">");
    AppendEscaped(out, text.substr(blank + 1));
  }
  out.append("</span>");
}

void AppendTable(std::string& out, const ReportTable& table) {
  // Left-aligned; left out on a phone (what the text drops first for want of
  // room); a name, which wraps.
  const auto cellClass = [&](std::size_t i) -> std::string {
    std::string classes;
    const SheetColumn& column = table.Columns[i];
    if (column.Alignment == Align::kLeft) classes += " l";
    if (column.Drop > 0 || column.TableName == "#") classes += " o";
    if (column.TableName == "System") classes += " w";
    return classes.empty() ? std::string() : " class=\"" + classes.substr(1) + "\"";
  };
  out.append("<div class=\"table\"><table><thead><tr>");
  for (std::size_t i = 0; i < table.Columns.size(); ++i) {
    out.append("<th").append(cellClass(i)).append(">");
    AppendEscaped(out, table.Columns[i].TableName);
    out.append("</th>");
  }
  out.append("</tr></thead><tbody>");
  for (const ReportTable::Row& row : table.Rows) {
    if (row.Cells.empty()) {
      out.append("<tr><td class=\"l\" colspan=\"")
          .append(Number(table.Columns.size()))
          .append("\">");
      AppendEscaped(out, row.Line);
      out.append("</td></tr>");
      continue;
    }
    out.append(row.Total ? "<tr class=\"total\">" : "<tr>");
    for (std::size_t i = 0; i < row.Cells.size(); ++i) {
      out.append("<td").append(cellClass(i)).append(">");
      AppendCell(out, row.Cells[i], table.Columns[i].TableName == "System");
      out.append("</td>");
    }
    out.append("</tr>");
  }
  out.append("</tbody></table></div>");
}

}  // namespace

std::string ReportPage(const Report& report, const ReportOptions& options) {
  const std::string title = Escaped(ReportTitle(report, options));
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>";
  out.append(title)
      .append("</title><style>")
      .append(kStyle)
      .append("</style></head>\n<body><main>");
  out.append("<h1>").append(title).append("</h1><p class=\"period\">Period: ");
  AppendEscaped(out, ReportPeriod(report, options));
  if (!options.Made.empty()) {
    out.append(" &middot; made ");
    AppendEscaped(out, options.Made);
  }
  out.append("</p>\n");
  for (const ReportTable& table : ReportTables(report, options)) {
    out.append("<section><h2>");
    AppendEscaped(out, table.Title);
    out.append("</h2>");
    if (!table.BarName.empty()) {
      AppendLegend(out, report);
      if (table.BarsOnPageOnly) {
        // The top nodes: the address names the bar.
        AppendBarChart(out, table, 1, report);
      } else {
        AppendColumnChart(out, table, report);
      }
    }
    AppendTable(out, table);
    out.append("</section>\n");
  }
  out.append("</main></body></html>\n");
  return out;
}

}  // namespace kelvostat
