// runstat: runs one command several times and prints its median wall time
// and its peak memory, for the kelvo2bin benchmark (POSIX systems).
//
//   runstat [--runs N] [--min-runs M] [--budget SECONDS] [--stdout FILE] -- COMMAND...
//
// The command is started directly (no shell) with standard input from the
// null device and standard output to FILE (the null device by default; FILE
// is emptied before every run, so it ends up holding the last run's output).
// Standard error is passed through. A run is timed on the monotonic clock
// from just before the fork to the reaping of the process.
//
// The peak resident set size is the kernel's own figure for the process
// (ru_maxrss from wait4). The kernel carries the peak of the process that
// forked into the figure at exec, so a measuring process has to be small
// itself for the figure to be the command's: that is why this is a program
// of its own and not a script. Its own peak is printed too; figures at or
// below it are not the command's.
//
// After M runs (3 by default) the series stops early once the runs so far
// took more than SECONDS (60 by default), so that slow cases stay affordable.
//
// Prints one line: median, minimum and maximum seconds, the largest peak
// resident set size of the runs in KiB, the number of runs, and runstat's own
// peak in KiB. Exit code 0; 3 when a run cannot start or ends with another
// status than 0 (reported on standard error); 2 for a wrong command line.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void Usage(const char* message) {
  if (message != nullptr) std::fprintf(stderr, "runstat: %s\n", message);
  std::fprintf(stderr,
               "usage: runstat [--runs N] [--min-runs M] [--budget SECONDS] [--stdout FILE] "
               "-- COMMAND...\n");
  std::exit(2);
}

long ParseCount(const char* option, const char* text) {
  long value = 0;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end || value < 1) {
    std::fprintf(stderr, "runstat: %s wants a positive number, not '%s'\n", option, text);
    std::exit(2);
  }
  return value;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run {
  double seconds = 0;
  long peakKib = 0;
};

// One run; false when it could not start or did not end with status 0.
bool RunOnce(char* const* command, const char* stdoutPath, Run& run) {
  const int out = open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::fprintf(stderr, "runstat: %s: %s\n", stdoutPath, std::strerror(errno));
    return false;
  }
  const int in = open("/dev/null", O_RDONLY);
  if (in < 0) {
    std::fprintf(stderr, "runstat: /dev/null: %s\n", std::strerror(errno));
    close(out);
    return false;
  }
  const double start = Seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    close(in);
    close(out);
    execvp(command[0], command);
    std::fprintf(stderr, "runstat: %s: %s\n", command[0], std::strerror(errno));
    _exit(127);
  }
  close(in);
  close(out);
  if (pid < 0) {
    std::fprintf(stderr, "runstat: fork: %s\n", std::strerror(errno));
    return false;
  }
  int status = 0;
  rusage usage{};
  pid_t reaped = 0;
  do {
    reaped = wait4(pid, &status, 0, &usage);
  } while (reaped < 0 && errno == EINTR);
  run.seconds = Seconds() - start;
  if (reaped < 0) {
    std::fprintf(stderr, "runstat: wait4: %s\n", std::strerror(errno));
    return false;
  }
  run.peakKib = usage.ru_maxrss;
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "runstat: %s ended by signal %d\n", command[0], WTERMSIG(status));
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "runstat: %s ended with exit status %d\n", command[0],
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 5;
  long minRuns = 3;
  double budget = 60;
  const char* stdoutPath = "/dev/null";
  int first = argc;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      first = i + 1;
      break;
    }
    if (i + 1 >= argc) Usage("an option wants a value, or the command is missing");
    if (arg == "--runs") {
      runs = ParseCount("--runs", argv[++i]);
    } else if (arg == "--min-runs") {
      minRuns = ParseCount("--min-runs", argv[++i]);
    } else if (arg == "--budget") {
      budget = static_cast<double>(ParseCount("--budget", argv[++i]));
    } else if (arg == "--stdout") {
      stdoutPath = argv[++i];
    } else {
      Usage(("unknown argument '" + std::string(arg) + "'").c_str());
    }
  }
  if (first >= argc) Usage("no command given");

  std::vector<double> times;
  long peakKib = 0;
  double total = 0;
  for (long i = 0; i < runs; ++i) {
    Run run;
    if (!RunOnce(argv + first, stdoutPath, run)) return 3;
    times.push_back(run.seconds);
    peakKib = std::max(peakKib, run.peakKib);
    total += run.seconds;
    if (i + 1 >= minRuns && total > budget) break;
  }

  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("%.6f %.6f %.6f %ld %zu %ld\n", median, sorted.front(), sorted.back(), peakKib, n,
              self.ru_maxrss);
  return 0;
}
