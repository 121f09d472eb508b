/*
 * Builds the cells of a report and prints its rows as an aligned table, CSV or JSON Lines. A cell
 * carries Text for the table and Value for the data forms, so one set of rows serves all three.
 * The table measures every row before it prints, as its column widths come from the widest text;
 * the data forms go through the rows once, a line at a time, in the order the columns were
 * declared. Rows without cells are plain lines, and they and the totals appear in the table only.
 */
#include "kelvostat/sheet.h"

#include <algorithm>
#include <cstdint>

#include "kelvostat/bar.h"
#include "kelvostat/charset.h"

namespace kelvostat {

SheetCell TextCell(std::string text) {
  SheetCell cell;
  // Copied before the move below, which leaves `text` with no dependable content.
  cell.Value = text;
  cell.Text = std::move(text);
  return cell;
}

SheetCell NumberCell(std::uint64_t value) {
  const Field f = Field().AppendUnsigned(value);
  return NumberCell(std::string(f.View()), value);
}

SheetCell NumberCell(std::string text, std::uint64_t value) {
  SheetCell cell;
  cell.Text = std::move(text);
  cell.Value = std::string(Field().AppendUnsigned(value).View());
  cell.Bare = true;
  return cell;
}

SheetCell NumberCell(std::string text, std::int64_t value) {
  SheetCell cell;
  cell.Text = std::move(text);
  // The longest value, the most negative one, takes 20 characters: a sign and 19 digits.
  char digits[24];
  cell.Value.assign(digits, PutSigned(digits, value));
  cell.Bare = true;
  return cell;
}

SheetCell BoolCell(bool value) {
  SheetCell cell;
  cell.Text = cell.Value = value ? "true" : "false";
  cell.Bare = true;
  return cell;
}

namespace {

constexpr char kHex[] = "0123456789abcdef";

// \u00XX of a control character, which is below U+00A0.
void AppendEscape(std::string& out, char32_t c) {
  out.append("\\u00");
  out.push_back(kHex[(c >> 4) & 15]);
  out.push_back(kHex[c & 15]);
}

}  // namespace

SheetCell NullCell(std::string text) {
  SheetCell cell;
  cell.Text = std::move(text);
  // Value stays empty, since the data forms test Null before they look at it.
  cell.Null = true;
  return cell;
}

SheetCell BarCell(std::uint64_t amount) {
  SheetCell cell;
  cell.IsBar = true;
  cell.BarAmount = amount;
  return cell;
}

void AppendCsvField(std::string& out, std::string_view value) {
  const bool formula =
      !value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' || value[0] == '@');
  const bool quoted = value.find_first_of(",\"") != std::string_view::npos;
  if (quoted) out.push_back('"');
  // Inside the quotes, so that it is part of the field: =1,2 becomes "'=1,2".
  if (formula) out.push_back('\'');
  ForEachCharacter(value, [&](char32_t c, std::string_view bytes) {
    if (c == '"') {
      out.append("\"\"");
    } else if (IsControl(c)) {
      AppendEscape(out, c);
    } else {
      out.append(bytes);
    }
  });
  if (quoted) out.push_back('"');
}

void AppendJsonString(std::string& out, std::string_view value) {
  out.push_back('"');
  ForEachCharacter(value, [&](char32_t c, std::string_view bytes) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (IsControl(c)) {
      // DEL and C1 too, which JSON would let through raw: a terminal that
      // shows the JSON would obey them.
      AppendEscape(out, c);
    } else {
      out.append(bytes);
    }
  });
  out.push_back('"');
}

void Sheet::Print(TextOut& out, Format format, Charset table) const {
  switch (format) {
    case Format::kTable:
      PrintTable(out, table);
      break;
    case Format::kCsv:
      PrintCsv(out);
      break;
    case Format::kJson:
      PrintJson(out);
      break;
  }
}

void Sheet::PrintTable(TextOut& out, Charset charset) const {
  std::vector<std::size_t> order = tableOrder_;
  if (order.empty()) {
    for (std::size_t i = 0; i < columns_.size(); ++i) order.push_back(i);
  }
  // A column missing from the table order is left out, like one without a TableName. At least one
  // must remain, since shown.back() and shown.size() - 1 below rely on it.
  std::vector<std::size_t> shown;
  for (const std::size_t i : order) {
    if (!columns_[i].TableName.empty()) shown.push_back(i);
  }
  // Asked of the last column only, which the loop below never drops, so the answer holds for each
  // of its passes.
  bool barColumn = false;
  for (const Row& row : rows_) {
    if (!row.Cells.empty() && row.Cells[shown.back()].IsBar) barColumn = true;
  }
  std::vector<std::size_t> widths;
  std::size_t last = 0;
  std::size_t room = 0;
  // The widths of the columns shown; held to a width, the columns that may
  // go are left out until the last one has room enough.
  for (;;) {
    // Measured anew on each pass: widths go by position in `shown`, which an erase shifts.
    widths.clear();
    for (const std::size_t i : shown) widths.push_back(DisplayWidth(columns_[i].TableName));
    last = shown.size() - 1;
    for (const Row& row : rows_) {
      if (row.Cells.empty()) continue;
      for (std::size_t k = 0; k < shown.size(); ++k) {
        if (barColumn && k == last) continue;
        widths[k] = std::max(widths[k], DisplayWidth(row.Cells[shown[k]].Text));
      }
    }
    std::size_t before = 0;
    // Each column before the last costs its width and two blanks. Held to 60, with 19, 10 and 10
    // before the last, 45 are taken and 15 remain, less than kWantCut; if the last text is longer
    // than 15, a column of 10 may go, and then 27 remain.
    for (std::size_t k = 0; k < last; ++k) before += widths[k] + 2;
    room = fitWidth_ > before ? fitWidth_ - before : 0;
    if (fitWidth_ == 0) break;
    const std::size_t want = barColumn ? std::min(barWidth_, kWantCut) : kWantCut;
    if (room >= want || (!barColumn && widths[last] <= room)) break;
    std::size_t drop = shown.size();
    // The highest Drop goes, the leftmost among equals, one column a pass. The last column is no
    // candidate, whatever its Drop.
    for (std::size_t k = 0; k < last; ++k) {
      const int d = columns_[shown[k]].Drop;
      if (d > 0 && (drop == shown.size() || d > columns_[shown[drop]].Drop)) drop = k;
    }
    if (drop == shown.size()) break;
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  std::size_t barWidth = barWidth_;
  std::size_t cutTo = SIZE_MAX;
  // The least widths win over the fit: with a room of 3 a bar still gets up to 5 columns and a
  // text 8, and the line runs over. The header is not cut, so a long one widens the column
  // further.
  if (fitWidth_ != 0) {
    if (barColumn) {
      barWidth = std::min(barWidth, std::max(room, kLeastBar));
    } else if (widths[last] > room) {
      cutTo = std::max(room, kLeastCut);
      widths[last] = std::max(cutTo, DisplayWidth(columns_[shown[last]].TableName));
    }
  }
  if (barColumn) widths[last] = std::max(widths[last], barWidth);
  const auto textOf = [&](const SheetCell& cell, std::size_t k) -> std::string {
    if (cell.IsBar) return Bar(cell.BarAmount, barMost_, barWidth);
    if (k == last && cutTo != SIZE_MAX) return CutToWidth(cell.Text, cutTo, ellipsis_);
    return cell.Text;
  };
  const auto print = [&](auto textAt) {
    std::string text;
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (k > 0) text.append("  ");
      AppendPadded(text, textAt(k), widths[k], columns_[shown[k]].Alignment);
    }
    // A left-aligned last column would otherwise leave blanks at line ends.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Converted only after padding, because the widths were counted on the UTF-8 text.
    out.Write(ForDisplay(text, charset));
    out.EndLine();
  };
  print([&](std::size_t k) { return std::string(columns_[shown[k]].TableName); });
  for (const Row& row : rows_) {
    if (row.Cells.empty()) {
      out.Write(ForDisplay(row.Line, charset));
      out.EndLine();
    } else {
      print([&](std::size_t k) { return textOf(row.Cells[shown[k]], k); });
    }
  }
}

void Sheet::PrintCsv(TextOut& out) const {
  std::string line;
  for (const SheetColumn& c : columns_) {
    if (c.DataName.empty()) continue;
    if (!line.empty()) line.push_back(',');
    AppendCsvField(line, c.DataName);
  }
  out.Write(line);
  out.EndCsvLine();
  for (const Row& row : rows_) {
    if (row.Cells.empty() || row.Total) continue;
    line.clear();
    // The header's test of an empty line would not do here: a null first field leaves the line
    // empty, and without its comma the later fields would move one column left.
    bool first = true;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].DataName.empty()) continue;
      if (!first) line.push_back(',');
      first = false;
      if (!row.Cells[i].Null) AppendCsvField(line, row.Cells[i].Value);
    }
    out.Write(line);
    out.EndCsvLine();
  }
}

void Sheet::PrintJson(TextOut& out) const {
  std::string line;
  for (const Row& row : rows_) {
    if (row.Cells.empty() || row.Total) continue;
    line.assign("{");
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].DataName.empty()) continue;
      // The brace alone is one character, so a longer line already holds a member.
      if (line.size() > 1) line.push_back(',');
      AppendJsonString(line, columns_[i].DataName);
      line.push_back(':');
      if (row.Cells[i].Null) {
        line.append("null");
      } else if (row.Cells[i].Bare) {
        // Not escaped, so Bare may only go with a Value that is valid JSON as it stands, as the
        // digits, true and false of the cell makers are.
        line.append(row.Cells[i].Value);
      } else {
        AppendJsonString(line, row.Cells[i].Value);
      }
    }
    line.push_back('}');
    out.Write(line);
    out.EndLine();
  }
}

}  // namespace kelvostat
