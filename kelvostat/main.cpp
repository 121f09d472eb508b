#include <cstdio>
#include <exception>
#include <string>

#include "kelvostat/cli.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace {

class StdoutSink : public kelvostat::TextSink {
 public:
  void Write(std::string_view bytes) override { platform::WriteStdout(bytes); }
};

// Warnings and errors are a few short lines; the C library's unbuffered
// stream serves them on every system.
class StderrSink : public kelvostat::TextSink {
 public:
  void Write(std::string_view bytes) override {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  StdoutSink out;
  StderrSink err;
  try {
    const int code = kelvostat::Run(argc, argv, out, err);
    // What the C library still holds can fail only now.
    platform::FlushStdout();
    return code;
  } catch (const platform::Exception& e) {
    return kelvostat::Fail(err, kelvostat::Failure("cannot write the output: " + e.Message()));
  } catch (const std::exception& e) {
    return kelvostat::Fail(err, kelvostat::Failure(e.what()));
  }
}
