// What the commands make of the records: a list, or a summary per remote
// node, net, calendar period or hour of the day.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kelvostat/nodelist.h"
#include "kelvostat/sheet.h"
#include "kelvostat/text.h"
#include "record/hist_rec.h"

namespace kelvostat {

enum class ListFormat { kText, kCsv, kJson };

// The width the text views keep to unless told --wide.
inline constexpr std::size_t kNarrowWidth = 80;

// One record a line. Text has fixed column widths wide enough for any
// record, since a stream of records cannot be measured before it is printed.
// The header line (none for JSON Lines) comes with the first record, so that
// a file that cannot be read leaves no output at all.
//
// With a nodelist, each line ends in the name of the remote system (of its
// node, for a point): the text after the flags, CSV and JSON with its
// location and sysop as well, empty for a system the nodelist does not hold.
class ListWriter {
 public:
  // The names are written in `terminal` in the text; CSV and JSON are UTF-8.
  // The text holds every column when `wide`, otherwise the columns that fit
  // 80 (the duration left to --wide when names take its room).
  ListWriter(TextOut& out, ListFormat format, const TNodelist* names = nullptr,
             Charset terminal = Charset::kAscii, bool wide = true)
      : out_(out), format_(format), names_(names), terminal_(terminal), wide_(wide) {}
  void Add(const record::THistRec& rec);
  // Writes the header of a list without records.
  void Finish();

 private:
  void AddHeader();
  void AddText(const record::THistRec& rec);
  void AddNarrowText(const record::THistRec& rec);
  void AddCsv(const record::THistRec& rec);
  void AddJson(const record::THistRec& rec);
  // The name, location and sysop after the record's own fields.
  void AddNames(const record::THistRec& rec);
  // YYYY-MM-DD HH:MM:SS of a start time.
  char* PutStart(char* out, std::int64_t seconds);
  TextOut& out_;
  ListFormat format_;
  const TNodelist* names_;
  Charset terminal_;
  bool wide_;
  bool started_ = false;
  bool dateKnown_ = false;
  std::int64_t dateDay_ = 0;
  char date_[10] = {};
};

// The sums over a set of sessions. Sessions with a negative duration (the
// clock was set back while they ran) add no online time: they were not
// online for less than no time.
struct Totals {
  std::uint64_t Sessions = 0;
  std::uint64_t Incoming = 0;
  std::uint64_t Outgoing = 0;
  std::uint64_t Completed = 0;
  std::uint64_t Protected = 0;
  std::uint64_t BytesReceived = 0;
  std::uint64_t BytesSent = 0;
  std::uint64_t FilesReceived = 0;
  std::uint64_t FilesSent = 0;
  std::int64_t OnlineSeconds = 0;

  void Add(const record::THistRec& rec) noexcept;
  void Add(const Totals& other) noexcept;
  std::uint64_t Failed() const noexcept { return Sessions - Completed; }
  std::uint64_t Traffic() const noexcept { return BytesReceived + BytesSent; }
};

// How a summary is shown: its form, the order and number of its rows, and
// whether the table shows sizes as KiB, MiB and GiB.
enum class SortKey { kDefault, kSessions, kReceived, kSent, kTraffic, kFailed, kOnline, kKey };

struct ViewOptions {
  Format Form = Format::kTable;
  // kDefault: the view's own order (nodes the most traffic first, periods
  // and hours in time order). The numbers sort the most first, ties by key;
  // kKey sorts by address, period or hour.
  SortKey Sort = SortKey::kDefault;
  // The first rows only, 0 for all; the totals still sum every row.
  std::size_t Top = 0;
  bool Human = false;
  // The names of the systems, shown beside their addresses; none when null.
  const TNodelist* Names = nullptr;
  // The character set of the table: the terminal's. CSV and JSON are UTF-8.
  Charset Terminal = Charset::kAscii;
  // The table's every column, as wide as they come; otherwise the columns
  // that matter most, sizes shortened, held to kNarrowWidth.
  bool Wide = false;
  // Today, the day under way (for the period under way); kNoDay for none.
  static constexpr std::int64_t kNoDay = INT64_MIN;
  std::int64_t Today = kNoDay;
};

// The nodelist's entry of an address (of its node, for a point), or null.
const NodelistEntry* NamesOf(const TNodelist* names, std::uint16_t zone, std::uint16_t net,
                             std::uint16_t node) noexcept;

// The sessions of each remote address (the point included), of each node
// (its points folded in) or of each net.
class NodeSummary {
 public:
  enum class Grouping { kAddress, kNode, kNet };

  struct Entry {
    std::uint64_t Key;
    Totals Sums;
  };

  explicit NodeSummary(Grouping grouping = Grouping::kAddress) : grouping_(grouping) {}
  void Add(const record::THistRec& rec);
  // A table with a line of totals, or the rows as CSV or JSON Lines; with a
  // nodelist, the name, location and sysop of each system after the numbers.
  void Print(TextOut& out, const ViewOptions& view) const;

  // The rows in the order of `sort` (kDefault: the most traffic first), the
  // first `top` of them (0: all).
  std::vector<Entry> Ranked(SortKey sort, std::size_t top) const;
  // The sums of every row: the line of totals.
  Totals All() const noexcept;
  // The address, node or net of a row's key, as the table writes it.
  std::string KeyText(std::uint64_t key) const;
  // The nodelist's entry of a row's key (the net's host for a net), or null.
  static const NodelistEntry* NamesOfKey(const TNodelist* names, std::uint64_t key) noexcept;

 private:
  // An open-addressing table from address key to entry, since a lookup per
  // record is most of the work of the summary: it holds the key beside the
  // index, so that a probe touches one small array. std::unordered_map in
  // its place makes `nodes` about 13% slower on the benchmark's year of 2000
  // addresses (bench/kelvostat/bench.py, the nodes lines).
  struct Slot {
    std::uint64_t Key = 0;
    std::uint32_t Index = kFree;
  };
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  Totals& Find(std::uint64_t key);
  void Grow();
  Grouping grouping_;
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
};

// The calendar periods of the start times that a summary is made of.
enum class Period { kDay, kWeek, kMonth, kYear };

// The sessions of each day, ISO week (Monday to Sunday, named by the year of
// its Thursday), month or year of the start times.
class PeriodSummary {
 public:
  // The width of the bar of the busiest period.
  static constexpr std::size_t kBarWidth = 40;
  // Runs of periods without a session longer than this are folded into one
  // line, so that a stray record of 1970 does not print twelve thousand
  // empty days.
  static constexpr std::int64_t kMaxEmptyShown = 7;

  // A line of the calendar in time order: a period with sessions, a quiet
  // one (no sums), or a run of more than kMaxEmptyShown quiet ones folded
  // into one line (Folded, the first of them in Key).
  struct TimelineRow {
    std::int64_t Key;
    const Totals* Sums;
    std::int64_t Folded;
  };

  explicit PeriodSummary(Period period) : period_(period) {}
  void Add(const record::THistRec& rec);
  void Print(TextOut& out, const ViewOptions& view) const;

  // Every period from the first with sessions to the last.
  std::vector<TimelineRow> Timeline() const;
  // The sums of a period, or null when it had no session.
  const Totals* Find(std::int64_t key) const noexcept;
  const std::map<std::int64_t, Totals>& Periods() const noexcept { return periods_; }
  // YYYY-MM-DD, YYYY-Www, YYYY-MM or YYYY of a period's key.
  std::string KeyText(std::int64_t key) const;
  // The line of a folded run: "2003-11-12 .. 2003-12-31  no sessions for 50 days".
  std::string FoldedText(const TimelineRow& row) const;

 private:
  Period period_;
  std::map<std::int64_t, Totals> periods_;
  // The records stand in time order, so most land on the day before them.
  bool lastKnown_ = false;
  std::int64_t lastDay_ = 0;
  Totals* last_ = nullptr;
};

// The load of each hour of the day: the sessions that started in it, and
// the online time that fell into it, a session spread over the hours it
// lasted.
class HourSummary {
 public:
  void Add(const record::THistRec& rec);
  void Print(TextOut& out, const ViewOptions& view) const;

  // The sessions that started in an hour (0 .. 23), and the online time
  // that fell into it.
  const Totals& Starts(std::size_t hour) const noexcept { return starts_[hour]; }
  std::int64_t Busy(std::size_t hour) const noexcept { return busy_[hour]; }
  // The sums of every hour: the line of totals.
  Totals AllStarts() const noexcept;
  std::int64_t AllBusy() const noexcept;
  // "00-01" .. "23-24".
  static std::string HourText(std::size_t hour);

 private:
  Totals starts_[24];
  std::int64_t busy_[24] = {};
};

}  // namespace kelvostat
