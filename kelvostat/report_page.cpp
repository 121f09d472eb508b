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
    "tr.total td{border-top:1px solid #999;font-weight:bold}"
    "svg{display:block;width:100%;max-width:40rem;height:auto;margin:.5rem 0}"
    ".s0{fill:#2b6cb0}.s1{fill:#dd6b20}"
    ".axis{stroke:#999;stroke-width:1}.name{font-size:12px;fill:#222}"
    ".legend{margin:.25rem 0;padding:0;list-style:none}"
    ".legend li{display:inline-block;margin-right:1rem}"
    ".legend span{display:inline-block;width:.8rem;height:.8rem;margin-right:.3rem}"
    ".legend .s0{background:#2b6cb0}.legend .s1{background:#dd6b20}"
    ".tick{font-size:11px;fill:#555}"
    "@media (max-width:30rem){main{padding:.5rem}table{font-size:.75rem}"
    "th,td{padding:.1rem .25rem}}";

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

// The height of a bar in a chart of `most`, `full` for the most.
std::uint64_t Scaled(std::uint64_t amount, std::uint64_t most, std::uint64_t full) {
  if (most == 0) return 0;
  return static_cast<std::uint64_t>(
      static_cast<double>(amount) / static_cast<double>(most) * static_cast<double>(full) + 0.5);
}

// Upright bars, one a row with cells but the totals, each side stacked on
// the one before, the first cell of every few rows under its bar.
void AppendColumnChart(std::string& out, const ReportTable& table) {
  std::vector<const ReportTable::Row*> rows;
  for (const ReportTable::Row& row : table.Rows) {
    if (!row.Cells.empty() && !row.Total) rows.push_back(&row);
  }
  if (rows.empty()) return;
  constexpr std::uint64_t kHeight = 150;
  constexpr std::uint64_t kTicks = 16;
  constexpr std::uint64_t kLeastHeight = 4;
  const std::uint64_t step = std::max<std::uint64_t>(10, 600 / rows.size());
  const std::uint64_t barWidth = std::min<std::uint64_t>(step - step / 5, 40);
  const std::uint64_t width = step * rows.size();
  // About 7 units a letter of the ticks, and room between them.
  const std::uint64_t tickWidth = rows.front()->Cells.front().size() * 7 + 12;
  const std::uint64_t every = (tickWidth + step - 1) / step;
  out.append("<svg class=\"chart\" viewBox=\"0 0 ")
      .append(Number(width))
      .append(" ")
      .append(Number(kHeight + kTicks))
      .append("\" role=\"img\" aria-label=\"");
  AppendEscaped(out, table.Title);
  out.append("\">");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint64_t x = i * step + (step - barWidth) / 2;
    std::uint64_t below = 0;
    std::uint64_t sum = 0;
    for (std::size_t side = 0; side < rows[i]->Bar.size(); ++side) {
      sum += rows[i]->Bar[side];
      // Each part ends where the bar of the parts up to it ends; any amount at
      // all shows, as a mark does in the text.
      std::uint64_t top = Scaled(sum, table.BarMost, kHeight - 2);
      if (rows[i]->Bar[side] > 0) top = std::min(std::max(top, below + kLeastHeight), kHeight);
      if (top > below) {
        out.append("<rect class=\"bar s")
            .append(Number(side))
            .append("\" x=\"")
            .append(Number(x))
            .append("\" y=\"")
            .append(Number(kHeight - top))
            .append("\" width=\"")
            .append(Number(barWidth))
            .append("\" height=\"")
            .append(Number(top - below))
            .append("\"><title>");
        AppendEscaped(out, rows[i]->Cells.front());
        out.append("</title></rect>");
      }
      below = std::max(below, top);
    }
    if (i % every == 0 && i * step + tickWidth <= width + step) {
      out.append("<text class=\"tick\" x=\"")
          .append(Number(i * step + 1))
          .append("\" y=\"")
          .append(Number(kHeight + kTicks - 3))
          .append("\">");
      AppendEscaped(out, rows[i]->Cells.front());
      out.append("</text>");
    }
  }
  out.append("<line class=\"axis\" x1=\"0\" y1=\"")
      .append(Number(kHeight))
      .append("\" x2=\"")
      .append(Number(width))
      .append("\" y2=\"")
      .append(Number(kHeight))
      .append("\"/></svg>");
}

// Bars across, one a row, its name (the address) before it.
void AppendBarChart(std::string& out, const ReportTable& table, std::size_t nameColumn) {
  constexpr std::uint64_t kRow = 20;
  constexpr std::uint64_t kNameWidth = 130;
  constexpr std::uint64_t kWidth = 400;
  const std::uint64_t height = std::max<std::uint64_t>(table.Rows.size(), 1) * kRow;
  out.append("<svg class=\"chart\" viewBox=\"0 0 ")
      .append(Number(kNameWidth + kWidth))
      .append(" ")
      .append(Number(height))
      .append("\" role=\"img\" aria-label=\"");
  AppendEscaped(out, table.Title);
  out.append("\">");
  for (std::size_t i = 0; i < table.Rows.size(); ++i) {
    const ReportTable::Row& row = table.Rows[i];
    const std::uint64_t length =
        Scaled(row.Bar.empty() ? 0 : row.Bar.front(), table.BarMost, kWidth);
    out.append("<text class=\"name\" x=\"0\" y=\"").append(Number(i * kRow + 14)).append("\">");
    AppendEscaped(out, row.Cells[nameColumn]);
    out.append("</text>");
    if (length == 0) continue;
    out.append("<rect class=\"bar s0\" x=\"")
        .append(Number(kNameWidth))
        .append("\" y=\"")
        .append(Number(i * kRow + 3))
        .append("\" width=\"")
        .append(Number(length))
        .append("\" height=\"")
        .append(Number(kRow - 6))
        .append("\"/>");
  }
  out.append("</svg>");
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

void AppendTable(std::string& out, const ReportTable& table) {
  const auto cellClass = [&](std::size_t i) {
    return table.Columns[i].Alignment == Align::kLeft ? " class=\"l\"" : "";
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
      AppendEscaped(out, row.Cells[i]);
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
      if (table.BarsOnPageOnly) {
        // The top nodes: the address names the bar.
        AppendBarChart(out, table, 1);
      } else {
        AppendLegend(out, report);
        AppendColumnChart(out, table);
      }
    }
    AppendTable(out, table);
    out.append("</section>\n");
  }
  out.append("</main></body></html>\n");
  return out;
}

}  // namespace kelvostat
