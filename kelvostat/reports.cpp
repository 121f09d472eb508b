#include "kelvostat/reports.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "kelvostat/calendar.h"

namespace kelvostat {
namespace {

using converter::THistRec;

Field Unsigned(std::uint64_t value) {
  Field f;
  f.AppendUnsigned(value);
  return f;
}

// A table whose column widths are measured on its cells before it is printed.
class Table {
 public:
  struct Column {
    std::string_view Header;
    Align Alignment;
  };

  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}

  void AddRow(std::vector<std::string> cells) { rows_.push_back({std::move(cells), {}}); }
  // A line outside the columns.
  void AddLine(std::string text) { rows_.push_back({{}, std::move(text)}); }

  void Print(TextOut& out) const {
    std::vector<std::size_t> widths;
    for (const Column& c : columns_) widths.push_back(c.Header.size());
    for (const Row& row : rows_) {
      for (std::size_t i = 0; i < row.Cells.size(); ++i) {
        widths[i] = std::max(widths[i], row.Cells[i].size());
      }
    }
    std::vector<std::string> headers;
    for (const Column& c : columns_) headers.emplace_back(c.Header);
    PrintCells(out, headers, widths);
    for (const Row& row : rows_) {
      if (row.Cells.empty()) {
        out.Write(row.Line);
        out.EndLine();
      } else {
        PrintCells(out, row.Cells, widths);
      }
    }
  }

 private:
  struct Row {
    std::vector<std::string> Cells;
    std::string Line;
  };

  void PrintCells(TextOut& out, const std::vector<std::string>& cells,
                  const std::vector<std::size_t>& widths) const {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text.append("  ");
      AppendPadded(text, cells[i], widths[i], columns_[i].Alignment);
    }
    // A left-aligned last column would otherwise leave blanks at line ends.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out.Write(text);
    out.EndLine();
  }

  std::vector<Column> columns_;
  std::vector<Row> rows_;
};

std::string Cell(const Field& f) {
  return std::string(f.View());
}
std::string Cell(std::uint64_t value) {
  return Cell(Unsigned(value));
}

// ---- list -------------------------------------------------------------------

// Where each column of a text line starts and ends. The widths take any value
// of the field, so every line has the same length.
constexpr std::size_t kGap = 2;
constexpr std::size_t kStartAt = kMaxAddressWidth + kGap;
constexpr std::size_t kDurationEnd = kStartAt + kDateTimeWidth + kGap + kMaxDurationWidth;
constexpr std::size_t kReceivedEnd = kDurationEnd + kGap + 10;      // 4294967295
constexpr std::size_t kFilesReceivedEnd = kReceivedEnd + kGap + 5;  // "Files"
constexpr std::size_t kSentEnd = kFilesReceivedEnd + kGap + 10;
constexpr std::size_t kFilesSentEnd = kSentEnd + kGap + 5;
constexpr std::size_t kFlagsAt = kFilesSentEnd + kGap;
constexpr std::size_t kLineLength = kFlagsAt + 5;  // "Flags"

void PutRight(char* end, std::string_view text) {
  std::memcpy(end - text.size(), text.data(), text.size());
}

// A line of blanks at the end of the text, for the columns to be put in.
char* NewLine(TextOut& out) {
  char* line = out.Room(kLineLength);
  std::memset(line, ' ', kLineLength);
  return line;
}

// The line ends at its last letter: the flags are four wide, their header five.
void EndLine(TextOut& out, char* line, std::size_t flagsWidth) {
  out.Commit(line + kFlagsAt + flagsWidth);
  out.EndLine();
}

}  // namespace

void ListWriter::AddHeader() {
  started_ = true;
  switch (format_) {
    case ListFormat::kText: {
      char* line = NewLine(out_);
      PutText(line, "Address");
      PutText(line + kStartAt, "Start");
      PutRight(line + kDurationEnd, "Duration");
      PutRight(line + kReceivedEnd, "Received");
      PutRight(line + kFilesReceivedEnd, "Files");
      PutRight(line + kSentEnd, "Sent");
      PutRight(line + kFilesSentEnd, "Files");
      PutText(line + kFlagsAt, "Flags");
      EndLine(out_, line, 5);
      break;
    }
    case ListFormat::kCsv:
      out_.Write(
          "Zone,Net,Node,Point,StartTime,Duration,BytesReceived,BytesSent,FilesReceived,"
          "FilesSent,Flags");
      out_.EndLine();
      break;
    case ListFormat::kJson:
      break;
  }
}

void ListWriter::Finish() {
  if (!started_) AddHeader();
}

void ListWriter::Add(const THistRec& rec) {
  if (!started_) AddHeader();
  switch (format_) {
    case ListFormat::kText:
      AddText(rec);
      break;
    case ListFormat::kCsv:
      AddCsv(rec);
      break;
    case ListFormat::kJson:
      AddJson(rec);
      break;
  }
}

void ListWriter::AddText(const THistRec& rec) {
  char* line = NewLine(out_);
  PutAddress(line, rec);
  PutStart(line + kStartAt, rec.StartTime);
  PutDurationBefore(line + kDurationEnd, rec.Duration);
  PutUnsignedBefore(line + kReceivedEnd, ReceivedBytes(rec));
  PutUnsignedBefore(line + kFilesReceivedEnd, rec.FilesReceived);
  PutUnsignedBefore(line + kSentEnd, SentBytes(rec));
  PutUnsignedBefore(line + kFilesSentEnd, rec.FilesSent);
  PutFlags(line + kFlagsAt, rec.Flags);
  EndLine(out_, line, 4);
}

char* ListWriter::PutStart(char* out, std::int64_t seconds) {
  // The records stand in time order, so the date of one is mostly the date
  // of the one before: the calendar is worked out once a day.
  const std::int64_t day = DayOfTime(seconds);
  if (!dateKnown_ || day != dateDay_) {
    PutDate(date_, day);
    dateDay_ = day;
    dateKnown_ = true;
  }
  std::memcpy(out, date_, sizeof date_);
  out[sizeof date_] = ' ';
  return PutTimeOfDay(out + sizeof date_ + 1, seconds - day * kSecondsPerDay);
}

// Spreadsheets read the date and the letters as they stand; the numbers stay
// numbers so that they can be summed.
void ListWriter::AddCsv(const THistRec& rec) {
  char* p = PutUnsigned(out_.Room(128), rec.Zone);
  *p++ = ',';
  p = PutUnsigned(p, rec.Net);
  *p++ = ',';
  p = PutUnsigned(p, rec.Node);
  *p++ = ',';
  p = PutUnsigned(p, rec.Point);
  *p++ = ',';
  p = PutStart(p, rec.StartTime);
  *p++ = ',';
  p = PutSigned(p, rec.Duration);
  *p++ = ',';
  p = PutUnsigned(p, ReceivedBytes(rec));
  *p++ = ',';
  p = PutUnsigned(p, SentBytes(rec));
  *p++ = ',';
  p = PutUnsigned(p, rec.FilesReceived);
  *p++ = ',';
  p = PutUnsigned(p, rec.FilesSent);
  *p++ = ',';
  p = PutFlags(p, rec.Flags);
  out_.Commit(p);
  out_.EndLine();
}

// Scripts get the record's own numbers under the record's own field names.
void ListWriter::AddJson(const THistRec& rec) {
  char* p = PutText(out_.Room(256), "{\"Zone\":");
  p = PutUnsigned(p, rec.Zone);
  p = PutUnsigned(PutText(p, ",\"Net\":"), rec.Net);
  p = PutUnsigned(PutText(p, ",\"Node\":"), rec.Node);
  p = PutUnsigned(PutText(p, ",\"Point\":"), rec.Point);
  p = PutSigned(PutText(p, ",\"StartTime\":"), rec.StartTime);
  p = PutSigned(PutText(p, ",\"Duration\":"), rec.Duration);
  p = PutUnsigned(PutText(p, ",\"BytesReceived\":"), ReceivedBytes(rec));
  p = PutUnsigned(PutText(p, ",\"BytesSent\":"), SentBytes(rec));
  p = PutUnsigned(PutText(p, ",\"FilesReceived\":"), rec.FilesReceived);
  p = PutUnsigned(PutText(p, ",\"FilesSent\":"), rec.FilesSent);
  p = PutUnsigned(PutText(p, ",\"Flags\":"), rec.Flags);
  *p++ = '}';
  out_.Commit(p);
  out_.EndLine();
}

// ---- totals -----------------------------------------------------------------

void Totals::Add(const THistRec& rec) noexcept {
  ++Sessions;
  if (rec.Flags & converter::hfIncoming) ++Incoming;
  if (rec.Flags & converter::hfOutgoing) ++Outgoing;
  if (rec.Flags & converter::hfCompleted) ++Completed;
  if (rec.Flags & converter::hfPasswordProtected) ++Protected;
  BytesReceived += ReceivedBytes(rec);
  BytesSent += SentBytes(rec);
  FilesReceived += rec.FilesReceived;
  FilesSent += rec.FilesSent;
  if (rec.Duration > 0) OnlineSeconds += rec.Duration;
}

void Totals::Add(const Totals& other) noexcept {
  Sessions += other.Sessions;
  Incoming += other.Incoming;
  Outgoing += other.Outgoing;
  Completed += other.Completed;
  Protected += other.Protected;
  BytesReceived += other.BytesReceived;
  BytesSent += other.BytesSent;
  FilesReceived += other.FilesReceived;
  FilesSent += other.FilesSent;
  OnlineSeconds += other.OnlineSeconds;
}

// ---- nodes ------------------------------------------------------------------

namespace {

// The address as one number whose order is the order of the addresses.
std::uint64_t AddressKey(const THistRec& rec) noexcept {
  return std::uint64_t{rec.Zone} << 48 | std::uint64_t{rec.Net} << 32 |
         std::uint64_t{rec.Node} << 16 | rec.Point;
}

// Addresses differ mostly in their low bits (node, point); a multiplicative
// hash carries those into the high half of the product, which picks the slot.
std::size_t SlotOf(std::uint64_t key, std::size_t mask) noexcept {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

Field AddressOfKey(std::uint64_t key) {
  THistRec rec{};
  rec.Zone = static_cast<std::uint16_t>(key >> 48);
  rec.Net = static_cast<std::uint16_t>(key >> 32);
  rec.Node = static_cast<std::uint16_t>(key >> 16);
  rec.Point = static_cast<std::uint16_t>(key);
  return AddressText(rec);
}

std::vector<std::string> NodeCells(std::string address, const Totals& t) {
  return {std::move(address),
          Cell(t.Sessions),
          Cell(t.Incoming),
          Cell(t.Outgoing),
          Cell(t.Completed),
          Cell(t.Failed()),
          Cell(t.Protected),
          Cell(t.BytesReceived),
          Cell(t.FilesReceived),
          Cell(t.BytesSent),
          Cell(t.FilesSent),
          Cell(OnlineText(t.OnlineSeconds)),
          Cell(ThroughputText(t.Traffic(), t.OnlineSeconds))};
}

}  // namespace

void NodeSummary::Add(const THistRec& rec) {
  Find(AddressKey(rec)).Add(rec);
}

Totals& NodeSummary::Find(std::uint64_t key) {
  // Grown at half full, so that probe runs stay short.
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = SlotOf(key, mask);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.Index == kFree) {
      slot = Slot{key, static_cast<std::uint32_t>(entries_.size())};
      entries_.push_back(Entry{key, Totals{}});
      return entries_.back().Sums;
    }
    if (slot.Key == key) return entries_[slot.Index].Sums;
  }
}

void NodeSummary::Grow() {
  std::vector<Slot> slots(slots_.empty() ? 1024 : 2 * slots_.size());
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t index = 0; index < entries_.size(); ++index) {
    std::size_t i = SlotOf(entries_[index].Key, mask);
    while (slots[i].Index != kFree) i = (i + 1) & mask;
    slots[i] = Slot{entries_[index].Key, index};
  }
  slots_ = std::move(slots);
}

void NodeSummary::Print(TextOut& out, Order order) const {
  std::vector<const Entry*> sorted;
  sorted.reserve(entries_.size());
  for (const Entry& e : entries_) sorted.push_back(&e);
  std::sort(sorted.begin(), sorted.end(), [order](const Entry* a, const Entry* b) {
    if (order == Order::kTraffic && a->Sums.Traffic() != b->Sums.Traffic()) {
      return a->Sums.Traffic() > b->Sums.Traffic();
    }
    return a->Key < b->Key;
  });

  const Align l = Align::kLeft;
  const Align r = Align::kRight;
  Table table({{"Address", l},
               {"Sessions", r},
               {"In", r},
               {"Out", r},
               {"Completed", r},
               {"Failed", r},
               {"Protected", r},
               {"Received", r},
               {"Files", r},
               {"Sent", r},
               {"Files", r},
               {"Online", r},
               {"Throughput", r}});
  Totals all;
  for (const Entry* e : sorted) {
    table.AddRow(NodeCells(Cell(AddressOfKey(e->Key)), e->Sums));
    all.Add(e->Sums);
  }
  table.AddRow(NodeCells("Total", all));
  table.Print(out);
}

// ---- days -------------------------------------------------------------------

void DaySummary::Add(const THistRec& rec) {
  const std::int64_t day = DayOfTime(rec.StartTime);
  if (last_ == nullptr || day != lastDay_) {
    // A map's elements stay where they are when others are added, so the
    // pointer outlives later insertions.
    last_ = &days_[day];
    lastDay_ = day;
  }
  last_->Add(rec);
}

namespace {

std::string Bar(std::uint64_t traffic, std::uint64_t busiest) {
  if (traffic == 0 || busiest == 0) return {};
  // Rounded up, so that a day with any traffic at all shows a mark.
  const double share = static_cast<double>(traffic) / static_cast<double>(busiest);
  const auto width =
      static_cast<std::size_t>(std::ceil(share * static_cast<double>(DaySummary::kBarWidth)));
  return std::string(std::min(width, DaySummary::kBarWidth), '#');
}

std::vector<std::string> DayCells(std::string date, std::string weekday, const Totals& t,
                                  std::string bar) {
  return {std::move(date),       std::move(weekday), Cell(t.Sessions),
          Cell(t.BytesReceived), Cell(t.BytesSent),  Cell(OnlineText(t.OnlineSeconds)),
          std::move(bar)};
}

}  // namespace

void DaySummary::Print(TextOut& out) const {
  std::uint64_t busiest = 0;
  for (const auto& [day, totals] : days_) busiest = std::max(busiest, totals.Traffic());

  const Align l = Align::kLeft;
  const Align r = Align::kRight;
  Table table({{"Date", l},
               {"Day", l},
               {"Sessions", r},
               {"Received", r},
               {"Sent", r},
               {"Online", r},
               {"Traffic", l}});
  Totals all;
  bool first = true;
  std::int64_t previous = 0;
  for (const auto& [day, totals] : days_) {
    // The days between two days with sessions are shown as well, so that a
    // quiet day stands out instead of vanishing from the calendar.
    const std::int64_t empty = first ? 0 : day - previous - 1;
    if (empty > kMaxEmptyDaysShown) {
      table.AddLine(Cell(DateText(previous + 1)) + " .. " + Cell(DateText(day - 1)) +
                    "  no sessions for " + Cell(Unsigned(static_cast<std::uint64_t>(empty))) +
                    " days");
    } else {
      for (std::int64_t d = previous + 1; d < day && !first; ++d) {
        table.AddRow(DayCells(Cell(DateText(d)), std::string(WeekdayName(d)), Totals{}, {}));
      }
    }
    table.AddRow(DayCells(Cell(DateText(day)), std::string(WeekdayName(day)), totals,
                          Bar(totals.Traffic(), busiest)));
    all.Add(totals);
    first = false;
    previous = day;
  }
  table.AddRow(DayCells("Total", "", all, {}));
  table.Print(out);
}

}  // namespace kelvostat
