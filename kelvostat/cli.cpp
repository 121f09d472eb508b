#include "kelvostat/cli.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kelvostat/calendar.h"
#include "kelvostat/filter.h"
#include "kelvostat/reader.h"
#include "kelvostat/reports.h"
#include "platform/errors.h"

namespace kelvostat {
namespace {

constexpr std::string_view kProgram = "kelvostat";

struct Options {
  std::vector<std::string> Files;
  std::vector<std::string> Nodes;
  std::string From;
  std::string To;
  bool Incoming = false;
  bool Outgoing = false;
  bool Completed = false;
  bool Failed = false;
  bool Csv = false;
  bool Json = false;
  bool ByAddress = false;
};

// CLI11 does not wrap texts, so they are wrapped here, to 80 columns.
constexpr const char* kTimes =
    "Times are shown as the binary log holds them: in the local time of the logs, or\n"
    "in UTC when kelvo2bin ran with /UseUTC; no time zone is applied.\n";

constexpr const char* kExitStatus =
    "Exit status: 0 on success, 1 when a file cannot be read or is no binary log (or\n"
    "the output cannot be written), 2 on a usage error.";

constexpr const char* kFilters =
    "A FILE of - is standard input; a FIFO or a pipe by name is read as a stream.\n"
    "A node PATTERN is zone:net/node or zone:net/node.point, each field a number or\n"
    "'*'; an @domain after it, as the logs write addresses, is passed over (the\n"
    "record has none). Without a point it means point 0, as an address does:\n"
    "2:5020/* is every node of net 5020, 2:5020/*.* takes their points as well.\n"
    "--from and --to take whole days. A record must pass every filter given;\n"
    "--incoming with --outgoing, like --completed with --failed, lets every\n"
    "session pass.\n";

constexpr const char* kListColumns =
    "Columns: address, start (YYYY-MM-DD HH:MM:SS), duration (h:mm:ss; negative\n"
    "when the clock was set back), bytes and files received and sent, flags (I\n"
    "incoming, O outgoing, C completed, P password-protected, - where absent).\n"
    "--csv writes the record's fields with StartTime as YYYY-MM-DD HH:MM:SS and\n"
    "Flags as letters; --json writes them as the numbers they are.\n";

constexpr const char* kNodesColumns =
    "Per address, the point included: sessions (incoming, outgoing, completed,\n"
    "failed, password-protected), bytes and files received and sent, online time\n"
    "and throughput (bytes both ways per online second). Sessions with a negative\n"
    "duration add no online time.\n";

constexpr const char* kDaysColumns =
    "Per day of the start times: sessions, bytes received and sent, online time, and\n"
    "a bar of the day's traffic against the busiest day. Days without sessions\n"
    "between two with sessions are shown; a run of more than a week of them is\n"
    "folded into one line.\n";

std::string Footer(std::string_view about) {
  return std::string(about) + "\n" + kFilters + "\n" + kTimes + "\n" + kExitStatus;
}

void AddCommonOptions(CLI::App& command, Options& options) {
  const CLI::Validator pattern(
      [](std::string& text) -> std::string {
        if (NodePattern::Parse(text)) return {};
        return "'" + text + "' is no address pattern such as 2:5020/* or *:*/*.0";
      },
      "");
  const CLI::Validator date(
      [](std::string& text) -> std::string {
        if (ParseDate(text)) return {};
        return "'" + text + "' is no valid date YYYY-MM-DD";
      },
      "");
  command.add_option("FILE", options.Files, "Binary logs to read, in turn; - for standard input")
      ->required()
      ->type_name("");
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
  command.add_flag("--incoming", options.Incoming, "Only incoming sessions");
  command.add_flag("--outgoing", options.Outgoing, "Only outgoing sessions");
  command.add_flag("--completed", options.Completed, "Only completed sessions");
  command.add_flag("--failed", options.Failed, "Only sessions that did not complete");
}

// The usage error in the usual form, with the way to the help of the command
// that was being read.
int UsageError(TextSink& err, std::string_view message, std::string_view command) {
  std::string text(kProgram);
  text.append(": ").append(message).append("\nTry '").append(kProgram);
  if (!command.empty()) text.append(" ").append(command);
  text.append(" --help' for more information.\n");
  err.Write(text);
  return kExitUsage;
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

// Feeds the records of every file that pass the filter to `add`. Stops at
// the first file that cannot be read: a summary without it would look whole.
template <class Add>
int ReadAll(const Options& options, const RecordFilter& filter, TextOut& out, TextSink& err,
            Add add) {
  for (const std::string& name : options.Files) {
    ReadResult result;
    try {
      result = ReadBinaryLog(name, [&](std::span<const converter::THistRec> records) {
        for (const converter::THistRec& rec : records) {
          if (filter.Accepts(rec)) add(rec);
        }
      });
    } catch (const platform::EOSError& e) {
      out.Flush();
      err.Write(std::string(kProgram) + ": " + DisplayName(name) + ": " + ErrorText(e) + "\n");
      return kExitFailure;
    } catch (const NotABinaryLog& e) {
      out.Flush();
      err.Write(std::string(kProgram) + ": " + DisplayName(name) +
                ": not a binary log: " + e.what() + "\n");
      return kExitFailure;
    }
    if (result.TrailingBytes != 0) {
      // What was printed so far comes first, so that the warning stands after
      // the records of its file.
      out.Flush();
      err.Write(std::string(kProgram) + ": warning: " + DisplayName(name) + ": " +
                std::to_string(result.TrailingBytes) +
                " trailing bytes after the last whole record (the size is no multiple of " +
                std::to_string(converter::kHistRecSize) + " bytes)\n");
    }
  }
  return kExitOk;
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
RecordFilter MakeFilter(const Options& options, std::optional<std::int64_t> from,
                        std::optional<std::int64_t> to) {
  RecordFilter filter;
  for (const std::string& text : options.Nodes) filter.Nodes.push_back(*NodePattern::Parse(text));
  filter.Incoming = options.Incoming;
  filter.Outgoing = options.Outgoing;
  filter.Completed = options.Completed;
  filter.Failed = options.Failed;
  if (from) filter.FromTime = *from * kSecondsPerDay;
  if (to) filter.ToTime = (*to + 1) * kSecondsPerDay;
  return filter;
}

int RunCommand(const CLI::App& command, const Options& options, const RecordFilter& filter,
               TextOut& out, TextSink& err) {
  const std::string& name = command.get_name();
  if (name == "list") {
    const ListFormat format =
        options.Csv ? ListFormat::kCsv : (options.Json ? ListFormat::kJson : ListFormat::kText);
    ListWriter writer(out, format);
    const int code = ReadAll(options, filter, out, err,
                             [&writer](const converter::THistRec& rec) { writer.Add(rec); });
    if (code == kExitOk) writer.Finish();
    out.Flush();
    return code;
  }
  if (name == "nodes") {
    NodeSummary summary;
    const int code = ReadAll(options, filter, out, err,
                             [&summary](const converter::THistRec& rec) { summary.Add(rec); });
    if (code != kExitOk) return code;
    summary.Print(out,
                  options.ByAddress ? NodeSummary::Order::kAddress : NodeSummary::Order::kTraffic);
    out.Flush();
    return kExitOk;
  }
  DaySummary summary;
  const int code = ReadAll(options, filter, out, err,
                           [&summary](const converter::THistRec& rec) { summary.Add(rec); });
  if (code != kExitOk) return code;
  summary.Print(out);
  out.Flush();
  return kExitOk;
}

}  // namespace

int Run(int argc, const char* const* argv, TextSink& out, TextSink& err) {
  Options options;
  CLI::App app(
      "kelvostat lists the records of binary logs written by kelvo2bin and sums them\n"
      "up per remote node or per day.",
      std::string(kProgram));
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

  CLI::App* list = app.add_subcommand("list", "One record a line, as text, CSV or JSON Lines");
  list->group("Commands");
  AddCommonOptions(*list, options);
  list->add_flag("--csv", options.Csv, "Comma-separated values, a header line first");
  list->add_flag("--json", options.Json, "JSON Lines: one object a record");
  list->footer(Footer(kListColumns));

  CLI::App* nodes = app.add_subcommand("nodes", "A summary per remote node");
  nodes->group("Commands");
  AddCommonOptions(*nodes, options);
  nodes->add_flag("--by-address", options.ByAddress, "Sort by address, not by traffic");
  nodes->footer(Footer(kNodesColumns));

  CLI::App* days =
      app.add_subcommand("days", "A summary per calendar day, with a bar of its traffic");
  days->group("Commands");
  AddCommonOptions(*days, options);
  days->footer(Footer(kDaysColumns));

  if (const auto unknown = UnknownCommand(argc, argv, app)) {
    return UsageError(err, "unknown command '" + *unknown + "' (commands: list, nodes, days)", "");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    out.Write(std::string(e.what()) + "\n");
    return kExitOk;
  } catch (const CLI::CallForHelp& e) {
    std::ostringstream helpOut;
    std::ostringstream helpErr;
    const int code = app.exit(e, helpOut, helpErr);
    out.Write(helpOut.str());
    err.Write(helpErr.str());
    return code == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::ParseError& e) {
    const auto parsed = app.get_subcommands();
    if (parsed.empty()) {
      return UsageError(err, "no command given (commands: list, nodes, days)", "");
    }
    return UsageError(err, e.what(), parsed.front()->get_name());
  }

  const CLI::App* command = app.get_subcommands().front();
  if (options.Csv && options.Json) {
    return UsageError(err, "--csv and --json exclude each other", command->get_name());
  }
  const std::optional<std::int64_t> from =
      options.From.empty() ? std::nullopt : ParseDate(options.From);
  const std::optional<std::int64_t> to = options.To.empty() ? std::nullopt : ParseDate(options.To);
  if (from && to && *from > *to) {
    return UsageError(err, "--from " + options.From + " is after --to " + options.To,
                      command->get_name());
  }
  const RecordFilter filter = MakeFilter(options, from, to);

  TextOut text(out);
  try {
    return RunCommand(*command, options, filter, text, err);
  } catch (const platform::EInOutError& e) {
    // Only the output is written: the binary logs are only read.
    err.Write(std::string(kProgram) + ": cannot write the output: " + e.Message() + "\n");
  } catch (const platform::Exception& e) {
    err.Write(std::string(kProgram) + ": " + ErrorText(e) + "\n");
  } catch (const std::bad_alloc&) {
    err.Write(std::string(kProgram) + ": out of memory\n");
  }
  return kExitFailure;
}

}  // namespace kelvostat
