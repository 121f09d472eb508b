#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// Before main: in the run time's text mode every "\n" of the CR LF lines
// would go out as "\r\n" (giving "\r\r\n"), and input would stop at a Ctrl-Z.
// Everything written to stdout, the collections' stop line included, is bytes.
[[maybe_unused]] const bool gBinaryStdio = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  return true;
}();

// The run time keeps the system's code of a failed read or write here; errno
// holds only its own translation of it.
DWORD TakeDosError() noexcept {
  const DWORD error = _doserrno;
  _doserrno = 0;
  return error;
}

// ---- The console's code page --------------------------------------------------
//
// The frame is code page 437 bytes. A console showing another code page (850,
// 866, 1252, 65001) would draw other glyphs, so the console is switched to 437
// for the run and given back its own code page when the program ends, by
// return from main, by std::exit, or by Ctrl-C, Ctrl-Break or the window
// being closed. Output that goes to a file or a pipe is left alone.

constexpr UINT kFrameCodePage = 437;
std::atomic<UINT> gUserCodePage{0};

void RestoreCodePage() noexcept {
  const UINT user = gUserCodePage.exchange(0);
  if (user == 0) return;
  // What is still buffered was meant for code page 437.
  std::fflush(stdout);
  ::SetConsoleOutputCP(user);
}

BOOL WINAPI OnConsoleControl(DWORD) noexcept {
  RestoreCodePage();
  // Not handled: the next handler, the system's, ends the process as usual.
  return FALSE;
}

}  // namespace

void WriteStdout(std::string_view bytes) {
  if (bytes.empty()) return;
  TakeDosError();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    throw EInOutError(win32::InOutCode(TakeDosError()));
  }
}

void FlushStdout() {
  TakeDosError();
  if (std::fflush(stdout) != 0) throw EInOutError(win32::InOutCode(TakeDosError()));
}

std::size_t ReadStdin(void* buffer, std::size_t length) {
  const auto count = static_cast<unsigned>(std::min<std::size_t>(length, INT_MAX));
  TakeDosError();
  // The end of a pipe whose writer has gone reads as 0 bytes, not as an error.
  const int n = _read(_fileno(stdin), buffer, count);
  if (n >= 0) return static_cast<std::size_t>(n);
  throw EOSError(static_cast<int>(TakeDosError()));
}

bool ConsoleWantsUtf8() {
  DWORD mode = 0;
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // GetConsoleMode succeeds only for a real console, not for a redirection.
  if (out != nullptr && out != win32::InvalidHandle() && ::GetConsoleMode(out, &mode)) {
    const UINT current = ::GetConsoleOutputCP();
    if (current != 0 && current != kFrameCodePage && gUserCodePage.load() == 0 &&
        ::SetConsoleOutputCP(kFrameCodePage)) {
      gUserCodePage = current;
      std::atexit(RestoreCodePage);
      ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    }
  }
  // The code page 437 bytes are written as they are in every case.
  return false;
}

std::string ConsoleCodeset() {
  // Without a console (a program started detached) the OEM code page is
  // what a console would show.
  UINT page = ::GetConsoleOutputCP();
  if (page == 0) page = ::GetOEMCP();
  return "CP" + std::to_string(page);
}

std::string SystemErrorText(int code) {
  char* buffer = nullptr;
  // Language 0: the thread's, then the user's, then the system's language.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) {
    text.assign(buffer, std::min<DWORD>(length, 256));
  }
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's texts end in a full stop and CR LF.
  while (!text.empty()) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last > ' ' && last != '.') break;
    text.pop_back();
  }
  // A code the system has no text for reads as the C library's texts do.
  if (text.empty()) text = "Unknown error " + std::to_string(code);
  return text;
}

}  // namespace platform
