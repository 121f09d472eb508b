#include "converter/run/driver.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/run/binary_log_stream.h"
#include "converter/run/console.h"
#include "converter/run/error_message.h"
#include "converter/run/log_parts.h"
#include "converter/run/log_pool.h"
#include "converter/run/output_refusals.h"
#include "converter/run/record_store.h"
#include "converter/run/store_sink.h"
#include "converter/run/thread_settings.h"
#include "converter/run/write_binary_log.h"
#include "converter/scan/log_source.h"
#include "io/file_line_reader.h"
#include "io/gzip_inflater.h"
#include "io/log_paths.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "support/simd_path.h"
#include "support/text.h"
#include "support/timer.h"

namespace converter {
namespace {

constexpr char kFill = '\xF9';
constexpr std::uint16_t kCenterWidth = 70;

std::string Framed(const std::string& text) {
  return "\xB3 " + support::CenterStr(text, kFill, kCenterWidth) + " \xB3\xB0\xB0";
}

void WriteUsage(const std::string& programPath) {
  WriteText(
      "\r\n"
      "Usage:\r\n"
      "  " +
      platform::NamePart(programPath) +
      " <Log_To_Analyze> <Output_Binary_Log> [/UseUTC]\r\n"
      "\r\n"
      "  <Log_To_Analyze> - logs to be analyzed (wildcards accepted) i.e. IP_*.LOG\r\n"
      "  <Output_Binary_Log> - resulting binary log  i.e. IP_BINARY_LOG\r\n"
      "  /UseUTC - if You want to write out time in UTC (default: FALSE)\r\n"
      "  /ShowCount - show string counter progress while working (default: FALSE)\r\n");
}

bool HoldsSwitch(const std::string& upperText, const char* name) {
  return upperText.find(name) != std::string::npos;
}

// The exit code of a run that ends with `code`, once the console has had
// the last of its text: a run whose console failed did not do all it was
// asked to.
int FinishRun(int code) {
  FlushConsole();
  return code == kExitOk && ConsoleFailed() ? kExitError : code;
}

// Ends a usage error: the usage text, then what was wrong.
int RefuseUsage(const std::string& programPath, const std::string& why) {
  WriteUsage(programPath);
  WriteText(why + std::string(kLineEnd));
  return kExitUsage;
}

// What a search of the log pattern's directory that failed stops the run
// with: the directory, then the system's error.
platform::Exception SearchFailure(const std::string& directory, const platform::EOSError& e) {
  return platform::Exception(
      "Cannot search the directory: " + (directory.empty() ? std::string(".") : directory) +
      std::string(kLineEnd) + e.Message());
}

// The directory search of the log pattern. A directory that is not there
// or cannot be searched stops the run: taken for an empty one, a mistyped or
// missing directory would pass for a day without logs.
void StartSearch(std::optional<platform::DirSearch>& search, const std::string& pattern,
                 const std::string& directory) {
  try {
    search.emplace(pattern);
  } catch (const platform::EOSError& e) {
    throw SearchFailure(directory, e);
  }
}

// The switches of the run, and the UTC bias fixed once for all of it.
struct TRunOptions {
  TParseOptions parse;
  bool showCount = false;
  TThreadSettings threading;
};

// Log `index` of the pool into the store, its records taken in order. False
// when reading it failed, which has been said. What opening it raised passes
// through, as it does from a reader opened here, and so does memory that
// could not be had, for the run to be made again on one thread.
bool TakeLog(TLogPool& pool, std::size_t index, const std::string& name, TStoreSink& sink,
             TBinaryLogStream& stream) {
  const std::size_t parts = pool.Parts(index);
  sink.StartLog(name);
  try {
    std::uint8_t callFlags = 0;
    for (std::size_t k = 0; k < parts; ++k) {
      TLogPart& part = pool.Part(index, k);
      TakeRecords(part, callFlags, sink);
      stream.Added();
      if (part.error) std::rethrow_exception(part.error);
      if (part.cut) break;
    }
    return true;
  } catch (...) {
    if (IsOutOfMemory(std::current_exception())) throw;
    TStoreSink::ReportLogError(std::current_exception());
  }
  return false;
}

// Every log of `names` into the store, in that order, each with its line on
// the console; with threads, the binary log is written on the way (`stream`).
// False when reading one failed, which has been said.
bool ReadLogs(const std::string& directory, const std::vector<std::string>& names,
              const TRunOptions& options, THistColl& store, TStoreSink& sink,
              TBinaryLogStream* stream) {
  std::optional<TLogPool> pool;
  if (stream != nullptr) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(io::LogPath(directory, name));
    pool.emplace(std::move(paths), options.parse, options.threading.threads,
                 options.threading.partBytes);
  }

  // One buffer for every log read here, each read through it in turn.
  io::TReadBuffer memory;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& fileName = names[i];
    const std::int32_t before = store.Count();
    WriteFlushed(fileName);
    if (pool) {
      if (!TakeLog(*pool, i, fileName, sink, *stream)) return false;
    } else {
      // A compressed log is read as the text it holds, whatever its name.
      io::TFileLineReader reader(io::LogPath(directory, fileName), &memory,
                                 io::TFileLineReader::kChunkBytes, io::TFileBytes::Decompressed);
      TReaderSource source(reader);
      if (!sink.ReadLog(fileName, source, options.parse)) return false;
    }
    WriteText("\r" + fileName + " - Ok. (" + std::to_string(store.Count() - before) + ")   " +
              std::string(kLineEnd));
  }
  return true;
}

// What the console says before a run that threads could not finish for want
// of memory is made again on one thread.
constexpr std::string_view kOutOfMemoryWithThreads =
    "Out of memory with threads: the logs are read again on one thread";

// The logs of `names` read into a store of their own and the binary log
// written from it; false when reading a log failed, which has been said.
// The old binary log stays as it is until the new one, complete, takes its
// name: a run that fails on the way leaves it untouched.
bool ReadAndWrite(const std::string& directory, const std::vector<std::string>& names,
                  const std::string& output, const TRunOptions& options) {
  THistColl store;
  TStoreSink sink(store, options.showCount);
  // With threads the logs are read ahead, and the binary log is written
  // while they are; on one thread it is written after the last, as the
  // threads' work is checked against. The file written on the way is held
  // open while the logs are: only where the open-file limit leaves room for
  // it beside the standard streams, a log for each thread and one to spare,
  // so that a limit one thread passes is passed with threads too.
  std::optional<TBinaryLogStream> stream;
  const unsigned threads = options.threading.threads;
  if (threads > 1 && platform::OpenFileLimit() >= threads + 5) {
    stream.emplace(store, output, threads);
  }
  if (!ReadLogs(directory, names, options, store, sink, stream ? &*stream : nullptr)) {
    return false;
  }
  if (stream) {
    stream->Finish();
  } else {
    WriteBinaryLog(store, output, threads);
  }
  return true;
}

// The walk over the logs and the binary log: every error raised here is the
// run's end. Returns the run's exit code.
int Convert(const std::string& pattern, const std::string& output, const TRunOptions& options) {
  const std::string directory = io::LogDirectory(pattern);
  WriteGlyphs(std::string(66, '\xC4') + std::string(kLineEnd));
  std::optional<platform::DirSearch> search;
  StartSearch(search, pattern, directory);

  // Whatever the output must not be, it is refused before a log is read.
  // The refusal searches the directory again, which fails as the first
  // search would, should the directory have gone in between.
  std::string refusal;
  try {
    refusal = OutputRefusal(pattern, directory, output);
  } catch (const platform::EOSError& e) {
    throw SearchFailure(directory, e);
  }
  if (!refusal.empty()) throw platform::Exception(refusal);
  // No log is a failure too: an empty binary log in place of the old would
  // pass for a day without sessions.
  if (!search->Found()) throw platform::Exception("No log matches: " + pattern);

  // The search has listed the logs when it started.
  std::vector<std::string> names;
  for (; search->Found(); search->Next()) names.push_back(search->Name());

  // What the environment asked for that cannot be had is said before the
  // first log, on a line of its own.
  for (const std::string& note :
       {support::SimdRequestNote(support::RunSimdRequest()), options.threading.note}) {
    if (!note.empty()) WriteFlushed(std::string(kLineEnd) + note + std::string(kLineEnd));
  }
  bool read = false;
  try {
    read = ReadAndWrite(directory, names, output, options);
  } catch (...) {
    // Threads hold more memory than one reader of the logs does: where they
    // ran out of it, the run is made again from the first log on one thread,
    // which stops only where one thread would have stopped from the start.
    if (options.threading.threads <= 1 || !IsOutOfMemory(std::current_exception())) throw;
    WriteFlushed(std::string(kLineEnd) + std::string(kOutOfMemoryWithThreads) +
                 std::string(kLineEnd));
    TRunOptions oneThread = options;
    oneThread.threading.threads = 1;
    read = ReadAndWrite(directory, names, output, oneThread);
  }
  if (!read) return kExitError;
  WriteGlyphs(std::string(66, '\xCD') + std::string(kLineEnd));
  WriteText("Wasted time: ");
  WriteText(support::ElapsedText() + std::string(kLineEnd));
  return kExitOk;
}

}  // namespace

std::vector<std::string> BannerLines() {
  return {
      "\xD5" + std::string(72, '\xCD') + "\xB8  ",
      Framed(" Kelvo IP and modem log to binary log "),
      Framed(" version 1.01/W32 (compiled 09 Nov 2003 15:22) "),
      Framed(" [for separate IP and modem statistics] "),
      "\xC3" + std::string(72, '\xC4') + "\xB4\xB0\xB0",
      Framed(" Free software of the kelvo2bin project "),
      Framed(" Report problems on the project's issue tracker "),
      "\xD4" + std::string(72, '\xCD') + "\xBE\xB0\xB0",
      "  " + std::string(74, '\xB0'),
  };
}

int RunConverter(const std::vector<std::string>& args) {
  const std::size_t n = args.size() - 1;
  if (n == 1 && args[1] == "--version") {
    // The version, and the engine that inflates compressed logs in this build.
    WriteText("kelvo2bin " KELVO_VERSION + std::string(kLineEnd) + "Compressed logs: " +
              io::InflateEngineName(io::DefaultInflateEngine()) + std::string(kLineEnd));
    return FinishRun(kExitOk);
  }

  // A console that takes no banner takes nothing: stop before anything is
  // touched. Later the run goes on without it.
  try {
    std::string banner;
    for (const std::string& line : BannerLines()) banner += line + std::string(kLineEnd);
    WriteGlyphs(banner);
    FlushConsole();
  } catch (const platform::EInOutError&) {
    return kExitError;
  }
  KeepRunningWithoutConsole();

  if (n == 1 && (args[1] == "--help" || args[1] == "-h")) {
    WriteUsage(args[0]);
    return FinishRun(kExitOk);
  }
  if (n < 2 || n > 4 || args[1] == "/?" || args[1] == "-?") {
    WriteUsage(args[0]);
    return FinishRun(kExitUsage);
  }
  // No output is named with wildcards: these are the arguments the wrong way
  // round, and writing would make a file of the pattern's name.
  if (args[2].find_first_of("*?") != std::string::npos) {
    return FinishRun(
        RefuseUsage(args[0], "Not an output name: " + args[2] + " (the log pattern comes first)"));
  }

  TRunOptions options;
  std::string joined;
  for (std::size_t i = 1; i <= n; ++i) joined += " " + support::UpperAscii(args[i]);
  options.parse.UseUtc = HoldsSwitch(joined, "/USEUTC");
  options.showCount = HoldsSwitch(joined, "/SHOWCOUNT");

  if constexpr (platform::kShellExpandsWildcards) {
    // An unquoted pattern is expanded before the program sees it: a third or
    // fourth argument that is no switch is then most likely a log the
    // pattern matched, and taking the second as the output would overwrite a
    // log. Refuse before anything is touched.
    for (std::size_t i = 3; i <= n; ++i) {
      const std::string upper = support::UpperAscii(args[i]);
      if (!HoldsSwitch(upper, "/USEUTC") && !HoldsSwitch(upper, "/SHOWCOUNT")) {
        return FinishRun(RefuseUsage(args[0], "Not a switch: " + args[i] +
                                                  " (the switches are /UseUTC and /ShowCount;"
                                                  " quote the log pattern so that the shell does"
                                                  " not expand it)"));
      }
    }
  }

  if (options.parse.UseUtc) options.parse.UtcBias = platform::UtcBiasMinutes();
  options.threading = RunThreadSettings();
  support::StartTimer();

  try {
    return FinishRun(Convert(args[1], args[2], options));
  } catch (...) {
    WriteText(ErrorMessage(std::current_exception()) + std::string(kLineEnd));
    return FinishRun(kExitError);
  }
}

}  // namespace converter
