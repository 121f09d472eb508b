// A report as rows of cells under named columns, printed in one of three
// forms: an aligned table for people, CSV (RFC 4180) for spreadsheets, JSON
// Lines for scripts.
//
// A column may have a name in the table, in the data forms (CSV and JSON),
// or in both: the table shows sizes and times as people read them, the data
// forms the numbers they are, and each form leaves out what only the other
// needs (a bar, the numbers of an address).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kelvostat/charset.h"
#include "kelvostat/text.h"

namespace kelvostat {

enum class Format { kTable, kCsv, kJson };

struct SheetColumn {
  // Empty: the column is not in the table, or not in CSV and JSON.
  std::string_view TableName;
  std::string_view DataName;
  Align Alignment = Align::kRight;
  // A table held to a width leaves this column out, the highest first, while
  // the last column would get less than kWantCut; 0: always shown.
  int Drop = 0;
};

struct SheetCell {
  // What the table shows.
  std::string Text;
  // What CSV and JSON hold; JSON writes it bare when Bare (a number, true or
  // false) and as a string otherwise.
  std::string Value;
  bool Bare = false;
  // No value: null in JSON, an empty field in CSV.
  bool Null = false;
  // A bar of the table: drawn at print time as long as the room left allows
  // (see Sheet::FitTo), its amount against the sheet's most.
  bool IsBar = false;
  std::uint64_t BarAmount = 0;
};

SheetCell TextCell(std::string text);
SheetCell NumberCell(std::uint64_t value);
// The table's text beside the number the data forms hold.
SheetCell NumberCell(std::string text, std::uint64_t value);
SheetCell NumberCell(std::string text, std::int64_t value);
SheetCell BoolCell(bool value);
SheetCell NullCell(std::string text);
SheetCell BarCell(std::uint64_t amount);

class Sheet {
 public:
  explicit Sheet(std::vector<SheetColumn> columns) : columns_(std::move(columns)) {}

  void AddRow(std::vector<SheetCell> cells) { rows_.push_back({std::move(cells), {}, false}); }
  // A line of the table outside the columns, such as a run of folded days;
  // the data forms have no such line.
  void AddLine(std::string text) { rows_.push_back({{}, std::move(text), false}); }
  // The totals under a table; the data forms leave them to the tools.
  void AddTotal(std::vector<SheetCell> cells) { rows_.push_back({std::move(cells), {}, true}); }

  // The table's texts (UTF-8, one column a character) are written in
  // `table`, each control character as '?'; CSV and JSON are UTF-8.
  void Print(TextOut& out, Format format, Charset table = Charset::kUtf8) const;

  // The bars' full length and the amount that takes it.
  void SetBars(std::uint64_t most, std::size_t width) {
    barMost_ = most;
    barWidth_ = width;
  }
  // The table is held to `width` columns: a bar column takes the room the
  // others leave (down to kLeastBar), or else the last column, a text, is
  // cut with a mark ('~', or U+2026 when `ellipsis`) down to kLeastCut.
  void FitTo(std::size_t width, bool ellipsis) {
    fitWidth_ = width;
    ellipsis_ = ellipsis;
  }
  // The table's columns in this order, the data forms keeping theirs: a
  // field added at the end of a CSV line may stand beside its kin in the
  // table.
  void SetTableOrder(std::vector<std::size_t> order) { tableOrder_ = std::move(order); }
  static constexpr std::size_t kLeastBar = 5;
  static constexpr std::size_t kLeastCut = 8;
  static constexpr std::size_t kWantCut = 20;

 private:
  struct Row {
    std::vector<SheetCell> Cells;
    std::string Line;
    bool Total;
  };
  void PrintTable(TextOut& out, Charset charset) const;
  void PrintCsv(TextOut& out) const;
  void PrintJson(TextOut& out) const;
  std::vector<SheetColumn> columns_;
  std::vector<Row> rows_;
  std::vector<std::size_t> tableOrder_;
  std::uint64_t barMost_ = 0;
  std::size_t barWidth_ = 0;
  std::size_t fitWidth_ = 0;
  bool ellipsis_ = false;
};

// A CSV field of valid UTF-8: quoted when it holds a comma or a quote, a
// control character (a line end too) written as \u00XX as JSON writes it,
// and a ' before a first = + - or @, which a spreadsheet would take for the
// start of a formula.
void AppendCsvField(std::string& out, std::string_view value);
// A JSON string of valid UTF-8, quotes included; C0, DEL and C1 as \u00XX.
void AppendJsonString(std::string& out, std::string_view value);

}  // namespace kelvostat
