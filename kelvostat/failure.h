// The failures that end a run of kelvostat, and its warnings.
//
// A failure is raised where it is found, as a Failure with its message and
// exit status, and told on standard error in one place (Fail), after the
// program's name, as every message of the program is.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "kelvostat/text.h"

namespace kelvostat {

inline constexpr std::string_view kProgram = "kelvostat";

inline constexpr int kExitOk = 0;
// A binary log could not be opened or read, or the output could not be written.
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

class Failure : public std::exception {
 public:
  // "kelvostat: MESSAGE", exit status 1.
  explicit Failure(std::string message) : message_(std::move(message)) {}
  // "kelvostat: MESSAGE" and the way to the help of the command that was
  // being read (of the program when empty), exit status 2.
  static Failure Usage(std::string_view message, std::string_view command);

  int ExitCode() const noexcept { return exitCode_; }
  // The message after the program's name, its lines without their ends.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Failure(std::string message, int exitCode) : message_(std::move(message)), exitCode_(exitCode) {}
  std::string message_;
  int exitCode_ = kExitFailure;
};

// Tells the failure on `err`; its exit status.
int Fail(TextSink& err, const Failure& failure);

// "kelvostat: warning: TEXT" and its line end.
std::string WarningLine(std::string_view text);

}  // namespace kelvostat
