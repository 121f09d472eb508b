// What the commands make of the records: a list, or a summary per remote
// node or per day.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kelvostat/text.h"
#include "record/hist_rec.h"

namespace kelvostat {

enum class ListFormat { kText, kCsv, kJson };

// One record a line. Text has fixed column widths wide enough for any
// record, since a stream of records cannot be measured before it is printed.
// The header line (none for JSON Lines) comes with the first record, so that
// a file that cannot be read leaves no output at all.
class ListWriter {
 public:
  ListWriter(TextOut& out, ListFormat format) : out_(out), format_(format) {}
  void Add(const converter::THistRec& rec);
  // Writes the header of a list without records.
  void Finish();

 private:
  void AddHeader();
  void AddText(const converter::THistRec& rec);
  void AddCsv(const converter::THistRec& rec);
  void AddJson(const converter::THistRec& rec);
  // YYYY-MM-DD HH:MM:SS of a start time.
  char* PutStart(char* out, std::int64_t seconds);
  TextOut& out_;
  ListFormat format_;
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

  void Add(const converter::THistRec& rec) noexcept;
  void Add(const Totals& other) noexcept;
  std::uint64_t Failed() const noexcept { return Sessions - Completed; }
  std::uint64_t Traffic() const noexcept { return BytesReceived + BytesSent; }
};

// The sessions of each remote address (the point included).
class NodeSummary {
 public:
  enum class Order { kTraffic, kAddress };

  void Add(const converter::THistRec& rec);
  // A table, the most traffic first (ties by address) or by address, and a
  // line of totals.
  void Print(TextOut& out, Order order) const;

 private:
  struct Entry {
    std::uint64_t Key;
    Totals Sums;
  };
  // An open-addressing table from address key to entry, since a lookup per
  // record is most of the work of the summary: it holds the key beside the
  // index, so that a probe touches one small array.
  struct Slot {
    std::uint64_t Key = 0;
    std::uint32_t Index = kFree;
  };
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  Totals& Find(std::uint64_t key);
  void Grow();
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
};

// The sessions of each calendar day of the start times.
class DaySummary {
 public:
  // The width of the bar of the busiest day.
  static constexpr std::size_t kBarWidth = 40;
  // Runs of days without a session longer than this are folded into one line,
  // so that a stray record of 1970 does not print twelve thousand empty days.
  static constexpr std::int64_t kMaxEmptyDaysShown = 7;

  void Add(const converter::THistRec& rec);
  void Print(TextOut& out) const;

 private:
  std::map<std::int64_t, Totals> days_;
  // The records stand in time order, so most land on the day before them.
  std::int64_t lastDay_ = 0;
  Totals* last_ = nullptr;
};

}  // namespace kelvostat
