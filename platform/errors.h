// The exceptions that carry failures up to the driver and the parser's handler.
//
// Every failure the system reports is one of these: an operating-system call
// that failed (EOSError), a file or console input/output operation that failed
// (EInOutError), memory that could not be obtained (EOutOfMemory). Each carries
// the text the user is shown; the code, where there is one, is kept beside it.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace platform {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// "System Error.  Code: N." CR LF and the system's text for N, or
// "A call to an OS function failed" when N is 0.
std::string OsErrorMessage(int code, const std::string& systemText);

class EOSError : public Exception {
 public:
  // The system's own text for the code.
  explicit EOSError(int code);
  // A text of the platform layer's own, for a failure the system has no text for.
  EOSError(int code, const std::string& text);
  int Code() const noexcept { return code_; }

 private:
  int code_;
};

// The message of an input/output failure, chosen by its code:
// 2 "File not found", 3 "Invalid filename", 4 "Too many open files",
// 5 "File access denied", 100 "Read beyond end of file", 101 "Disk full",
// 106 "Invalid numeric input", any other "I/O error N".
std::string InOutErrorMessage(int code);

class EInOutError : public Exception {
 public:
  explicit EInOutError(int code) : Exception(InOutErrorMessage(code)), code_(code) {}
  // A failure whose table text alone does not tell all that happened: the
  // code stays the failure's own.
  EInOutError(int code, std::string message) : Exception(std::move(message)), code_(code) {}
  int Code() const noexcept { return code_; }

  // The codes the message table knows by name.
  static constexpr int kFileNotFound = 2;
  static constexpr int kPathNotFound = 3;
  static constexpr int kTooManyOpenFiles = 4;
  static constexpr int kAccessDenied = 5;
  static constexpr int kReadBeyondEnd = 100;
  static constexpr int kDiskFull = 101;
  static constexpr int kInvalidNumericInput = 106;

 private:
  int code_;
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

class EAbstractError : public Exception {
 public:
  EAbstractError() : Exception("Abstract Error") {}
};

}  // namespace platform
