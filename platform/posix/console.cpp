#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix/io_codes.h"

namespace platform {

void WriteStdout(std::string_view bytes) {
  if (bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    throw EInOutError(posix::InOutCode(errno, false));
  }
}

void FlushStdout() {
  errno = 0;
  if (std::fflush(stdout) != 0) {
    throw EInOutError(posix::InOutCode(errno, false));
  }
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
