#include "kelvostat/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kelvostat/calendar.h"
#include "kelvostat/charset.h"
#include "kelvostat/converter_order.h"
#include "kelvostat/file_arguments.h"
#include "kelvostat/filter.h"
#include "kelvostat/history.h"
#include "kelvostat/merge.h"
#include "kelvostat/nodelist.h"
#include "kelvostat/output_refusals.h"
#include "kelvostat/reader.h"
#include "kelvostat/report.h"
#include "kelvostat/report_page.h"
#include "kelvostat/report_text.h"
#include "kelvostat/views.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace kelvostat {
namespace {

constexpr const char* kCommands =
    "(commands: list, nodes, hours, days, weeks, months, years, report, merge, add)";

struct Options {
  std::vector<std::string> Files;
  std::vector<std::string> Nodes;
  std::string From;
  std::string To;
  bool Incoming = false;
  bool Outgoing = false;
  bool Completed = false;
  bool Failed = false;
  std::string Month;
  bool Csv = false;
  bool Json = false;
  bool ByAddress = false;
  std::string By = "address";
  std::string Sort;
  std::size_t Top = 0;
  // As given, checked once parsed: CLI11's own check names its bounds in
  // floating point.
  std::string TopText;
  bool Human = false;
  bool AsIs = false;
  std::string Output;
  // merge: each record once.
  bool Unique = false;
  // add: the history the files are added to.
  std::string History;
  std::string Nodelist;
  std::string Charset = "cp437";
  bool Quiet = false;
  bool Wide = false;
  // The character set of the views for people: the locale's.
  kelvostat::Charset Terminal = kelvostat::Charset::kAscii;
  // report: the label of each file, --cp437 and --html.
  std::vector<std::string> Labels;
  bool Cp437 = false;
  std::string Html;
  std::string Title;
  // The days of --month, --from and --to: the filter's, and the report's period.
  std::optional<std::int64_t> FromDay;
  std::optional<std::int64_t> ToDay;
};

// The views of --sort, by name.
struct SortName {
  std::string_view Name;
  SortKey Key;
};
constexpr SortName kSortNames[] = {
    {"sessions", SortKey::kSessions}, {"received", SortKey::kReceived},
    {"sent", SortKey::kSent},         {"traffic", SortKey::kTraffic},
    {"failed", SortKey::kFailed},     {"online", SortKey::kOnline},
    {"address", SortKey::kKey},       {"time", SortKey::kKey},
};

// CLI11 does not wrap texts, so they are wrapped here, to 80 columns.
constexpr const char* kAbout =
    "kelvostat lists the records of binary logs written by kelvo2bin, sums them up\n"
    "per remote node or net, per hour of the day, or per day, week, month or year,\n"
    "and reports them as text to post or as a web page; it merges binary logs and\n"
    "adds each night's to a history of them.";

constexpr const char* kTimes =
    "Times are shown as the binary log holds them: in the local time of the logs, or\n"
    "in UTC when kelvo2bin ran with /UseUTC; no time zone is applied.\n";

constexpr const char* kExitStatus =
    "Exit status: 0 on success, 1 when a file cannot be read or is no binary log (or\n"
    "the output is refused or cannot be written), 2 on a usage error.";

// The files, the address patterns and the dates every command takes; the
// views take the flag filters as well.
constexpr const char* kFilesAndFilters =
    "A FILE of - is standard input; a FIFO or a pipe by name is read as a stream.\n"
    "A gzip-compressed binary log is read as it is, told by its first bytes.\n"
    "A node PATTERN is zone:net/node or zone:net/node.point, each field a number or\n"
    "'*'; an @domain after it, as the logs write addresses, is passed over (the\n"
    "record has none). Without a point it means point 0, as an address does:\n"
    "2:5020/* is every node of net 5020, 2:5020/*.* takes their points as well.\n"
    "--from and --to take YYYY, YYYY-MM or YYYY-MM-DD, from the first day of it or\n"
    "to its last; --month YYYY-MM is both for one month. A record must pass every\n"
    "filter given.\n";

constexpr const char* kFlagFilters =
    "--incoming with --outgoing, like --completed with --failed, lets every session\n"
    "pass.\n";

constexpr const char* kListColumns =
    "Columns: address, start (YYYY-MM-DD HH:MM:SS), duration (h:mm:ss; negative\n"
    "when the clock was set back), bytes and files received and sent, flags (I\n"
    "incoming, O outgoing, C completed, P password-protected, - where absent).\n"
    "Within 80 columns sizes are shortened (a name takes the duration's place);\n"
    "--wide shows every column as above.\n"
    "The records of several files are merged in the converter's order (by start\n"
    "time, then address); --as-is lists each file in turn as it stands.\n"
    "--csv and --json write Address, Start (the mailer's local time, no zone), the\n"
    "record's fields as the numbers they are, and Incoming, Outgoing, Completed and\n"
    "PasswordProtected as true or false; in CSV a negative Duration has a ' before\n"
    "it, so that no field starts as a spreadsheet formula.\n";

constexpr const char* kNodesColumns =
    "Per address, the point included: sessions (incoming, outgoing, completed,\n"
    "failed, password-protected), bytes and files received and sent, online time\n"
    "and throughput (bytes both ways per online second). Sessions with a negative\n"
    "duration add no online time.\n";

constexpr const char* kMerge =
    "Writes the records of every FILE, each read once, as one binary log in the order\n"
    "the converter writes: by start time, then by address, records of equal keys as\n"
    "the converter's sort leaves them with the files taken in turn, so that the\n"
    "binary logs of rotated months become one history. --unique keeps records alike\n"
    "in all 28 bytes once: it repairs a history that a night was added to twice. The\n"
    "filters keep the records that pass once all are sorted, so that a history can be\n"
    "cut: merge --from 2025 --to 2025 -o ip-2025.bin ip-history.bin. OUT is written\n"
    "whole or not at all: a new file beside it takes its name at the end; OUT may be\n"
    "one of the files. An OUT that is there must be a binary log (or a device, which\n"
    "is written directly); any other file is refused and left as it is.\n";

constexpr const char* kMergeLock =
    "While OUT is read and written, a lock on OUT.lock beside it is held: a second\n"
    "merge -o or add on the same file waits until the first is done, and neither\n"
    "loses the other's records. The lock file is made when missing, stays empty and\n"
    "is left in place; a name too long for the .lock is shortened for it.\n";

constexpr const char* kAdd =
    "Adds to HISTORY the records of the FILEs that it does not hold yet, alike in all\n"
    "28 bytes: a night added twice adds nothing the second time, and a record given\n"
    "twice is added once. The held records and the added ones stand in the order the\n"
    "converter writes, as merge puts them; the held ones are kept as they are.\n"
    "HISTORY is created when missing and must otherwise be a binary log; it is\n"
    "written whole or not at all, and only when a record is added. One line says\n"
    "what was done: \"HISTORY: A added, K already held, T in all\". A record with\n"
    "the address and start time of a held one but other fields (a log converted\n"
    "while the mailer was still writing it) is added, and counted in a warning. The\n"
    "filters choose which records of the FILEs are added.\n";

constexpr const char* kAddLock =
    "While HISTORY is read and written, a lock on HISTORY.lock beside it is held: a\n"
    "second add or merge -o on the same file waits until the first is done, and\n"
    "neither loses the other's records. The lock file is made when missing, stays\n"
    "empty and is left in place; a name too long for the .lock is shortened.\n";

constexpr const char* kNodesBy =
    "--by node folds the points of a node into it (zone:net/node), --by net the\n"
    "nodes of a net (zone:net).\n";

constexpr const char* kPeriodColumns =
    "Per {} of the start times: sessions, bytes received and sent, online time,\n"
    "and a bar of the traffic against the busiest one. Quiet {}s between two with\n"
    "sessions are shown; a run of more than seven of them is folded into one line.\n";

constexpr const char* kChanges =
    "Change: the sessions and the traffic against the {} before, +12%, -3%, or -\n"
    "where that one had none (in CSV and JSON SessionsChange and TrafficChange).\n"
    "The {} under way is marked with a * and a footnote (Partial in CSV, JSON).\n";

constexpr const char* kHoursColumns =
    "Per hour of the day, 00-01 to 23-24: the sessions that started in it with their\n"
    "bytes received and sent, the online time that fell into it (a session spread\n"
    "over the hours it lasted) and a bar of that load against the busiest hour.\n";

constexpr const char* kViews =
    "--top N keeps the first N rows (the totals still sum them all); --sort orders\n"
    "the rows by sessions, received, sent, traffic, failed or online (the most\n"
    "first) or by address or time; -H shows sizes as KiB, MiB and GiB. --csv and\n"
    "--json write the rows, without the totals, as numbers under field names:\n"
    "Sessions, Incoming, Outgoing, Completed, Failed, PasswordProtected,\n"
    "BytesReceived, BytesSent, FilesReceived, FilesSent, OnlineSeconds.\n"
    "The table keeps to 80 columns, the columns that matter most and sizes\n"
    "shortened; --wide shows every column (-H then shortens the sizes). A name cut\n"
    "short ends in '~', or in an ellipsis under a UTF-8 locale.\n";

constexpr const char* kNodelistNames =
    "--nodelist FILE names each system as a FidoNet nodelist of the standard text\n"
    "form has it (a point by its node): the name after the columns, in CSV and JSON\n"
    "as System with its Location and Sysop, empty for a system it does not hold.\n"
    "--charset SET is its code page: cp437 (the default), cp866 (the Russian nets),\n"
    "cp850, cp1251, latin1 or utf-8. CSV, JSON and the page are UTF-8, the text the\n"
    "locale's encoding ('?' for what it cannot show); a control character in a name\n"
    "shows as '?', in JSON and CSV as \\u001b. Malformed lines are named; -q\n"
    "silences the warnings.\n";

constexpr const char* kReport =
    "The report to post in an echo area, or with --html a page to publish: a title\n"
    "and the period, the totals, the top nodes by traffic (10, or --top N), the\n"
    "traffic by day (by week above 62 days, by month above 62 weeks) and the load\n"
    "by hour of the day with bars, each figure as nodes, days and hours (-H) give\n"
    "it over the same records. A FILE may be LABEL=FILE, such as IP=ip.bin\n"
    "MODEM=modem.bin: the labels stand side by side (at most two; files of one\n"
    "label are read as one), a bare FILE is labelled by its name (write ./a=b.bin\n"
    "for a file whose name has a '='). The text has\n"
    "at most 79 columns of ASCII; --cp437 draws the bars with the block glyphs of\n"
    "code page 437 and shows a nodelist's letters of it. OUT.html is one page with\n"
    "its own charts and style and nothing to fetch, written whole or not at all.\n"
    "--title TEXT heads both instead (the system's name and address); both show the\n"
    "period and when they were made (SOURCE_DATE_EPOCH, where set, for the time).\n"
    "A period without a session is told, \"No sessions in 2025-01\", exit status 1,\n"
    "and no page is written.\n";

std::string Footer(std::string_view about) {
  return std::string(about) + "\n" + kFilesAndFilters + kFlagFilters + "\n" + kTimes + "\n" +
         kExitStatus;
}

// The footer of a command that writes a binary log under its lock.
std::string WriterFooter(std::string_view about, std::string_view lock) {
  return std::string(about) + "\n" + std::string(lock) + "\n" + kFilesAndFilters + "\n" +
         kExitStatus;
}

// The filters by address and time, which the writers of binary logs take as
// well: a history is cut by them.
void AddAddressAndTimeFilters(CLI::App& command, Options& options) {
  const CLI::Validator pattern(
      [](std::string& text) -> std::string {
        if (NodePattern::Parse(text)) return {};
        return "'" + text + "' is no address pattern such as 2:5020/* or *:*/*.0";
      },
      "");
  const CLI::Validator date(
      [](std::string& text) -> std::string {
        if (ParseDaySpan(text)) return {};
        return "'" + text + "' is no valid date YYYY, YYYY-MM or YYYY-MM-DD";
      },
      "");
  const CLI::Validator month(
      [](std::string& text) -> std::string {
        if (text.size() == 7 && ParseDaySpan(text)) return {};
        return "'" + text + "' is no valid month YYYY-MM";
      },
      "");
  command.add_option("--node", options.Nodes, "Only addresses matching PATTERN (repeatable)")
      ->type_name("PATTERN")
      ->allow_extra_args(false)
      ->check(pattern);
  command.add_option("--from", options.From, "Only sessions started on DATE or later")
      ->type_name("DATE")
      ->check(date);
  command.add_option("--to", options.To, "Only sessions started on DATE or earlier")
      ->type_name("DATE")
      ->check(date);
  command.add_option("--month", options.Month, "Only sessions started in that month")
      ->type_name("YYYY-MM")
      ->check(month)
      ->excludes("--from")
      ->excludes("--to");
}

void AddQuietOption(CLI::App& command, Options& options) {
  command.add_flag("-q,--quiet", options.Quiet, "No warnings");
}

void AddCommonOptions(CLI::App& command, Options& options) {
  command.add_option("FILE", options.Files, "Binary logs to read, in turn; - for standard input")
      ->required()
      ->type_name("");
  AddAddressAndTimeFilters(command, options);
  command.add_flag("--incoming", options.Incoming, "Only incoming sessions");
  command.add_flag("--outgoing", options.Outgoing, "Only outgoing sessions");
  command.add_flag("--completed", options.Completed, "Only completed sessions");
  command.add_flag("--failed", options.Failed, "Only sessions that did not complete");
  AddQuietOption(command, options);
}

void AddNodelistOption(CLI::App& command, Options& options) {
  command.add_option("--nodelist", options.Nodelist, "Name the systems from a nodelist")
      ->type_name("FILE");
  const CLI::Validator charset(
      [](std::string& text) -> std::string {
        if (CharsetNamed(text)) return {};
        return "'" + text + "' is no character set (" + std::string(kCharsetNames) + ")";
      },
      "");
  command.add_option("--charset", options.Charset, "The nodelist's code page (cp437)")
      ->type_name("SET")
      ->check(charset);
}

void AddViewOptions(CLI::App& command, Options& options) {
  const CLI::Validator sort(
      [](std::string& text) -> std::string {
        for (const SortName& n : kSortNames) {
          if (text == n.Name) return {};
        }
        return "'" + text +
               "' is no sort key (sessions, received, sent, traffic, failed, online, address, "
               "time)";
      },
      "");
  command.add_flag("--csv", options.Csv, "Comma-separated values, a header line first");
  command.add_flag("--json", options.Json, "JSON Lines: one object a row");
  command.add_option("--top", options.TopText, "Only the first N rows")->type_name("N");
  command.add_option("--sort", options.Sort, "Order of the rows")->type_name("KEY")->check(sort);
  command.add_flag("-H,--human", options.Human, "Sizes as KiB, MiB and GiB with --wide");
  command.add_flag("--wide", options.Wide, "Every column, as wide as it comes");
}

// The numeric options, each a whole number from its least value up; a
// number past what the program counts stands for as many as there are.
// Raises the usage error of `command` for any other text.
std::size_t WholeNumber(std::string_view option, const std::string& text, std::uint64_t least,
                        std::string_view command) {
  bool digits = !text.empty() && text.size() <= 1000;
  for (const char c : text) digits = digits && c >= '0' && c <= '9';
  std::uint64_t number = 0;
  if (digits) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::result_out_of_range) number = SIZE_MAX;
  }
  if (digits && number >= least) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(number, SIZE_MAX));
  }
  throw Failure::Usage(std::string(option) + " takes a whole number from " + std::to_string(least) +
                           " up, not " +
                           ForDisplay(ValidUtf8(text.empty() ? "''" : text), Charset::kAscii),
                       command);
}

// A text of LF-ended lines with the system's line ends.
void WriteLines(TextSink& sink, std::string_view text) {
  TextOut out(sink);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out.Write(text.substr(at, end - at));
    if (end < text.size()) out.EndLine();
    at = end + 1;
  }
  out.Flush();
}

// The system's text of an error, without the code line before it.
std::string ErrorText(const platform::Exception& e) {
  const std::string& message = e.Message();
  const std::size_t newline = message.rfind('\n');
  return newline == std::string::npos ? message : message.substr(newline + 1);
}

std::string DisplayName(const std::string& name) {
  return name == "-" ? std::string("standard input") : name;
}

// Feeds the records of a file that pass the filter to `add`. A file that
// cannot be read is a failure, told after what was printed so far.
template <class Add>
void ReadFile(const std::string& name, const RecordFilter& filter, TextOut& out, TextSink& err,
              bool quiet, Add add) {
  ReadResult result;
  std::string failure;
  try {
    result = ReadBinaryLog(name, [&](std::span<const record::THistRec> records) {
      for (const record::THistRec& rec : records) {
        if (filter.Accepts(rec)) add(rec);
      }
    });
  } catch (const platform::EOSError& e) {
    failure = ErrorText(e);
  } catch (const NotABinaryLog& e) {
    failure = std::string("not a binary log: ") + e.what();
  } catch (const TextLogNotBinaryLog& e) {
    failure = std::string(e.what()) + " (convert it with kelvo2bin first)";
  } catch (const platform::EInOutError&) {
    // The output failed while the records were handed on, not the file.
    throw;
  } catch (const platform::Exception& e) {
    // A compressed binary log that is damaged or cut short.
    failure = e.Message();
  }
  if (!failure.empty()) {
    out.Flush();
    throw Failure(DisplayName(name) + ": " + failure);
  }
  if (result.TrailingBytes != 0 && !quiet) {
    // What was printed so far comes first, so that the warning stands after
    // the records of its file.
    out.Flush();
    err.Write(WarningLine(DisplayName(name) + ": " + std::to_string(result.TrailingBytes) +
                          " trailing bytes after the last whole record (the size is no multiple "
                          "of " +
                          std::to_string(record::kHistRecSize) + " bytes)"));
  }
}

// Feeds the records of every file that pass the filter to `add`. Stops at
// the first file that cannot be read: a summary without it would look whole.
template <class Add>
void ReadAll(const Options& options, const RecordFilter& filter, TextOut& out, TextSink& err,
             Add add) {
  for (const std::string& name : options.Files) {
    ReadFile(name, filter, out, err, options.Quiet, add);
  }
}

// The first argument when it is neither an option nor a command; CLI11 would
// only say that a command is missing.
std::optional<std::string> UnknownCommand(int argc, const char* const* argv, const CLI::App& app) {
  if (argc < 2 || argv[1][0] == '-') return std::nullopt;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == argv[1]) return std::nullopt;
  }
  return std::string(argv[1]);
}

// The patterns have been checked by the parser.
RecordFilter MakeFilter(const Options& options) {
  RecordFilter filter;
  for (const std::string& text : options.Nodes) filter.Nodes.push_back(*NodePattern::Parse(text));
  filter.Incoming = options.Incoming;
  filter.Outgoing = options.Outgoing;
  filter.Completed = options.Completed;
  filter.Failed = options.Failed;
  if (options.FromDay) filter.FromTime = *options.FromDay * kSecondsPerDay;
  if (options.ToDay) filter.ToTime = (*options.ToDay + 1) * kSecondsPerDay;
  return filter;
}

// Now, as seconds of the local time the logs keep: SOURCE_DATE_EPOCH, where
// set, so that a view made again is alike to the byte.
std::int64_t NowSeconds() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != 0) {
    std::int64_t seconds = 0;
    const std::string_view text(epoch);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error == std::errc() && end == text.data() + text.size()) return seconds;
  }
  const platform::SystemTime now = platform::LocalTimeNow();
  return DaysFromCivil({now.Year, now.Month, now.Day}) * kSecondsPerDay + now.Hour * 3600 +
         now.Minute * 60 + now.Second;
}

std::int64_t TodayDay() {
  return DayOfTime(NowSeconds());
}

ViewOptions MakeView(const Options& options, const TNodelist* names) {
  ViewOptions view;
  view.Names = names;
  view.Terminal = options.Terminal;
  view.Wide = options.Wide;
  view.Today = TodayDay();
  view.Form = options.Csv ? Format::kCsv : (options.Json ? Format::kJson : Format::kTable);
  view.Top = options.Top;
  view.Human = options.Human;
  if (options.ByAddress) view.Sort = SortKey::kKey;
  for (const SortName& n : kSortNames) {
    if (options.Sort == n.Name) view.Sort = n.Key;
  }
  return view;
}

// Reads every file into the summary and prints it.
template <class Summary>
void Summarize(Summary& summary, const Options& options, const RecordFilter& filter,
               const TNodelist* names, TextOut& out, TextSink& err) {
  ReadAll(options, filter, out, err, [&summary](const record::THistRec& rec) { summary.Add(rec); });
  summary.Print(out, MakeView(options, names));
  out.Flush();
}

// The nodelist of --nodelist, read as it comes (a pipe too), keeping what
// the command shows; its first malformed lines named in warnings, the rest
// counted.
TNodelist LoadNodelist(const Options& options, TNodelist::Keep keep, TextSink& err) {
  const std::string& name = options.Nodelist;
  NodelistReader reader(*CharsetNamed(options.Charset), keep);
  try {
    const std::unique_ptr<ByteSource> source = OpenByteSource(name);
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
      const std::size_t got = source->Read(buffer.data(), buffer.size());
      if (got == 0) break;
      reader.Feed(std::string_view(buffer.data(), got));
    }
  } catch (const platform::EOSError& e) {
    throw Failure(name + ": " + ErrorText(e));
  }
  TNodelist list = reader.Finish();
  if (list.Skipped() != 0 && !options.Quiet) {
    std::string text;
    for (const NodelistFault& fault : list.Faults()) {
      text += WarningLine(name + ":" + std::to_string(fault.Line) + ": " +
                          ForDisplay(fault.What, options.Terminal));
    }
    if (const std::size_t more = list.Skipped() - list.Faults().size(); more != 0) {
      text += WarningLine(
          name + ": " + std::to_string(more) +
          (more == 1 ? " more malformed line passed over" : " more malformed lines passed over"));
    }
    err.Write(text);
  }
  return list;
}

// A FILE of report: LABEL=FILE, or a bare file labelled by its name. What
// stands before the first '=' is a label unless it is empty or has a path
// separator in it.
std::pair<std::string, std::string> SplitLabel(const std::string& argument) {
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0 || argument.find_first_of("/\\") < equals) {
    return {argument == "-" ? DisplayName(argument) : platform::NamePart(argument), argument};
  }
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// The period the filters ask for, as "No sessions in ..." tells it.
std::string AskedPeriod(const Options& options) {
  const auto day = [](std::int64_t d) { return std::string(DateText(d).View()); };
  if (!options.Month.empty()) return options.Month;
  if (options.FromDay && options.ToDay) return day(*options.FromDay) + " .. " + day(*options.ToDay);
  if (options.FromDay) return day(*options.FromDay) + " and after";
  if (options.ToDay) return day(*options.ToDay) + " and before";
  return "the binary logs";
}

// When a report is made, to the minute.
std::string MadeTime() {
  return std::string(DateTimeText(NowSeconds()).View().substr(0, 16));
}

void RunReport(const Options& options, const RecordFilter& filter, const TNodelist* names,
               TextOut& out, TextSink& err) {
  std::vector<std::string> labels;
  std::vector<std::size_t> sides;
  for (const std::string& label : options.Labels) {
    const auto known = std::find(labels.begin(), labels.end(), label);
    sides.push_back(static_cast<std::size_t>(known - labels.begin()));
    if (known == labels.end()) labels.push_back(label);
  }
  if (labels.size() > Report::kMaxSides) {
    throw Failure::Usage("at most " + std::to_string(Report::kMaxSides) +
                             " labels side by side; give files one LABEL= to read them as one",
                         "report");
  }
  Report report(labels);
  for (std::size_t i = 0; i < options.Files.size(); ++i) {
    ReadFile(options.Files[i], filter, out, err, options.Quiet,
             [&](const record::THistRec& rec) { report.Add(sides[i], rec); });
  }
  if (report.All().Nodes.All().Sessions == 0) {
    // A report of zeros would pass for one of a quiet period; no page is
    // written either.
    throw Failure("No sessions in " + AskedPeriod(options));
  }
  ReportOptions view;
  view.Title = options.Title;
  view.Made = MadeTime();
  if (options.FromDay) view.FirstDay = *options.FromDay;
  if (options.ToDay) view.LastDay = *options.ToDay;
  view.Top = options.Top != 0 ? options.Top : view.Top;
  view.Names = names;
  view.Cp437 = options.Cp437;
  if (options.Html.empty()) {
    PrintTextReport(out, report, view);
    out.Flush();
    return;
  }
  const std::string page = ReportPage(report, view);
  try {
    platform::WholeFileWriter file(options.Html);
    file.Write(page.data(), page.size());
    file.Commit();
  } catch (const platform::EInOutError& e) {
    throw Failure("cannot write " + options.Html + ": " + e.Message());
  }
}

// Every record of all the files, unfiltered, in the order the converter's
// sort gives them: the sort must see every record for records of equal keys
// to stand as the converter puts them. With `eachOnce` records alike in all
// their bytes are sorted once, the first of them, as a store that had held
// each once would be.
std::vector<record::THistRec> ReadInLogOrder(const Options& options, TextOut& out, TextSink& err,
                                             bool eachOnce = false) {
  std::vector<record::THistRec> records;
  ReadAll(options, RecordFilter{}, out, err,
          [&records](const record::THistRec& rec) { records.push_back(rec); });
  if (eachOnce) records = KeepEachOnce(std::move(records));
  SortAsTheConverter(records);
  return records;
}

void RefuseOutput(const std::string& refusal) {
  if (!refusal.empty()) throw Failure(refusal);
}

// The lock every writer of the binary log `output` takes, held once this
// returns.
std::unique_ptr<platform::FileLock> LockOutput(const std::string& output) {
  const std::string name = LockFileName(output);
  try {
    return std::make_unique<platform::FileLock>(name);
  } catch (const platform::EOSError& e) {
    throw Failure("cannot lock " + name + ": " + ErrorText(e));
  }
}

// Writes the records as the binary log of that name.
void WriteOutput(const std::string& name, const std::vector<record::THistRec>& records) {
  try {
    WriteBinaryLog(name, records);
  } catch (const platform::EInOutError& e) {
    throw Failure("cannot write " + name + ": " + e.Message());
  }
}

// Whether an output is judged before its lock is taken as well as after:
// only while its lock file is still to be made, so that a refused output
// leaves no file behind. Once the lock file is there, the output is judged
// under the lock alone: on Windows a file open for no more than a look
// cannot be renamed over, and a writer that looked while the lock's holder
// renamed would make that one fail.
bool JudgedBeforeTheLock(const std::string& output) {
  return platform::FactsOfFile(LockFileName(output)).Kind == platform::FileKind::Missing;
}

void RunMerge(const Options& options, const RecordFilter& filter, TextOut& out, TextSink& err) {
  const std::string& output = options.Output;
  const bool judgedBefore = JudgedBeforeTheLock(output);
  if (judgedBefore) RefuseOutput(BinaryLogOutputRefusal(output, Devices::kWritten));
  // A device is written directly, replacing nothing, and has no place beside
  // it for a lock file.
  std::unique_ptr<platform::FileLock> lock;
  if (!judgedBefore || platform::FactsOfFile(output).Kind != platform::FileKind::CharDevice) {
    lock = LockOutput(output);
    // Another writer may have been at it while this one waited.
    RefuseOutput(BinaryLogOutputRefusal(output, Devices::kWritten));
  }
  std::vector<record::THistRec> records = ReadInLogOrder(options, out, err, options.Unique);
  // After the sort, as list filters, so that records of equal keys stand as
  // the converter puts them.
  std::erase_if(records, [&filter](const record::THistRec& rec) { return !filter.Accepts(rec); });
  WriteOutput(output, records);
}

// The warning about added records that another account of a held session
// most likely is.
std::string NearDuplicateWarning(const std::string& history, const HistoryAddition& result) {
  const bool one = result.NearDuplicates == 1;
  const auto day = [](std::int32_t start) {
    return std::string(DateText(DayOfTime(start)).View());
  };
  return WarningLine(history + ": " + std::to_string(result.NearDuplicates) +
                     (one ? " added record has the address and start time of a held record but "
                            "other fields, most likely as a log was converted while the mailer "
                            "was still writing it"
                          : " added records have the address and start time of a held record "
                            "but other fields, most likely as a log was converted while the "
                            "mailer was still writing it")) +
         WarningLine(history + ": look at them with 'kelvostat list --from " +
                     day(result.FirstNearStart) + " --to " + day(result.LastNearStart) + " " +
                     history +
                     "', and rebuild those days from the mailer's logs (the manual page shows "
                     "how, under HISTORIES)");
}

void RunAdd(const Options& options, const RecordFilter& filter, TextOut& out, TextSink& err) {
  const std::string& history = options.History;
  if (JudgedBeforeTheLock(history)) {
    RefuseOutput(BinaryLogOutputRefusal(history, Devices::kRefused));
  }
  // The nights are read before the lock is taken: however slowly they come
  // (a pipe, a slow disk), no other writer of the history waits for them.
  std::vector<record::THistRec> offered;
  ReadAll(options, filter, out, err,
          [&offered](const record::THistRec& rec) { offered.push_back(rec); });
  // Held from before the history is read until the new one has its name, so
  // that no other writer's records come in between and are lost.
  const std::unique_ptr<platform::FileLock> lock = LockOutput(history);
  // Another writer may have been at it while this one waited.
  RefuseOutput(BinaryLogOutputRefusal(history, Devices::kRefused));
  const platform::FileFacts facts = platform::FactsOfFile(history);
  const bool missing = facts.Kind == platform::FileKind::Missing;
  std::vector<record::THistRec> held;
  // A history of years is millions of records: grown record by record, the
  // vector would take up to twice their room.
  held.reserve(static_cast<std::size_t>(facts.Size) / record::kHistRecSize);
  if (!missing) {
    ReadFile(history, RecordFilter{}, out, err, options.Quiet,
             [&held](const record::THistRec& rec) { held.push_back(rec); });
  }
  const HistoryAddition result = AddToHistory(std::move(held), offered);
  // Nothing added leaves the history as it is, to the byte and to the time
  // it was written.
  if (result.Added > 0 || missing) WriteOutput(history, result.Records);
  out.Write(history + ": " + std::to_string(result.Added) + " added, " +
            std::to_string(result.AlreadyHeld) + " already held, " +
            std::to_string(result.Records.size()) + " in all");
  out.EndLine();
  out.Flush();
  if (result.NearDuplicates > 0 && !options.Quiet) err.Write(NearDuplicateWarning(history, result));
}

void RunList(const Options& options, const RecordFilter& filter, const TNodelist* names,
             TextOut& out, TextSink& err) {
  const ListFormat format =
      options.Csv ? ListFormat::kCsv : (options.Json ? ListFormat::kJson : ListFormat::kText);
  ListWriter writer(out, format, names, options.Terminal, options.Wide);
  if (options.Files.size() > 1 && !options.AsIs) {
    // The order of the records of all the files is known only once all are
    // read; the filter comes after the sort, which must see every record for
    // records of equal keys to stand as the converter puts them.
    for (const record::THistRec& rec : ReadInLogOrder(options, out, err)) {
      if (filter.Accepts(rec)) writer.Add(rec);
    }
  } else {
    ReadAll(options, filter, out, err, [&writer](const record::THistRec& rec) { writer.Add(rec); });
  }
  writer.Finish();
  out.Flush();
}

void Dispatch(const std::string& name, const Options& options, const RecordFilter& filter,
              const TNodelist* names, TextOut& out, TextSink& err) {
  if (name == "report") return RunReport(options, filter, names, out, err);
  if (name == "list") return RunList(options, filter, names, out, err);
  if (name == "merge") return RunMerge(options, filter, out, err);
  if (name == "add") return RunAdd(options, filter, out, err);
  if (name == "nodes") {
    const NodeSummary::Grouping grouping =
        options.By == "node"
            ? NodeSummary::Grouping::kNode
            : (options.By == "net" ? NodeSummary::Grouping::kNet : NodeSummary::Grouping::kAddress);
    NodeSummary summary(grouping);
    return Summarize(summary, options, filter, names, out, err);
  }
  if (name == "hours") {
    HourSummary summary;
    return Summarize(summary, options, filter, names, out, err);
  }
  const Period period =
      name == "weeks"
          ? Period::kWeek
          : (name == "months" ? Period::kMonth : (name == "years" ? Period::kYear : Period::kDay));
  PeriodSummary summary(period);
  Summarize(summary, options, filter, names, out, err);
}

// ---- the steps of a run ------------------------------------------------------

void AddListCommand(CLI::App& app, Options& options) {
  CLI::App* list = app.add_subcommand("list", "One record a line, as text, CSV or JSON Lines");
  list->group("Commands");
  AddCommonOptions(*list, options);
  list->add_flag("--csv", options.Csv, "Comma-separated values, a header line first");
  list->add_flag("--json", options.Json, "JSON Lines: one object a record");
  list->add_flag("--as-is", options.AsIs, "Several files in turn as they stand, not merged");
  list->add_flag("--wide", options.Wide, "Every column, as wide as it comes");
  AddNodelistOption(*list, options);
  list->footer(Footer(std::string(kListColumns) + kNodelistNames));
}

void AddWriterCommands(CLI::App& app, Options& options) {
  CLI::App* merge = app.add_subcommand("merge", "Several binary logs merged into one");
  merge->group("Commands");
  merge->add_option("FILE", options.Files, "Binary logs to merge; - for standard input")
      ->required()
      ->type_name("");
  merge->add_option("-o,--output", options.Output, "The binary log to write")
      ->required()
      ->type_name("OUT");
  merge->add_flag("--unique", options.Unique, "Records alike in all 28 bytes once");
  AddAddressAndTimeFilters(*merge, options);
  AddQuietOption(*merge, options);
  merge->footer(WriterFooter(kMerge, kMergeLock));

  CLI::App* add = app.add_subcommand("add", "The new records of binary logs added to a history");
  add->group("Commands");
  add->add_option("HISTORY", options.History, "The binary log to add to, created when missing")
      ->required()
      ->type_name("");
  add->add_option("FILE", options.Files, "Binary logs to add, in turn; - for standard input")
      ->required()
      ->type_name("");
  AddAddressAndTimeFilters(*add, options);
  AddQuietOption(*add, options);
  add->footer(WriterFooter(kAdd, kAddLock));
}

void AddSummaryCommands(CLI::App& app, Options& options) {
  CLI::App* nodes = app.add_subcommand("nodes", "A summary per remote node");
  nodes->group("Commands");
  AddCommonOptions(*nodes, options);
  AddViewOptions(*nodes, options);
  nodes->add_option("--by", options.By, "Sum up per address (the default), node or net")
      ->type_name("WHAT")
      ->check(CLI::IsMember({"address", "node", "net"}));
  nodes->add_flag("--by-address", options.ByAddress, "Sort by address, as --sort address");
  AddNodelistOption(*nodes, options);
  nodes->footer(Footer(std::string(kNodesColumns) + kNodesBy + kNodelistNames + "\n" + kViews));

  CLI::App* hours = app.add_subcommand("hours", "The load per hour of the day, with a bar");
  hours->group("Commands");
  AddCommonOptions(*hours, options);
  AddViewOptions(*hours, options);
  hours->footer(Footer(std::string(kHoursColumns) + "\n" + kViews));

  for (const auto& [command, unit] :
       {std::pair{"days", "day"}, {"weeks", "week"}, {"months", "month"}, {"years", "year"}}) {
    CLI::App* view = app.add_subcommand(
        command, std::string("A summary per calendar ") + unit + ", with traffic bars");
    view->group("Commands");
    AddCommonOptions(*view, options);
    AddViewOptions(*view, options);
    std::string columns = kPeriodColumns;
    if (std::string_view(unit) != "day") columns += kChanges;
    for (std::size_t at = columns.find("{}"); at != std::string::npos; at = columns.find("{}")) {
      columns.replace(at, 2, unit);
    }
    view->footer(Footer(columns + "\n" + kViews));
  }
}

void AddReportCommand(CLI::App& app, Options& options) {
  CLI::App* report = app.add_subcommand("report", "A report to post or to publish, with bars");
  report->group("Commands");
  AddCommonOptions(*report, options);
  report->get_option("FILE")->description("Binary logs, as LABEL=FILE or FILE; - for stdin");
  report->add_option("--top", options.TopText, "The first N nodes by traffic (10)")->type_name("N");
  AddNodelistOption(*report, options);
  report->add_flag("--cp437", options.Cp437, "Block glyphs and letters of code page 437");
  report->add_option("--title", options.Title, "The title, such as the system's name")
      ->type_name("TEXT");
  report->add_option("--html", options.Html, "Write the report as a web page")
      ->type_name("OUT.html");
  report->footer(Footer(std::string(kReport) + kNodelistNames));
}

// The program, its commands and their options, read into `options`.
void DescribeProgram(CLI::App& app, Options& options) {
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string(kProgram) + " " + KELVO_VERSION,
                       "Print the version and exit");
  // POSIX options on every system: CLI11 would otherwise read /name as an
  // option on Windows, and a path such as /logs/year.bin with it. Set before
  // the commands are added, which take the setting over.
  app.allow_windows_style_options(false);
  app.get_formatter()->label("SUBCOMMAND", "COMMAND");
  app.get_formatter()->label("Positionals", "Arguments");
  app.footer(std::string("Run 'kelvostat COMMAND --help' for the options of a command.\n\n") +
             kTimes + "\n" + kExitStatus);
  AddListCommand(app, options);
  AddWriterCommands(app, options);
  AddSummaryCommands(app, options);
  AddReportCommand(app, options);
}

// Parses the arguments: the command they name, or none when help or the
// version was asked for and has been written, with its exit status.
std::variant<const CLI::App*, int> Parse(CLI::App& app, int argc, const char* const* argv,
                                         TextSink& out, TextSink& err) {
  // The converter's way of asking for help, on every system.
  std::vector<const char*> arguments(argv, argv + argc);
  for (const char*& argument : arguments) {
    if (std::string_view(argument) == "/?" || std::string_view(argument) == "-?") {
      argument = "--help";
    }
  }
  if (const auto unknown = UnknownCommand(argc, arguments.data(), app)) {
    throw Failure::Usage("unknown command '" + *unknown + "' " + kCommands, "");
  }
  try {
    app.parse(argc, arguments.data());
  } catch (const CLI::CallForVersion& e) {
    WriteLines(out, std::string(e.what()) + "\n");
    return kExitOk;
  } catch (const CLI::CallForHelp& e) {
    std::ostringstream helpOut;
    std::ostringstream helpErr;
    const int code = app.exit(e, helpOut, helpErr);
    WriteLines(out, helpOut.str());
    err.Write(helpErr.str());
    return code == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::ParseError& e) {
    const auto parsed = app.get_subcommands();
    if (parsed.empty()) throw Failure::Usage(std::string("no command given ") + kCommands, "");
    throw Failure::Usage(e.what(), parsed.front()->get_name());
  }
  return app.get_subcommands().front();
}

// The files of the arguments, patterns expanded where the shell leaves them;
// a report's each with its label.
void ExpandFiles(const std::string& command, Options& options) {
  try {
    // Each argument on its own, so that a report's files keep their labels.
    const bool labelled = command == "report";
    std::vector<std::string> expanded;
    for (const std::string& argument : options.Files) {
      const auto [label, name] =
          labelled ? SplitLabel(argument) : std::pair{std::string(), argument};
      FileArguments files = ExpandFileArguments({name});
      if (!files.Unmatched.empty()) throw Failure(files.Unmatched + ": no file matches");
      expanded.insert(expanded.end(), files.Files.begin(), files.Files.end());
      options.Labels.insert(options.Labels.end(), files.Files.size(), label);
    }
    options.Files = std::move(expanded);
  } catch (const platform::EOSError& e) {
    throw Failure("cannot search for the files: " + ErrorText(e));
  }
}

// The usage errors that no single option makes: options that exclude each
// other, and standard input where a file is written.
void CheckCombinations(const std::string& command, const Options& options) {
  if (options.Csv && options.Json) {
    throw Failure::Usage("--csv and --json exclude each other", command);
  }
  if (command == "add" && options.History == "-") {
    throw Failure::Usage("HISTORY is a file to write, not standard input", "add");
  }
}

// The days of --from, --to and --month, the first and the last.
void ReadDays(const std::string& command, Options& options) {
  if (!options.From.empty()) options.FromDay = ParseDaySpan(options.From)->First;
  if (!options.To.empty()) options.ToDay = ParseDaySpan(options.To)->Last;
  if (!options.Month.empty()) {
    options.FromDay = ParseDaySpan(options.Month)->First;
    options.ToDay = ParseDaySpan(options.Month)->Last;
  }
  if (options.FromDay && options.ToDay && *options.FromDay > *options.ToDay) {
    throw Failure::Usage("--from " + options.From + " is after --to " + options.To, command);
  }
}

// The nodelist of --nodelist, keeping what the command shows: the list's
// text and the report the name alone, the rest the location and the sysop
// beside it.
std::optional<TNodelist> NodelistOf(const std::string& command, const Options& options,
                                    TextSink& err) {
  if (options.Nodelist.empty()) return std::nullopt;
  const bool all = command == "nodes" || ((options.Csv || options.Json) && command == "list");
  return LoadNodelist(options, all ? TNodelist::Keep::kAll : TNodelist::Keep::kName, err);
}

// Runs the command; a failure of the output, of memory or of the system on
// the way is the run's failure.
void RunCommand(const std::string& command, const Options& options, const RecordFilter& filter,
                const TNodelist* names, TextSink& out, TextSink& err) {
  TextOut text(out);
  try {
    Dispatch(command, options, filter, names, text, err);
  } catch (const platform::EInOutError& e) {
    // Only the output is written: the binary logs are only read.
    throw Failure("cannot write the output: " + e.Message());
  } catch (const platform::Exception& e) {
    throw Failure(ErrorText(e));
  } catch (const std::bad_alloc&) {
    throw Failure("out of memory");
  }
}

}  // namespace

int Run(int argc, const char* const* argv, TextSink& out, TextSink& err) {
  try {
    Options options;
    CLI::App app(kAbout, std::string(kProgram));
    DescribeProgram(app, options);
    const auto parsed = Parse(app, argc, argv, out, err);
    if (const int* done = std::get_if<int>(&parsed)) return *done;
    const CLI::App& command = *std::get<const CLI::App*>(parsed);
    const std::string& name = command.get_name();
    options.Terminal = CharsetOfCodeset(platform::ConsoleCodeset());
    if (const CLI::Option* top = command.get_option_no_throw("--top"); top && top->count() != 0) {
      options.Top = WholeNumber("--top", options.TopText, 1, name);
    }
    ExpandFiles(name, options);
    CheckCombinations(name, options);
    ReadDays(name, options);
    const RecordFilter filter = MakeFilter(options);
    // Told before a file is read: with the page's name forgotten, a binary
    // log or the nodelist would be taken for it.
    if (!options.Html.empty()) {
      RefuseOutput(PageOutputRefusal(options.Html, options.Files, options.Nodelist));
    }
    const std::optional<TNodelist> nodelist = NodelistOf(name, options, err);
    RunCommand(name, options, filter, nodelist ? &*nodelist : nullptr, out, err);
    return kExitOk;
  } catch (const Failure& failure) {
    return Fail(err, failure);
  }
}

}  // namespace kelvostat
