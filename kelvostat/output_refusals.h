// Outputs kelvostat refuses to write over: no output replaces a file of
// another kind. A binary log's name and a page's are easily swapped with an
// input's on the command line (report --html ip.bin modem.bin, the page's
// name forgotten), and the file that stood there would be lost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvostat {

// Which outputs besides a missing file and a plain one of the right kind
// may be written.
enum class Devices {
  // A character device, such as the null device, which is written directly
  // and replaced by nothing.
  kWritten,
  // None: an output that is also read, such as a history, must be a plain
  // file.
  kRefused,
};

// Why an existing output binary log (merge -o, add's history) must not be
// written, as the message after "kelvostat: ", or an empty text when it may
// be: a missing file or a binary log by the converter's rule
// (record/looks_like_binary_log.h) may, a directory, a FIFO or a socket may
// not, a device as `devices` says.
std::string BinaryLogOutputRefusal(const std::string& name, Devices devices);

// Whether a file that begins with `head` is an HTML page: "<!DOCTYPE html",
// in any letter case, after an optional UTF-8 byte-order mark and white
// space.
bool LooksLikeHtmlPage(std::string_view head) noexcept;

// Why report --html must not write the page `name`, or an empty text when it
// may: one of the binary logs read (`inputs`, "-" for standard input), the
// nodelist (empty for none), or a file there that is no HTML page. An empty
// file, having nothing to lose, and a device are written.
std::string PageOutputRefusal(const std::string& name, const std::vector<std::string>& inputs,
                              const std::string& nodelist);

}  // namespace kelvostat
