#include <exception>
#include <string>
#include <vector>

#include "converter/run/console.h"
#include "converter/run/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  try {
    platform::KeepWriteFailuresAsErrors();
    platform::KeepAllocatorPoolsFew();
    converter::SetGlyphsAsUtf8(platform::ConsoleWantsUtf8());
    std::vector<std::string> args{platform::ProgramPath(argc > 0 ? argv[0] : nullptr)};
    // The list ends at the first empty argument.
    for (int i = 1; i < argc && argv[i][0] != '\0'; ++i) args.emplace_back(argv[i]);
    return converter::RunConverter(args);
  } catch (const std::exception&) {
    // Only the console itself can fail out here; there is nowhere to say so.
    return converter::kExitError;
  }
}
