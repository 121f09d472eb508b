#include "kelvostat/views.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "kelvostat/bar.h"
#include "kelvostat/calendar.h"

namespace kelvostat {
namespace {

using record::THistRec;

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

// The narrow line: the address (wider ones push the rest on), the start,
// the duration (left out when a name takes its room), the sizes shortened,
// the flags, and a name in the room left to 80 columns.
constexpr std::size_t kNarrowAddress = 13;  // 2:5020/1234.0
constexpr std::size_t kNarrowDuration = 8;  // 23:59:59
constexpr std::size_t kNarrowSize = 10;     // 1023.9 KiB

void AppendRight(std::string& line, std::string_view text, std::size_t width) {
  AppendPadded(line.append(kGap, ' '), text, width, Align::kRight);
}

}  // namespace

void ListWriter::AddNarrowText(const THistRec& rec) {
  std::string line(AddressText(rec).View());
  line.resize(std::max(line.size(), kNarrowAddress), ' ');
  char start[kDateTimeWidth];
  PutStart(start, rec.StartTime);
  line.append(kGap, ' ').append(start, sizeof start);
  if (names_ == nullptr) AppendRight(line, DurationText(rec.Duration).View(), kNarrowDuration);
  AppendRight(line, SizeText(ReceivedBytes(rec)).View(), kNarrowSize);
  AppendRight(line, SizeText(SentBytes(rec)).View(), kNarrowSize);
  line.append(kGap, ' ').append(FlagsText(rec.Flags).View());
  if (const NodelistEntry* entry = NamesOf(names_, rec.Zone, rec.Net, rec.Node)) {
    // Under the header's "System": the flags are four wide, their header five.
    const std::size_t at = line.size() + kGap + 1;
    const std::size_t room = kNarrowWidth > at + 8 ? kNarrowWidth - at : 8;
    line.append(kGap + 1, ' ');
    line.append(ForDisplay(CutToWidth(entry->Name, room, terminal_ == Charset::kUtf8), terminal_));
  }
  out_.Write(line);
  out_.EndLine();
}

void ListWriter::AddHeader() {
  started_ = true;
  switch (format_) {
    case ListFormat::kText: {
      if (!wide_) {
        std::string line = "Address";
        line.resize(kNarrowAddress, ' ');
        line.append(kGap, ' ').append("Start");
        line.resize(line.size() + kDateTimeWidth - 5, ' ');
        if (names_ == nullptr) AppendRight(line, "Duration", kNarrowDuration);
        AppendRight(line, "Received", kNarrowSize);
        AppendRight(line, "Sent", kNarrowSize);
        line.append(kGap, ' ').append(names_ != nullptr ? "Flags  System" : "Flags");
        out_.Write(line);
        out_.EndLine();
        break;
      }
      char* line = NewLine(out_);
      PutText(line, "Address");
      PutText(line + kStartAt, "Start");
      PutRight(line + kDurationEnd, "Duration");
      PutRight(line + kReceivedEnd, "Received");
      PutRight(line + kFilesReceivedEnd, "Files");
      PutRight(line + kSentEnd, "Sent");
      PutRight(line + kFilesSentEnd, "Files");
      PutText(line + kFlagsAt, "Flags");
      if (names_ != nullptr) {
        out_.Commit(PutText(line + kFlagsAt, "Flags  System"));
        out_.EndLine();
      } else {
        EndLine(out_, line, 5);
      }
      break;
    }
    case ListFormat::kCsv:
      out_.Write(
          "Address,Start,Zone,Net,Node,Point,StartTime,Duration,BytesReceived,BytesSent,"
          "FilesReceived,FilesSent,Flags,Incoming,Outgoing,Completed,PasswordProtected");
      if (names_ != nullptr) out_.Write(",System,Location,Sysop");
      out_.EndCsvLine();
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
      if (wide_) {
        AddText(rec);
      } else {
        AddNarrowText(rec);
      }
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
  const NodelistEntry* entry = NamesOf(names_, rec.Zone, rec.Net, rec.Node);
  if (entry == nullptr) {
    EndLine(out_, line, 4);
    return;
  }
  // Under the header's "System": the flags are four wide, their header five.
  out_.Commit(line + kFlagsAt + 4);
  out_.Write("   ");
  out_.Write(ForDisplay(entry->Name, terminal_));
  out_.EndLine();
}

void ListWriter::AddNames(const THistRec& rec) {
  const NodelistEntry* entry = NamesOf(names_, rec.Zone, rec.Net, rec.Node);
  const NodelistEntry none;
  const NodelistEntry& e = entry != nullptr ? *entry : none;
  std::string text;
  const std::string_view fields[] = {e.Name, e.Location, e.Sysop};
  if (format_ == ListFormat::kCsv) {
    for (const std::string_view field : fields) {
      text.push_back(',');
      AppendCsvField(text, field);
    }
  } else {
    const std::string_view keys[] = {",\"System\":", ",\"Location\":", ",\"Sysop\":"};
    for (std::size_t i = 0; i < 3; ++i) {
      text.append(keys[i]);
      AppendJsonString(text, fields[i]);
    }
  }
  out_.Write(text);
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

namespace {

constexpr std::string_view kTrue = "true";
constexpr std::string_view kFalse = "false";

char* PutBool(char* out, bool value) {
  return PutText(out, value ? kTrue : kFalse);
}

// The four flags, each a boolean, after `separator` and (for JSON) the name.
template <class PutName>
char* PutFlagBooleans(char* p, std::uint16_t flags, PutName putName) {
  p = PutBool(putName(p, "Incoming"), (flags & record::hfIncoming) != 0);
  p = PutBool(putName(p, "Outgoing"), (flags & record::hfOutgoing) != 0);
  p = PutBool(putName(p, "Completed"), (flags & record::hfCompleted) != 0);
  return PutBool(putName(p, "PasswordProtected"), (flags & record::hfPasswordProtected) != 0);
}

}  // namespace

// The record's own fields, with the address and the start as people write
// them and the flags as booleans beside them, so that a spreadsheet needs no
// formula to read them. No field begins with a sign: a negative duration
// has the ' that keeps a spreadsheet from reading a formula.
void ListWriter::AddCsv(const THistRec& rec) {
  char* p = PutAddress(out_.Room(192), rec);
  *p++ = ',';
  p = PutStart(p, rec.StartTime);
  *p++ = ',';
  p = PutUnsigned(p, rec.Zone);
  *p++ = ',';
  p = PutUnsigned(p, rec.Net);
  *p++ = ',';
  p = PutUnsigned(p, rec.Node);
  *p++ = ',';
  p = PutUnsigned(p, rec.Point);
  *p++ = ',';
  p = PutSigned(p, rec.StartTime);
  *p++ = ',';
  if (rec.Duration < 0) *p++ = '\'';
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
  p = PutUnsigned(p, rec.Flags);
  p = PutFlagBooleans(p, rec.Flags, [](char* at, std::string_view) {
    *at = ',';
    return at + 1;
  });
  out_.Commit(p);
  if (names_ != nullptr) AddNames(rec);
  out_.EndCsvLine();
}

// Scripts get the record's own numbers under the record's own field names,
// and beside them the address, the start as the mailer's local time (no zone
// letter: the log's time is not UTC) and the flags as booleans.
void ListWriter::AddJson(const THistRec& rec) {
  char* p = PutAddress(PutText(out_.Room(384), "{\"Address\":\""), rec);
  p = PutStart(PutText(p, "\",\"Start\":\""), rec.StartTime);
  p = PutUnsigned(PutText(p, "\",\"Zone\":"), rec.Zone);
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
  p = PutFlagBooleans(p, rec.Flags, [](char* at, std::string_view name) {
    at = PutText(PutText(at, ",\""), name);
    return PutText(at, "\":");
  });
  if (names_ != nullptr) {
    out_.Commit(p);
    AddNames(rec);
    p = out_.Room(1);
  }
  *p++ = '}';
  out_.Commit(p);
  out_.EndLine();
}

const NodelistEntry* NamesOf(const TNodelist* names, std::uint16_t zone, std::uint16_t net,
                             std::uint16_t node) noexcept {
  return names == nullptr ? nullptr : names->Find(zone, net, node);
}

// ---- totals -----------------------------------------------------------------

void Totals::Add(const THistRec& rec) noexcept {
  ++Sessions;
  if (rec.Flags & record::hfIncoming) ++Incoming;
  if (rec.Flags & record::hfOutgoing) ++Outgoing;
  if (rec.Flags & record::hfCompleted) ++Completed;
  if (rec.Flags & record::hfPasswordProtected) ++Protected;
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

// ---- the rows of a summary -------------------------------------------------

namespace {

// The columns of a Totals. Nodes show every count in the table; periods and
// hours only the sessions, the bytes and the time, the rest in the data forms.
enum class TotalsStyle { kNodes, kPeriods, kHours };

// The table's columns of the totals: every one (wide), or the few that fit
// 80 columns beside the others.
void AddTotalsColumns(std::vector<SheetColumn>& columns, TotalsStyle style, bool wide,
                      bool online = true) {
  const bool all = style == TotalsStyle::kNodes && wide;
  const auto table = [all](std::string_view name) { return all ? name : std::string_view(); };
  const Align r = Align::kRight;
  columns.push_back({"Sessions", "Sessions", r});
  columns.push_back({table("In"), "Incoming", r});
  columns.push_back({table("Out"), "Outgoing", r});
  columns.push_back({table("Completed"), "Completed", r});
  columns.push_back({style == TotalsStyle::kNodes ? std::string_view("Failed") : std::string_view(),
                     "Failed", r});
  columns.push_back({table("Protected"), "PasswordProtected", r});
  columns.push_back({"Received", "BytesReceived", r});
  columns.push_back({table("Files"), "FilesReceived", r});
  columns.push_back({"Sent", "BytesSent", r});
  columns.push_back({table("Files"), "FilesSent", r});
  const bool shownOnline = style != TotalsStyle::kHours && (wide || online);
  // Narrow, a name wants the room more than the online time, and that more
  // than the failed sessions.
  columns.push_back({shownOnline ? "Online" : "", "OnlineSeconds", r, wide ? 0 : 2});
  if (style == TotalsStyle::kNodes && !wide) columns[columns.size() - 7].Drop = 1;
  if (all) columns.push_back({"Throughput", "", r});
}

SheetCell SizeCell(std::uint64_t bytes, bool human) {
  if (!human) return NumberCell(bytes);
  return NumberCell(std::string(SizeText(bytes).View()), bytes);
}

void AddTotalsCells(std::vector<SheetCell>& row, const Totals& t, TotalsStyle style, bool human,
                    bool wide) {
  row.push_back(NumberCell(t.Sessions));
  row.push_back(NumberCell(t.Incoming));
  row.push_back(NumberCell(t.Outgoing));
  row.push_back(NumberCell(t.Completed));
  row.push_back(NumberCell(t.Failed()));
  row.push_back(NumberCell(t.Protected));
  row.push_back(SizeCell(t.BytesReceived, human));
  row.push_back(NumberCell(t.FilesReceived));
  row.push_back(SizeCell(t.BytesSent, human));
  row.push_back(NumberCell(t.FilesSent));
  row.push_back(NumberCell(std::string(OnlineText(t.OnlineSeconds).View()), t.OnlineSeconds));
  if (style == TotalsStyle::kNodes && wide) {
    row.push_back(TextCell(std::string(ThroughputText(t.Traffic(), t.OnlineSeconds).View())));
  }
}

// The number a row is sorted by.
std::uint64_t SortValue(const Totals& t, SortKey sort, std::int64_t online) {
  switch (sort) {
    case SortKey::kSessions:
      return t.Sessions;
    case SortKey::kReceived:
      return t.BytesReceived;
    case SortKey::kSent:
      return t.BytesSent;
    case SortKey::kFailed:
      return t.Failed();
    case SortKey::kOnline:
      return static_cast<std::uint64_t>(online);
    case SortKey::kTraffic:
    case SortKey::kDefault:
    case SortKey::kKey:
      break;
  }
  return t.Traffic();
}

// Orders rows, each a key, its totals and its online time: by the key when
// the sort is kKey, otherwise the most first, ties by key; then keeps the
// first `top` (all for 0).
template <class Row, class Sums, class Online>
void Rank(std::vector<Row>& rows, SortKey sort, std::size_t top, Sums sums, Online online) {
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    if (sort != SortKey::kKey) {
      const std::uint64_t x = SortValue(sums(a), sort, online(a));
      const std::uint64_t y = SortValue(sums(b), sort, online(b));
      if (x != y) return x > y;
    }
    return a.Key < b.Key;
  });
  if (top != 0 && rows.size() > top) rows.resize(top);
}

}  // namespace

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

THistRec RecOfKey(std::uint64_t key) {
  THistRec rec{};
  rec.Zone = static_cast<std::uint16_t>(key >> 48);
  rec.Net = static_cast<std::uint16_t>(key >> 32);
  rec.Node = static_cast<std::uint16_t>(key >> 16);
  rec.Point = static_cast<std::uint16_t>(key);
  return rec;
}

// zone:net/node.point of an address, zone:net/node of a node, zone:net of a
// net.
std::string GroupText(std::uint64_t key, NodeSummary::Grouping grouping) {
  const THistRec rec = RecOfKey(key);
  Field f;
  switch (grouping) {
    case NodeSummary::Grouping::kAddress:
      return std::string(AddressText(rec).View());
    case NodeSummary::Grouping::kNode:
      f.AppendUnsigned(rec.Zone).Append(':').AppendUnsigned(rec.Net).Append('/');
      f.AppendUnsigned(rec.Node);
      break;
    case NodeSummary::Grouping::kNet:
      f.AppendUnsigned(rec.Zone).Append(':').AppendUnsigned(rec.Net);
      break;
  }
  return std::string(f.View());
}

}  // namespace

void NodeSummary::Add(const THistRec& rec) {
  std::uint64_t key = AddressKey(rec);
  if (grouping_ == Grouping::kNode) key &= ~std::uint64_t{0xFFFF};
  if (grouping_ == Grouping::kNet) key &= ~std::uint64_t{0xFFFFFFFF};
  Find(key).Add(rec);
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

std::vector<NodeSummary::Entry> NodeSummary::Ranked(SortKey sort, std::size_t top) const {
  std::vector<Entry> rows(entries_.begin(), entries_.end());
  Rank(
      rows, sort == SortKey::kDefault ? SortKey::kTraffic : sort, top,
      [](const Entry& e) -> const Totals& { return e.Sums; },
      [](const Entry& e) { return e.Sums.OnlineSeconds; });
  return rows;
}

Totals NodeSummary::All() const noexcept {
  Totals all;
  for (const Entry& e : entries_) all.Add(e.Sums);
  return all;
}

std::string NodeSummary::KeyText(std::uint64_t key) const {
  return GroupText(key, grouping_);
}

const NodelistEntry* NodeSummary::NamesOfKey(const TNodelist* names, std::uint64_t key) noexcept {
  const THistRec rec = RecOfKey(key);
  return NamesOf(names, rec.Zone, rec.Net, rec.Node);
}

void NodeSummary::Print(TextOut& out, const ViewOptions& view) const {
  const std::vector<Entry> rows = Ranked(view.Sort, view.Top);

  const bool node = grouping_ != Grouping::kNet;
  const bool point = grouping_ == Grouping::kAddress;
  std::vector<SheetColumn> columns = {{"Address", "Address", Align::kLeft},
                                      {"", "Zone"},
                                      {"", "Net"},
                                      {"", node ? "Node" : ""},
                                      {"", point ? "Point" : ""}};
  AddTotalsColumns(columns, TotalsStyle::kNodes, view.Wide);
  const bool named = view.Names != nullptr;
  if (named) {
    // Narrow, the name alone, cut to the room left.
    columns.push_back({"System", "System", Align::kLeft});
    columns.push_back({view.Wide ? "Location" : "", "Location", Align::kLeft});
    columns.push_back({view.Wide ? "Sysop" : "", "Sysop", Align::kLeft});
  }
  Sheet sheet(std::move(columns));
  if (!view.Wide) sheet.FitTo(kNarrowWidth, view.Terminal == Charset::kUtf8);
  const bool human = view.Human || !view.Wide;
  const auto cells = [&](std::string name, std::uint64_t key, const Totals& t,
                         const NodelistEntry* entry) {
    const THistRec rec = RecOfKey(key);
    std::vector<SheetCell> row = {TextCell(std::move(name)), NumberCell(rec.Zone),
                                  NumberCell(rec.Net), NumberCell(rec.Node), NumberCell(rec.Point)};
    AddTotalsCells(row, t, TotalsStyle::kNodes, human, view.Wide);
    if (named) {
      const NodelistEntry none;
      const NodelistEntry& e = entry != nullptr ? *entry : none;
      row.push_back(TextCell(e.Name));
      row.push_back(TextCell(e.Location));
      row.push_back(TextCell(e.Sysop));
    }
    return row;
  };
  for (const Entry& e : rows) {
    sheet.AddRow(cells(KeyText(e.Key), e.Key, e.Sums, NamesOfKey(view.Names, e.Key)));
  }
  sheet.AddTotal(cells("Total", 0, All(), nullptr));
  sheet.Print(out, view.Form, view.Terminal);
}

// ---- calendar periods --------------------------------------------------------

namespace {

// The key of a day's period: the day itself, the Monday of its week, the
// month counted from year 0, or the year.
std::int64_t PeriodKey(Period period, std::int64_t day) {
  switch (period) {
    case Period::kDay:
      return day;
    case Period::kWeek:
      return day - WeekdayOfDay(day);
    case Period::kMonth: {
      const CivilDate date = CivilFromDays(day);
      return date.Year * 12 + date.Month - 1;
    }
    case Period::kYear:
      break;
  }
  return CivilFromDays(day).Year;
}

// How far one period's key is from the next one's.
std::int64_t PeriodStep(Period period) {
  return period == Period::kWeek ? 7 : 1;
}

std::string PeriodText(Period period, std::int64_t key) {
  Field f;
  switch (period) {
    case Period::kDay:
      return std::string(DateText(key).View());
    case Period::kWeek: {
      // The ISO week: the year of its Thursday, counted from that year's
      // first week with a Thursday.
      const std::int64_t thursday = key + 3;
      const std::int64_t year = CivilFromDays(thursday).Year;
      const std::int64_t week = (thursday - DaysFromCivil({year, 1, 1})) / 7 + 1;
      f.AppendUnsigned(static_cast<std::uint64_t>(year)).Append("-W");
      if (week < 10) f.Append('0');
      f.AppendUnsigned(static_cast<std::uint64_t>(week));
      break;
    }
    case Period::kMonth: {
      const std::int64_t year = key / 12;
      const auto month = static_cast<std::uint64_t>(key % 12 + 1);
      f.AppendUnsigned(static_cast<std::uint64_t>(year)).Append('-');
      if (month < 10) f.Append('0');
      f.AppendUnsigned(month);
      break;
    }
    case Period::kYear:
      f.AppendUnsigned(static_cast<std::uint64_t>(key));
      break;
  }
  return std::string(f.View());
}

std::string_view PeriodName(Period period) {
  static constexpr std::string_view kNames[] = {"Date", "Week", "Month", "Year"};
  return kNames[static_cast<int>(period)];
}

std::string_view PeriodUnit(Period period) {
  static constexpr std::string_view kUnits[] = {"days", "weeks", "months", "years"};
  return kUnits[static_cast<int>(period)];
}

}  // namespace

void PeriodSummary::Add(const THistRec& rec) {
  const std::int64_t day = DayOfTime(rec.StartTime);
  if (!lastKnown_ || day != lastDay_) {
    // A map's elements stay where they are when others are added, so the
    // pointer outlives later insertions.
    last_ = &periods_[PeriodKey(period_, day)];
    lastDay_ = day;
    lastKnown_ = true;
  }
  last_->Add(rec);
}

std::vector<PeriodSummary::TimelineRow> PeriodSummary::Timeline() const {
  std::vector<TimelineRow> rows;
  const std::int64_t step = PeriodStep(period_);
  bool first = true;
  std::int64_t previous = 0;
  for (const auto& [key, totals] : periods_) {
    const std::int64_t empty = first ? 0 : (key - previous) / step - 1;
    if (empty > kMaxEmptyShown) {
      rows.push_back({previous + step, nullptr, empty});
    } else {
      for (std::int64_t k = previous + step; k < key && empty > 0; k += step) {
        rows.push_back({k, nullptr, 0});
      }
    }
    rows.push_back({key, &totals, 0});
    first = false;
    previous = key;
  }
  return rows;
}

const Totals* PeriodSummary::Find(std::int64_t key) const noexcept {
  const auto found = periods_.find(key);
  return found == periods_.end() ? nullptr : &found->second;
}

std::string PeriodSummary::KeyText(std::int64_t key) const {
  return PeriodText(period_, key);
}

std::string PeriodSummary::FoldedText(const TimelineRow& row) const {
  const std::int64_t last = row.Key + (row.Folded - 1) * PeriodStep(period_);
  return PeriodText(period_, row.Key) + " .. " + PeriodText(period_, last) + "  no sessions for " +
         std::string(Field().AppendUnsigned(static_cast<std::uint64_t>(row.Folded)).View()) + " " +
         std::string(PeriodUnit(period_));
}

void PeriodSummary::Print(TextOut& out, const ViewOptions& view) const {
  struct Row {
    std::int64_t Key;
    const Totals* Sums;
  };
  std::vector<Row> rows;
  std::uint64_t busiest = 0;
  Totals all;
  for (const auto& [key, totals] : periods_) {
    rows.push_back({key, &totals});
    busiest = std::max(busiest, totals.Traffic());
    all.Add(totals);
  }
  const bool inTime = view.Sort == SortKey::kDefault || view.Sort == SortKey::kKey;
  Rank(
      rows, inTime ? SortKey::kKey : view.Sort, view.Top,
      [](const Row& r) -> const Totals& { return *r.Sums; },
      [](const Row& r) { return r.Sums->OnlineSeconds; });

  const Align l = Align::kLeft;
  const Align r = Align::kRight;
  // Weeks, months and years each against the one before; days, a view of
  // their own runs, are compared by the eye.
  const bool compared = period_ != Period::kDay;
  const bool underWayKnown = compared && view.Today != ViewOptions::kNoDay;
  const std::int64_t underWay = underWayKnown ? PeriodKey(period_, view.Today) : 0;
  std::vector<SheetColumn> columns = {{PeriodName(period_), PeriodName(period_), l}};
  if (period_ == Period::kDay) columns.push_back({"Day", "Weekday", l});
  if (period_ == Period::kWeek) columns.push_back({view.Wide ? "From" : "", "From", l});
  AddTotalsColumns(columns, TotalsStyle::kPeriods, view.Wide, period_ == Period::kDay);
  columns.push_back({"Traffic", "", l});
  std::vector<std::size_t> order;
  if (compared) {
    const std::size_t base = columns.size();
    columns.push_back({"Change", "SessionsChange", r});
    columns.push_back({"Change", "TrafficChange", r});
    columns.push_back({"", "Partial", l});
    // In the table each change stands after what it compares: the sessions,
    // and received and sent.
    for (std::size_t i = 0; i < base; ++i) {
      order.push_back(i);
      if (columns[i].DataName == "Sessions") order.push_back(base);
      if (columns[i].DataName == "BytesSent") order.push_back(base + 1);
    }
  }
  Sheet sheet(std::move(columns));
  if (!order.empty()) sheet.SetTableOrder(std::move(order));
  sheet.SetBars(busiest, kBarWidth);
  if (!view.Wide) sheet.FitTo(kNarrowWidth, false);
  const bool human = view.Human || !view.Wide;
  const auto change = [](std::uint64_t now, std::uint64_t before) {
    if (before == 0) return NullCell("-");
    const double percent = (static_cast<double>(now) - static_cast<double>(before)) * 100.0 /
                           static_cast<double>(before);
    const auto rounded = static_cast<std::int64_t>(percent < 0 ? percent - 0.5 : percent + 0.5);
    std::string text = rounded > 0 ? "+" : "";
    text += std::to_string(rounded) + "%";
    return NumberCell(std::move(text), rounded);
  };
  bool underWayShown = false;
  const auto cells = [&](std::string name, std::int64_t key, const Totals& t, SheetCell bar,
                         bool total) {
    std::vector<SheetCell> row = {TextCell(name)};
    if (!total && underWayKnown && key == underWay) {
      row.front().Text += "*";
      underWayShown = true;
    }
    if (period_ == Period::kDay) row.push_back(TextCell(std::string(WeekdayName(key))));
    if (period_ == Period::kWeek) row.push_back(TextCell(std::string(DateText(key).View())));
    AddTotalsCells(row, t, TotalsStyle::kPeriods, human, view.Wide);
    row.push_back(std::move(bar));
    if (compared) {
      if (total) {
        row.push_back(TextCell(""));
        row.push_back(TextCell(""));
        row.push_back(TextCell(""));
      } else {
        const Totals none;
        const Totals* before = Find(key - PeriodStep(period_));
        const Totals& b = before != nullptr ? *before : none;
        row.push_back(change(t.Sessions, b.Sessions));
        row.push_back(change(t.Traffic(), b.Traffic()));
        row.push_back(BoolCell(underWayKnown && key == underWay));
      }
    }
    return row;
  };

  // In time order and whole, the periods between two with sessions are shown
  // as well, so that a quiet one stands out instead of vanishing from the
  // calendar.
  const auto add = [&](const Row& row) {
    sheet.AddRow(cells(PeriodText(period_, row.Key), row.Key, *row.Sums,
                       BarCell(row.Sums->Traffic()), false));
  };
  if (inTime && view.Top == 0) {
    const Totals quiet;
    for (const TimelineRow& row : Timeline()) {
      if (row.Folded > 0) {
        sheet.AddLine(FoldedText(row));
      } else {
        add({row.Key, row.Sums != nullptr ? row.Sums : &quiet});
      }
    }
  } else {
    for (const Row& row : rows) add(row);
  }
  std::vector<SheetCell> total = cells("Total", 0, all, TextCell(""), true);
  if (period_ != Period::kMonth && period_ != Period::kYear) total[1] = TextCell("");
  sheet.AddTotal(std::move(total));
  if (underWayShown) {
    sheet.AddLine("* " + PeriodText(period_, underWay) + " is under way: its figures are partial");
  }
  sheet.Print(out, view.Form, view.Terminal);
}

// ---- hours of the day ----------------------------------------------------------

void HourSummary::Add(const THistRec& rec) {
  const std::int64_t start = rec.StartTime;
  starts_[(start % kSecondsPerDay) / 3600].Add(rec);
  if (rec.Duration <= 0) return;
  // Whole days of a session fill every hour alike; the rest is spread from
  // its start, an hour at a time.
  std::int64_t left = rec.Duration;
  const std::int64_t days = left / kSecondsPerDay;
  if (days > 0) {
    for (std::int64_t& hour : busy_) hour += days * 3600;
    left -= days * kSecondsPerDay;
  }
  std::int64_t at = start % kSecondsPerDay;
  while (left > 0) {
    const std::int64_t take = std::min(left, 3600 - at % 3600);
    busy_[at / 3600] += take;
    left -= take;
    at = (at + take) % kSecondsPerDay;
  }
}

void HourSummary::Print(TextOut& out, const ViewOptions& view) const {
  struct Row {
    std::int64_t Key;
    const Totals* Sums;
    std::int64_t Busy;
  };
  std::vector<Row> rows;
  std::int64_t busiest = 0;
  for (std::int64_t hour = 0; hour < 24; ++hour) {
    const auto h = static_cast<std::size_t>(hour);
    rows.push_back({hour, &starts_[h], busy_[h]});
    busiest = std::max(busiest, busy_[h]);
  }
  Rank(
      rows, view.Sort == SortKey::kDefault ? SortKey::kKey : view.Sort, view.Top,
      [](const Row& r) -> const Totals& { return *r.Sums; }, [](const Row& r) { return r.Busy; });

  std::vector<SheetColumn> columns = {{"Hour", "Hour", Align::kLeft}};
  AddTotalsColumns(columns, TotalsStyle::kHours, view.Wide);
  columns.push_back({"Busy", "BusySeconds", Align::kRight});
  columns.push_back({"Load", "", Align::kLeft});
  Sheet sheet(std::move(columns));
  sheet.SetBars(static_cast<std::uint64_t>(busiest), PeriodSummary::kBarWidth);
  if (!view.Wide) sheet.FitTo(kNarrowWidth, false);
  const bool human = view.Human || !view.Wide;
  const auto cells = [&](std::string name, std::int64_t hour, const Totals& t, std::int64_t busy,
                         SheetCell bar) {
    std::vector<SheetCell> row = {NumberCell(std::move(name), hour)};
    AddTotalsCells(row, t, TotalsStyle::kHours, human, view.Wide);
    row.push_back(NumberCell(std::string(OnlineText(busy).View()), busy));
    row.push_back(std::move(bar));
    return row;
  };
  for (const Row& row : rows) {
    sheet.AddRow(cells(HourText(static_cast<std::size_t>(row.Key)), row.Key, *row.Sums, row.Busy,
                       BarCell(static_cast<std::uint64_t>(row.Busy))));
  }
  sheet.AddTotal(cells("Total", 0, AllStarts(), AllBusy(), TextCell("")));
  sheet.Print(out, view.Form, view.Terminal);
}

Totals HourSummary::AllStarts() const noexcept {
  Totals all;
  for (const Totals& hour : starts_) all.Add(hour);
  return all;
}

std::int64_t HourSummary::AllBusy() const noexcept {
  std::int64_t all = 0;
  for (const std::int64_t hour : busy_) all += hour;
  return all;
}

std::string HourSummary::HourText(std::size_t hour) {
  const char name[5] = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10), '-',
                        static_cast<char>('0' + (hour + 1) / 10),
                        static_cast<char>('0' + (hour + 1) % 10)};
  return std::string(name, 5);
}

}  // namespace kelvostat
