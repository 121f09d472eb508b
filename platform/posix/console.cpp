#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix/io_codes.h"

namespace platform {

// Standard output is written with write() from a buffer of our own rather
// than through stdio, so that a write interrupted by a signal is taken up
// again where it stopped, and a non-blocking descriptor that is full for the
// moment is waited for: neither is a failure of the console. Whatever is still
// buffered when the program ends goes out then.
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
std::string pending;

void WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{STDOUT_FILENO, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    throw EInOutError(posix::InOutCode(n < 0 ? errno : 0, false));
  }
}

void FlushAtExit() noexcept {
  try {
    FlushStdout();
  } catch (...) {
    // Too late to tell anyone.
  }
}

}  // namespace

void WriteStdout(std::string_view bytes) {
  if (bytes.empty()) return;
  static const bool flushAtExit = std::atexit(FlushAtExit) == 0;
  (void)flushAtExit;
  pending.append(bytes);
  if (pending.size() >= kBufferSize) FlushStdout();
}

void FlushStdout() {
  // The bytes are gone from the buffer whether they could be written or
  // not: a console that failed once is not given them again.
  std::string bytes;
  bytes.swap(pending);
  WriteAll(bytes.data(), bytes.size());
}

std::size_t ReadStdin(void* buffer, std::size_t length) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, length);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw EOSError(errno);
  }
}

bool ConsoleWantsUtf8() {
  // Ask the user's locale, then go back to the C locale: nothing else in the
  // program may depend on it.
  if (setlocale(LC_ALL, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr &&
                    (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  setlocale(LC_ALL, "C");
  return utf8;
}

std::string ConsoleCodeset() {
  // Only the character type is asked, and the C locale's put back: nothing
  // else in the program may depend on the user's locale.
  if (setlocale(LC_CTYPE, "") == nullptr) return "ANSI_X3.4-1968";
  const char* codeset = nl_langinfo(CODESET);
  std::string name = codeset != nullptr ? codeset : "";
  setlocale(LC_CTYPE, "C");
  return name;
}

std::string SystemErrorText(int code) {
  std::string text = std::strerror(code);
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    if (last > ' ' && last != '.') break;
    text.pop_back();
  }
  return text;
}

}  // namespace platform
