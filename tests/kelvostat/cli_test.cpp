#include "kelvostat/cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "record/hist_rec.h"

namespace fs = std::filesystem;

namespace kelvostat {
namespace {

class StringSink : public TextSink {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

struct Result {
  int code;
  std::string out;
  std::string err;
};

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
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("kelvostat-cli-" + std::to_string(random()));
    fs::create_directories(dir_);
    std::string bytes;
    for (const int node : {1, 2, 3}) {
      converter::THistRec rec{};
      rec.Zone = 2;
      rec.Net = 5020;
      rec.Node = static_cast<std::uint16_t>(node);
      rec.StartTime = 1068336000 + node * 86400;  // 2003-11-10, -11, -12
      rec.Flags =
          node == 2 ? converter::hfOutgoing : converter::hfIncoming | converter::hfCompleted;
      unsigned char image[converter::kHistRecSize];
      converter::EncodeHistRec(rec, image);
      bytes.append(reinterpret_cast<const char*>(image), sizeof image);
    }
    log_ = Write("log.bin", bytes);
    cut_ = Write("cut.bin", bytes + "xyz");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Missing() const { return (dir_ / "missing.bin").string(); }

  fs::path dir_;
  std::string log_;
  std::string cut_;
};

TEST_F(Cli, UsageErrorsSayWhatIsWrongOnStandardErrorOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{},
       "kelvostat: no command given (commands: list, nodes, hours, days, weeks, months, years, "
       "report, "
       "merge)\n"
       "Try 'kelvostat --help' for more information.\n"},
      {{"lis", "x"},
       "kelvostat: unknown command 'lis' (commands: list, nodes, hours, days, weeks, months, "
       "years, report, merge)\n"},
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
      {{"hours", "--top", "0", "f"}, "--top"},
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
    EXPECT_EQ(r.err.rfind("kelvostat: ", 0), 0u) << r.err;
  }
}

TEST_F(Cli, HelpGoesToStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;
  };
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
  };
  for (const Case& c : cases) {
    const Result r = RunWith(c.args);
    EXPECT_EQ(r.code, kExitOk) << c.args[0];
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
    // Every command that shows dates says which time base they are in.
    if (c.args[0] != "merge") {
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

}  // namespace
}  // namespace kelvostat
