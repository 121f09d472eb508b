/*
 * Messages get the program's name in front and their last line end from Prefixed, so the texts
 * handed to Fail and WarningLine carry neither.
 */
#include "kelvostat/failure.h"

namespace kelvostat {
namespace {

std::string Prefixed(std::string_view text) {
  std::string line(kProgram);
  line.append(": ").append(text).append("\n");
  return line;
}

}  // namespace

Failure Failure::Usage(std::string_view message, std::string_view command) {
  std::string text(message);
  // For the command "merge" the second line reads: Try 'kelvostat merge --help' for more
  // information.
  text.append("\nTry '").append(kProgram);
  if (!command.empty()) text.append(" ").append(command);
  text.append(" --help' for more information.");
  return Failure(std::move(text), kExitUsage);
}

int Fail(TextSink& err, const Failure& failure) {
  err.Write(Prefixed(failure.what()));
  return failure.ExitCode();
}

std::string WarningLine(std::string_view text) {
  return Prefixed(std::string("warning: ").append(text));
}

}  // namespace kelvostat
