/*
 * Runs the kelvostat command line inside the test process and checks its exit code, both output
 * streams and the files it leaves behind. RunWith hands the arguments to Run with one in-memory
 * sink per stream, so a message on the wrong stream is noticed. The fixture gives each test a
 * fresh temporary directory with a log of three records and the same log with a torn end. The
 * tests go from usage errors and help, through reading and filtering, to add, merge and the HTML
 * report, whose output files are compared with record images or with their bytes from before the
 * run.
 */
#include "kelvostat/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "record/hist_rec.h"
#include "tests/kelvostat/session_records.h"

namespace fs = std::filesystem;

namespace kelvostat {
namespace {

// Run gets two of these, one for each stream, and the text piles up over all its writes, so a test
// sees the whole output however it was cut into pieces.
class StringSink : public TextSink {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

using namespace test_records;

// This is 12365 days of 86400 seconds, so adding multiples of kDay lands on midnight of the
// following days.
constexpr std::int32_t kNov9 = 1068336000;  // 2003-11-09 00:00:00
constexpr std::int32_t kDay = 86400;

struct Result {
  int code;
  std::string out;
  std::string err;
};

// Puts the program's name in front, as a shell would, so the tests list only what follows it. The
// pointers in argv lead into the strings of args, so args must not grow or change once the loop
// has filled argv.
Result RunWith(std::vector<std::string> args) {
  args.insert(args.begin(), "kelvostat");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  StringSink out;
  StringSink err;
  const int code = Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.text, err.text};
}

class Cli : public ::testing::Test {
 protected:
  // The random number in the directory's name keeps test processes that run at the same time from
  // writing into each other's files.
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("kelvostat-cli-" + std::to_string(random()));
    fs::create_directories(dir_);
    std::string bytes;
    for (const int node : {1, 2, 3}) {
      record::THistRec rec{};
      rec.Zone = 2;
      rec.Net = 5020;
      rec.Node = static_cast<std::uint16_t>(node);
      rec.StartTime = 1068336000 + node * 86400;  // 2003-11-10, -11, -12
      // Node 2 is the one outgoing call and the one without hfCompleted, while nodes 1 and 3 are
      // incoming and completed. The expected results of --outgoing, --incoming, --completed and
      // --failed rest on this split.
      rec.Flags = node == 2 ? record::hfOutgoing : record::hfIncoming | record::hfCompleted;
      bytes += Images({rec});
    }
    log_ = Write("log.bin", bytes);
    // Three whole records and 3 bytes more: 3 * 28 + 3 = 87 bytes, which is no multiple of the
    // record size.
    cut_ = Write("cut.bin", bytes + "xyz");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Takes a bare name and returns the full path. The stream is a temporary, so the file is closed
  // and its bytes written out before the path is returned; binary mode keeps line ends and record
  // bytes as given.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Missing() const { return (dir_ / "missing.bin").string(); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Expects a full path as Write and Path return it, not a bare name. A file that cannot be opened
  // reads as an empty string, so an empty result alone does not prove that the file exists.
  std::string Read(const std::string& name) const {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sorted because a directory is listed in no fixed order, and the tests compare the whole list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  std::string log_;
  std::string cut_;
};

TEST_F(Cli, UsageErrorsSayWhatIsWrongOnStandardErrorOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The file f is not made by the fixture, and still the expected code is the one for usage
  // errors, so the options have to be judged before the file is opened. A message may be just a
  // part of the text. The case with an escape character expects it back as a question mark, so
  // that an argument cannot steer the terminal.
  const Case cases[] = {
      {{},
       "kelvostat: no command given (commands: list, nodes, hours, days, weeks, months, years, "
       "report, "
       "merge, add)\n"
       "Try 'kelvostat --help' for more information.\n"},
      {{"lis", "x"},
       "kelvostat: unknown command 'lis' (commands: list, nodes, hours, days, weeks, months, "
       "years, report, merge, add)\n"},
      {{"list"}, "kelvostat: FILE is required\nTry 'kelvostat list --help'"},
      {{"nodes", "--node", "2:5020", "f"}, "--node: '2:5020' is no address pattern"},
      {{"days", "--from", "2003-02-29", "f"}, "--from: '2003-02-29' is no valid date"},
      {{"days", "--to", "yesterday", "f"}, "--to: 'yesterday' is no valid date"},
      {{"nodes", "--from", "2003-11-10", "--to", "2003-11-09", "f"},
       "kelvostat: --from 2003-11-10 is after --to 2003-11-09\n"
       "Try 'kelvostat nodes --help' for more information.\n"},
      {{"list", "--csv", "--json", "f"}, "--csv and --json exclude each other"},
      {{"list", "--top", "3", "f"}, "--top"},
      {{"days", "--from", "2003-1", "f"}, "--from: '2003-1' is no valid date"},
      {{"months", "--month", "2003", "f"}, "--month: '2003' is no valid month YYYY-MM"},
      {{"weeks", "--month", "2003-11", "--from", "2003", "f"}, "excludes --month"},
      {{"nodes", "--sort", "size", "f"}, "'size' is no sort key"},
      {{"hours", "--top", "0", "f"},
       "kelvostat: --top takes a whole number from 1 up, not 0\n"
       "Try 'kelvostat hours --help' for more information.\n"},
      {{"nodes", "--top", "-1", "f"}, "kelvostat: --top takes a whole number from 1 up, not -1\n"},
      {{"report", "--top", "", "f"}, "kelvostat: --top takes a whole number from 1 up, not ''\n"},
      {{"days", "--top", "2.5", "f"}, "--top takes a whole number from 1 up, not 2.5\n"},
      {{"days", "--top", "1e3", "f"}, "--top takes a whole number from 1 up, not 1e3\n"},
      {{"days", "--top", "\x1b[2J", "f"}, "--top takes a whole number from 1 up, not ?[2J\n"},
      {{"nodes", "--by", "zone", "f"}, "--by"},
      {{"days", "--by-address", "f"}, "--by-address"},
      {{"list", "--bogus", "f"}, "--bogus"},
  };
  for (const Case& c : cases) {
    const Result r = RunWith(c.args);
    const std::string shown = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(r.code, kExitUsage) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << ": " << r.err;
    // Finding the prefix at position 0 means that nothing comes before the program's name, which
    // the search for a fragment above would not notice.
    EXPECT_EQ(r.err.rfind("kelvostat: ", 0), 0u) << r.err;
  }
}

TEST_F(Cli, HelpGoesToStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;
  };
  // Help wins over what follows it: days --help --bogus prints the help and succeeds, though an
  // unknown option without --help is a usage error.
  const Case cases[] = {
      {{"--help"}, "Usage: kelvostat [OPTIONS] COMMAND"},
      {{"-h"}, "Usage: kelvostat [OPTIONS] COMMAND"},
      {{"list", "--help"}, "Usage: kelvostat list [OPTIONS] FILE..."},
      {{"nodes", "-h", "--by-address"}, "Usage: kelvostat nodes [OPTIONS] FILE..."},
      {{"days", "--help", "--bogus"}, "Usage: kelvostat days [OPTIONS] FILE..."},
      // The converter's help switches.
      {{"/?"}, "Usage: kelvostat [OPTIONS] COMMAND"},
      {{"-?"}, "Usage: kelvostat [OPTIONS] COMMAND"},
      {{"hours", "/?"}, "Usage: kelvostat hours [OPTIONS] FILE..."},
      {{"merge", "-?"}, "Usage: kelvostat merge [OPTIONS] FILE..."},
      {{"add", "--help"}, "Usage: kelvostat add [OPTIONS] HISTORY FILE..."},
  };
  for (const Case& c : cases) {
    const Result r = RunWith(c.args);
    EXPECT_EQ(r.code, kExitOk) << c.args[0];
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
    // Every command that shows dates says which time base they are in.
    if (c.args[0] != "merge" && c.args[0] != "add") {
      EXPECT_NE(r.out.find("/UseUTC"), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Cli, AFileThatCannotBeReadStopsTheRunWithoutAReport) {
  for (const char* command : {"list", "nodes", "days"}) {
    const Result r = RunWith({command, log_, Missing(), log_});
    EXPECT_EQ(r.code, kExitFailure) << command;
    // The system's own text, in the system's own words.
    EXPECT_EQ(r.err, "kelvostat: " + Missing() + ": " + platform::SystemErrorText(2) + "\n");
    // Nothing is asserted about what list prints here, since a readable file comes before the
    // missing one. The run below, with the missing file alone, expects no output from it.
    if (std::string(command) != "list") {
      EXPECT_EQ(r.out, "") << command;
    }
  }
  const Result first = RunWith({"list", Missing()});
  EXPECT_EQ(first.out, "");
  // A path that starts with a slash is a path on every system, no option.
  EXPECT_EQ(RunWith({"days", "/kelvostat-no-such-directory/log.bin"}).code, kExitFailure);
  const Result directory = RunWith({"nodes", dir_.string()});
  EXPECT_EQ(directory.code, kExitFailure);
  // Only the path and the colon are compared, as the reason that follows for a directory is not
  // fixed here.
  EXPECT_NE(directory.err.find(dir_.string() + ": "), std::string::npos);
}

TEST_F(Cli, TrailingBytesAreAWarningAfterTheWholeRecords) {
  const Result r = RunWith({"list", "--csv", cut_, log_});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.err, "kelvostat: warning: " + cut_ +
                       ": 3 trailing bytes after the last whole record (the size is no multiple "
                       "of 28 bytes)\n");
  // Both files, in turn.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7);
}

TEST_F(Cli, FiltersReachEveryCommand) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Node n has its call on 2003-11-(9 + n), so each case can be worked out by hand. Several --node
  // patterns add up rather than narrow, and both ends of --from and --to count: 2003-11-11 to
  // 2003-11-11 keeps node 2 alone.
  const Case cases[] = {
      {{"list", "--node", "2:5020/2"}, {"2:5020/2.0"}, {"2:5020/1.0", "2:5020/3.0"}},
      {{"list", "--node", "2:5020/1", "--node", "*:*/3.*"},
       {"2:5020/1.0", "2:5020/3.0"},
       {"2:5020/2.0"}},
      {{"list", "--from", "2003-11-11", "--to", "2003-11-11"},
       {"2:5020/2.0"},
       {"2:5020/1.0", "2:5020/3.0"}},
      {{"nodes", "--outgoing"}, {"2:5020/2.0"}, {"2:5020/1.0", "2:5020/3.0"}},
      {{"nodes", "--completed", "--incoming"}, {"2:5020/1.0", "2:5020/3.0"}, {"2:5020/2.0"}},
      {{"days", "--failed"}, {"2003-11-11"}, {"2003-11-10", "2003-11-12"}},
      {{"days", "--to", "2003-11-10"}, {"2003-11-10"}, {"2003-11-11"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(log_);
    const Result r = RunWith(args);
    EXPECT_EQ(r.code, kExitOk) << args[1];
    for (const std::string& s : c.present) EXPECT_NE(r.out.find(s), std::string::npos) << s;
    for (const std::string& s : c.absent) EXPECT_EQ(r.out.find(s), std::string::npos) << s;
  }
}

TEST_F(Cli, EveryHelpLineFitsEightyColumns) {
  for (const char* command : {"", "list", "nodes", "hours", "days", "weeks", "months", "years",
                              "report", "merge", "add"}) {
    // The empty string stands for the program's own help, which is asked for without a command.
    const Result r = RunWith(*command ? std::vector<std::string>{command, "--help"}
                                      : std::vector<std::string>{"--help"});
    EXPECT_EQ(r.code, kExitOk) << command;
    std::size_t at = 0;
    for (std::size_t end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
      std::string line = r.out.substr(at, end - at);
      // Where lines end in \r\n, the \r takes no column, and counting it would make a full line of
      // 80 fail as 81.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_LE(line.size(), 80u) << command << ": " << line;
    }
  }
}

// One history, added to step by step: what each step says, what the
// history then holds, and whether it was written anew (a hard link to the
// file before stays the history's name only when it was not).
TEST_F(Cli, AddSaysWhatItAddedAndWritesOnlyWhenItAdds) {
  // The records are out of time order, so a history equal to Sorted(night1) shows that add sorts
  // and does not just append.
  const Records night1 = {Session(3, kNov9 + 7200), Session(1, kNov9 + 3600),
                          Session(2, kNov9 + 3600)};
  const Records night2 = {Session(1, kNov9 + kDay), Session(4, kNov9 + kDay)};
  const Records night3 = {Session(5, kNov9 + 2 * kDay), Session(6, kNov9 + 3 * kDay)};
  const std::string n1 = Write("night1.bin", Images(night1));
  // A record twice in one file.
  const std::string n2 = Write("night2.bin", Images(night2) + Images({night2[0]}));
  const std::string n3 = Write("night3.bin", Images(night3));
  const std::string empty = Write("empty.bin", "");
  const std::string history = Path("history.bin");
  const Records after2 = Sorted(Joined(Sorted(night1), night2));
  struct Step {
    std::vector<std::string> args;
    std::string said;
    Records holds;
    bool written;
  };
  // The steps build on each other, so their order matters. In the sixth, n1 and n2 bring six
  // records: night1's three are held, night2's two are new, and the repeated one is held by then,
  // which gives 2 added, 4 already held and 3 + 2 = 5 in all. Records a filter drops are in
  // neither count: the last step reads night2 too, yet reports 0 already held.
  const Step steps[] = {
      {{empty}, "0 added, 0 already held, 0 in all", {}, true},
      {{empty}, "0 added, 0 already held, 0 in all", {}, false},
      {{n1}, "3 added, 0 already held, 3 in all", Sorted(night1), true},
      {{n1}, "0 added, 3 already held, 3 in all", Sorted(night1), false},
      {{n1, n1, empty}, "0 added, 6 already held, 3 in all", Sorted(night1), false},
      {{n1, n2}, "2 added, 4 already held, 5 in all", after2, true},
      {{"--from", "2003-11-12", n3},
       "1 added, 0 already held, 6 in all",
       Sorted(Joined(after2, {night3[1]})),
       true},
      {{"--to", "2003-11-10", n3},
       "0 added, 0 already held, 6 in all",
       Sorted(Joined(after2, {night3[1]})),
       false},
      {{"--node", "2:5020/5", "--month", "2003-11", n3, n2},
       "1 added, 0 already held, 7 in all",
       Sorted(Joined(Sorted(Joined(after2, {night3[1]})), {night3[0]})),
       true},
  };
  int number = 0;
  for (const Step& step : steps) {
    ++number;
    const bool existed = fs::exists(history);
    const std::string link = Path("link.bin");
    // The link keeps the old file reachable under a second name. If add puts a new file in the
    // history's place, the two names part; if it leaves the history alone, they still mean the
    // same file. The first step has no history yet and so nothing to link.
    if (existed) fs::create_hard_link(history, link);
    std::vector<std::string> args = {"add", history};
    args.insert(args.end(), step.args.begin(), step.args.end());
    const Result r = RunWith(args);
    EXPECT_EQ(r.code, kExitOk) << number << ": " << r.err;
    EXPECT_EQ(r.err, "") << number;
    EXPECT_EQ(r.out, history + ": " + step.said + std::string(TextOut::kSystemLineEnd)) << number;
    EXPECT_EQ(Read(history), Images(step.holds)) << number;
    if (existed) {
      EXPECT_EQ(platform::IsSameFile(history, link), !step.written) << number;
      // The next step makes a link of the same name, which would fail if this one were still
      // there, and the list of names after the loop has no place for it.
      fs::remove(link);
    }
  }
  // The lock file is all that is left beside the history.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"cut.bin", "empty.bin", "history.bin", "history.bin.lock",
                                      "log.bin", "night1.bin", "night2.bin", "night3.bin"}));
  // The lock file stays after the runs, and nothing is written into it.
  EXPECT_EQ(fs::file_size(Path("history.bin.lock")), 0u);
}

TEST_F(Cli, AddCountsRecordsThatDifferFromAHeldOneOfTheirSessionInAWarning) {
  const std::string history = Write(
      "history.bin", Images({Session(1, kNov9 + 60, 500), Session(2, kNov9 + kDay + 60, 500)}));
  // Both sessions as a log cut while the mailer wrote it, twice, and one
  // session the history does not have.
  const Records cut = {Session(1, kNov9 + 60, 20), Session(2, kNov9 + kDay + 60, 20),
                       Session(3, kNov9 + 60, 20)};
  const std::string night = Write("night.bin", Images(cut) + Images(cut));
  // The first copy of the three cut records is added whole, as records that differ in any field
  // are not the same record; the second copy is then already held. That gives 3 added, 3 held and
  // 2 + 3 = 5 in all. The warning counts 2, since session 3 had no held record to differ from, and
  // its dates run from the first of the two days to the last.
  const Result r = RunWith({"add", history, night});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out,
            history + ": 3 added, 3 already held, 5 in all" + std::string(TextOut::kSystemLineEnd));
  const std::string prefix = "kelvostat: warning: " + history + ": ";
  EXPECT_EQ(r.err, prefix +
                       "2 added records have the address and start time of a held record but "
                       "other fields, most likely as a log was converted while the mailer was "
                       "still writing it\n" +
                       prefix + "look at them with 'kelvostat list --from 2003-11-09 --to " +
                       "2003-11-10 " + history +
                       "', and rebuild those days from the mailer's logs (the manual page "
                       "shows how, under HISTORIES)\n");
  // Session 3 is now held from the run before, so another record with its address and start time
  // gives the warning in the singular.
  const Result one = RunWith({"add", history, Write("one.bin", Images({Session(3, kNov9 + 60)}))});
  EXPECT_NE(one.err.find(": 1 added record has the address and start time of a held record"),
            std::string::npos)
      << one.err;
}

// Every refusal leaves the output as it was and makes no file, not even the
// lock file.
TEST_F(Cli, NoOutputReplacesAFileOfAnotherKind) {
  const std::string notes = Write("notes.txt", "notes of the night\n");
  // The second image is 26 + 2 = 28 bytes, so the file's size is a whole number of records and the
  // refusal has to come from the content. The length 2 is spelled out because the literal begins
  // with a zero byte, where a plain C string would end.
  const std::string flags = Write("flags.bin", Images({Session(1, kNov9)}) + std::string(26, '\0') +
                                                   std::string("\x00\x01", 2));
  const std::string nodelist = Write("nodelist.txt", "Host,5020,Moscow,Moscow,Sysop,-,300\n");
  fs::create_directory(dir_ / "stat");
  const std::string directory = Path("stat");
  // The same file as log_ by a different path, so comparing the two paths as text would not find
  // that the output is an input. The detour needs the directory made above.
  const std::string sameLog = (dir_ / "stat" / ".." / "log.bin").string();
  struct Case {
    std::vector<std::string> args;
    std::string refusal;
  };
  // The exact message also fixes the order of the checks: log.bin is no HTML page either, but when
  // it is among the inputs too, the refusal names that. With cut_ as the only input, the same
  // output is refused for its kind.
  const Case cases[] = {
      {{"add", notes, log_}, "The output file is not a binary log: " + notes},
      {{"merge", "-o", notes, log_}, "The output file is not a binary log: " + notes},
      // The size is no multiple of 28 bytes: a binary log cut short is no
      // history to add to.
      {{"add", cut_, log_}, "The output file is not a binary log: " + cut_},
      {{"merge", "-o", flags, log_}, "The output file is not a binary log: " + flags},
      {{"add", directory, log_}, "The output file is not a plain file: " + directory},
      {{"merge", "-o", directory, log_}, "The output file is not a plain file: " + directory},
      {{"report", "--html", log_, cut_}, "The output file is not an HTML page: " + log_},
      {{"report", "--html", notes, log_}, "The output file is not an HTML page: " + notes},
      {{"report", "--html", sameLog, log_},
       "The output file is one of the binary logs: " + sameLog},
      {{"report", "--html", log_, "IP=" + log_},
       "The output file is one of the binary logs: " + log_},
      {{"report", "--nodelist", nodelist, "--html", nodelist, log_},
       "The output file is the nodelist: " + nodelist},
      {{"report", "--html", directory, log_}, "The output file is not a plain file: " + directory},
  };
  // Taken after the last file is made and before the first run, so a lock file or a temporary file
  // left by a refusal changes the list.
  const std::vector<std::string> names = Names();
  const std::string notesBytes = Read(notes);
  const std::string logBytes = Read(log_);
  const std::string cutBytes = Read(cut_);
  for (const Case& c : cases) {
    const Result r = RunWith(c.args);
    EXPECT_EQ(r.code, kExitFailure) << c.refusal;
    EXPECT_EQ(r.out, "") << c.refusal;
    EXPECT_EQ(r.err, "kelvostat: " + c.refusal + "\n");
    EXPECT_EQ(Names(), names) << c.refusal;
    EXPECT_EQ(Read(notes), notesBytes);
    EXPECT_EQ(Read(log_), logBytes);
    EXPECT_EQ(Read(cut_), cutBytes);
  }
  // With its lock file there, an output is judged under the lock.
  Write("notes.txt.lock", "");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", notes, log_}, {"merge", "-o", notes, log_}}) {
    const Result r = RunWith(args);
    EXPECT_EQ(r.code, kExitFailure) << args[0];
    EXPECT_EQ(r.err, "kelvostat: The output file is not a binary log: " + notes + "\n");
    EXPECT_EQ(Read(notes), notesBytes);
  }
}

TEST_F(Cli, OutputsOfTheirOwnKindAreWritten) {
  const Records records = {Session(1, kNov9), Session(2, kNov9 + 1)};
  // A page with a byte-order mark, blank lines and the doctype in small
  // letters; an empty file; a page kelvostat wrote, again.
  const std::string page = Write("page.html", "\xEF\xBB\xBF\r\n\t <!doctype HTML><p>old</p>");
  const std::string empty = Write("empty.html", "");
  for (const std::string& name : {page, empty, page}) {
    const Result r = RunWith({"report", "--html", name, log_});
    EXPECT_EQ(r.code, kExitOk) << name << ": " << r.err;
    EXPECT_EQ(Read(name).rfind("<!DOCTYPE html>", 0), 0u) << name;
  }
  const std::string history = Write("history.bin", "");
  EXPECT_EQ(RunWith({"add", history, log_}).code, kExitOk);
  // The log is already in order and has no repeats, so adding it to an empty history gives back
  // the same bytes.
  EXPECT_EQ(Read(history), Read(log_));
  const std::string out = Write("out.bin", Images(records));
  // The two records out.bin held are not in the log and are gone afterwards: merge replaces its
  // output, where add keeps what the history holds.
  EXPECT_EQ(RunWith({"merge", "-o", out, log_}).code, kExitOk);
  EXPECT_EQ(Read(out), Read(log_));
}

TEST_F(Cli, MergeKeepsEachRecordOnceAndFiltersAfterTheSort) {
  const std::string twice = Path("twice.bin");
  // Without --unique both copies of each record stay, which gives the cases below a file of six
  // records to work on.
  ASSERT_EQ(RunWith({"merge", "-o", twice, log_, log_}).code, kExitOk);
  ASSERT_EQ(Read(twice).size(), 6 * record::kHistRecSize);
  // The log's records are nodes 1, 2 and 3 on 2003-11-10, -11 and -12.
  const std::string once = Path("once.bin");
  struct Case {
    std::vector<std::string> options;
    std::size_t records;
  };
  // Without --unique a day's filter still finds both copies, so 2003-11-11 alone gives 2. The
  // month without records must leave an empty file; had the run not written its output, the two
  // records of the case before would still be there.
  const Case cases[] = {
      {{"--unique"}, 3},
      {{}, 6},
      {{"--unique", "--from", "2003-11-11"}, 2},
      {{"--from", "2003-11-11", "--to", "2003-11-11"}, 2},
      {{"--unique", "--month", "2003-12"}, 0},
      {{"--unique", "--node", "2:5020/3", "--node", "2:5020/1"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"merge", "-o", once};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(twice);
    const Result r = RunWith(args);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(Read(once).size(), c.records * record::kHistRecSize) << c.records;
  }
  // In place, the history counted twice is the log again.
  EXPECT_EQ(RunWith({"merge", "--unique", "-o", twice, twice}).code, kExitOk);
  EXPECT_EQ(Read(twice), Read(log_));
  // merge takes the filters of the writers, not the flags of the views.
  EXPECT_EQ(RunWith({"merge", "--incoming", "-o", once, log_}).code, kExitUsage);
  EXPECT_EQ(RunWith({"add", "--failed", once, log_}).code, kExitUsage);
  // A dash is not accepted as the history, and a history without a file to add is a usage error
  // too.
  EXPECT_EQ(RunWith({"add", "-", log_}).code, kExitUsage);
  EXPECT_EQ(RunWith({"add", once}).code, kExitUsage);
}

}  // namespace
}  // namespace kelvostat
