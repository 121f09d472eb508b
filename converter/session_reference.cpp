/*
 * Turns a log into session records by plain string searches. ParseLog reads line by line, gathers
 * the lines from an opening line to a closing one, and hands them to Evaluate, which searches them
 * anew for each fact it needs: start, duration, address, transfers and flags. Lines are told apart
 * by texts at fixed columns, counted from 1. Only the last call line outlives a session; the
 * record and the gathered lines start afresh for each.
 */
#include "converter/session_reference.h"

#include "converter/log_time.h"
#include "converter/node_address.h"
#include "mstring/char_set.h"
#include "mstring/text.h"
#include "xbase/text.h"

namespace converter::reference {
namespace {

using TLines = std::vector<std::string>;

bool Contains(std::string_view line, std::string_view text) {
  // An empty text is never found, so a transfer whose file name comes out empty has no matching "
  // Sent " or " Received " line.
  return !text.empty() && line.find(text) != std::string_view::npos;
}

// The first occurrence of text begins at column `column` (from 1).
bool AtColumn(std::string_view line, std::string_view text, std::size_t column) {
  // The column must be at least 1: for 0, column - 1 would wrap to npos and equal a failed search.
  return !text.empty() && line.find(text) == column - 1;
}

// At most `most` characters from column `column`; empty when the line ends
// before it.
std::string_view From(std::string_view line, std::size_t column,
                      std::size_t most = std::string_view::npos) {
  // A line of 31 bytes gives nothing from column 32, one of 32 bytes gives its last byte.
  return line.size() < column ? std::string_view() : line.substr(column - 1, most);
}

// A start past the last line gives -1, so the transfer loops may go on from i + 1 without a test
// of their own.
std::int32_t FindLineFrom(const TLines& lines, std::string_view text, std::int32_t start) {
  for (std::int32_t i = start; i < static_cast<std::int32_t>(lines.size()); ++i) {
    if (Contains(lines[static_cast<std::size_t>(i)], text)) return i;
  }
  return -1;
}

std::int32_t FindLine(const TLines& lines, std::string_view text) {
  return FindLineFrom(lines, text, 0);
}

std::int32_t FindLastLine(const TLines& lines, std::string_view text) {
  for (std::int32_t i = static_cast<std::int32_t>(lines.size()) - 1; i >= 0; --i) {
    if (Contains(lines[static_cast<std::size_t>(i)], text)) return i;
  }
  return -1;
}

std::int32_t FindLineBothFrom(const TLines& lines, std::string_view text1, std::string_view text2,
                              std::int32_t start) {
  for (std::int32_t i = start; i < static_cast<std::int32_t>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (Contains(line, text1) && Contains(line, text2)) return i;
  }
  return -1;
}

// --- Transfers -------------------------------------------------------------

const mstring::TCharSet kTransferDelims(" '()");

std::string Word(std::uint16_t n, std::string_view text) {
  return mstring::ExtractWord(n, text, kTransferDelims);
}

// The word without its last character and without commas.
std::string SizeDigits(std::string word) {
  // The last character is taken for a unit, whatever it is: "12,345b" gives "12345".
  if (!word.empty()) word.pop_back();
  std::string digits;
  for (const char c : word) {
    if (c != ',') digits += c;
  }
  return digits;
}

std::string SizeText(std::string_view transfer) {
  const std::string second = Word(2, transfer);
  // In "a.zip' (1,024b)" the size is word 2; in "a.zip -> b.zip' (1,024b)" word 2 is the arrow and
  // the size is word 4.
  return SizeDigits(second == "->" ? Word(4, transfer) : second);
}

// Sums wrap modulo 2^32, file counts modulo 2^8.
void Add(std::int32_t& sum, std::int32_t value) {
  // Added as unsigned, since signed overflow is undefined: 2147483647 plus 1 gives -2147483648.
  sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                  static_cast<std::uint32_t>(value));
}
void Subtract(std::int32_t& sum, std::int32_t value) {
  sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) -
                                  static_cast<std::uint32_t>(value));
}
void CountFile(std::uint8_t& files) {
  files = static_cast<std::uint8_t>(files + 1);
}

std::string Upper(std::string_view line) {
  return xbase::UpperAscii(line);
}

void AccountSent(const TLines& lines, THistRec& rec) {
  for (std::int32_t i = FindLine(lines, "Sending '"); i != -1;
       i = FindLineFrom(lines, "Sending '", i + 1)) {
    // When "Sending" begins at column 24, column 32 is the apostrophe after it, a delimiter, so
    // word 1 is the file name.
    const std::string_view transfer = From(lines[static_cast<std::size_t>(i)], 32, 255);
    const std::string size = SizeText(transfer);
    const std::string name =
        xbase::FileNameOfPath(Word(2, transfer) == "->" ? Word(3, transfer) : Word(1, transfer));
    // The search runs from this line to the session's end and does not use up what it finds: two
    // sendings of one name may both match the same " Sent " line.
    if (FindLineBothFrom(lines, " Sent ", name, i) != -1) {
      Add(rec.BytesSent, StrToIntOr0(size));
      CountFile(rec.FilesSent);
    }
  }
}

void AccountReceived(const TLines& lines, THistRec& rec) {
  const auto count = static_cast<std::int32_t>(lines.size());
  for (std::int32_t i = FindLine(lines, "Receiving '"); i != -1;
       i = FindLineFrom(lines, "Receiving '", i + 1)) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    std::int32_t offset = 0;
    const std::string_view transfer = From(line, 34, 255);
    std::string size = SizeText(transfer);

    if (i + 1 < count) {
      const std::string& next = lines[static_cast<std::size_t>(i + 1)];
      // The text is 22 bytes long, so from column 24 it ends at 45 and the number starts at 46.
      // The offset is later taken off the size, leaving the bytes of this transfer alone.
      if (AtColumn(next, "Receiving from offset ", 24)) {
        std::string digits;
        for (const char c : From(next, 46)) {
          if (c != ',') digits += c;
        }
        offset = StrToIntOr0(digits);
      }
    }

    std::int32_t part = -1;
    // Looks at no more than the three lines after this one; the first match ends the loop.
    for (std::int32_t k = i + 1; k <= i + 3 && k < count && part == -1; ++k) {
      if (Contains(lines[static_cast<std::size_t>(k)], " Part of '")) part = k;
    }
    if (part != -1) {
      const std::string& p = lines[static_cast<std::size_t>(part)];
      const std::size_t column = p.find(" Part of '") + 1;
      // Column + 9 is the apostrophe that ends " Part of '". This size replaces the one from the
      // Receiving line, also for the request test below. A part adds its bytes without a "
      // Received " line and counts no file.
      size = SizeDigits(xbase::FileNameOfPath(Word(2, From(p, column + 9))));
      Add(rec.BytesReceived, StrToIntOr0(size));
      Subtract(rec.BytesReceived, offset);
    } else {
      // Word 1 even when an arrow follows, unlike the name of a sent file.
      const std::string name = xbase::FileNameOfPath(Word(1, transfer));
      if (FindLineBothFrom(lines, " Received ", name, i) != -1) {
        Add(rec.BytesReceived, StrToIntOr0(size));
        Subtract(rec.BytesReceived, offset);
        CountFile(rec.FilesReceived);
      }
    }

    // Applies on top of either branch above, with the size they left and without taking off the
    // offset. Upper case makes the extension match in any case.
    if (Contains(Upper(line), ".REQ'")) {
      Add(rec.BytesReceived, StrToIntOr0(size));
      CountFile(rec.FilesReceived);
    }
  }
}

// --- Sessions ----------------------------------------------------------------

// The log's lines as the line reader gives them: CR LF, a lone CR or a lone
// LF ends a line; the last line comes with Eof already true.
class TReader {
 public:
  explicit TReader(std::string_view text) : text_(text) {}

  std::string ReadLine() {
    std::size_t end = text_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) end = text_.size();
    const std::string line(text_.substr(at_, end - at_));
    std::size_t next = end;
    // The increment steps over the break itself, CR or LF; a LF is then skipped only after a CR.
    // In "a\r\nb" next goes from 1 to 3.
    if (next < text_.size() && text_[next++] == '\r' && next < text_.size() &&
        text_[next] == '\n') {
      ++next;
    }
    at_ = next;
    eof_ = next == text_.size();
    return line;
  }
  bool Eof() const { return eof_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  bool eof_ = false;
};

std::int32_t TimeOf(std::string_view line, const TParseOptions& options) {
  // The time stands in columns 3 to 22, right before column 23, where the marks of call, opening
  // and closing lines begin.
  return LogTimeToUnix(From(line, 3, 20), options.UseUtc, options.UtcBias);
}

bool IsCallLine(std::string_view line) {
  return AtColumn(line, " Answering call", 23) || AtColumn(line, " Dialling ", 23);
}

bool IsOpeningLine(std::string_view line) {
  return AtColumn(Upper(line), " CONNECT", 23) || AtColumn(line, " To ", 23) ||
         AtColumn(line, " From ", 23);
}

bool IsClosingLine(std::string_view line) {
  return AtColumn(line, " Session aborted", 23) || AtColumn(line, " Session completed ", 23);
}

bool AnyContains(const TLines& lines, std::string_view text) {
  return FindLine(lines, text) != -1;
}

// Steps 7 to 14 of a complete session; false when it is dropped.
bool Evaluate(const TLines& lines, const TParseOptions& options, THistRec& rec) {
  if (AnyContains(lines, "Password failure?")) return false;
  // Needs at least one line; ParseLog gives at least two, the opening line and the last one read.
  const std::string& last = lines.back();

  const std::int32_t h = FindLine(lines, " Handshake time - ");
  // Without a handshake line the session starts at its last line's time.
  rec.StartTime = TimeOf(h != -1 ? lines[static_cast<std::size_t>(h)] : last, options);

  const auto since = [&](std::string_view line) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TimeOf(line, options)) -
                                     static_cast<std::uint32_t>(rec.StartTime));
  };
  rec.Duration = since(last);
  // An aborted session lasts until its last line. For others the last "transfer protocol complete"
  // line decides, then the last "End of batch", then the last line; the order of the tests makes
  // the first win even when it stands earlier in the log.
  if (!AtColumn(last, " Session aborted", 23)) {
    if (const std::int32_t e = FindLastLine(lines, ": End of batch"); e != -1) {
      rec.Duration = since(lines[static_cast<std::size_t>(e)]);
    }
    if (const std::int32_t t = FindLastLine(lines, " transfer protocol complete"); t != -1) {
      rec.Duration = since(lines[static_cast<std::size_t>(t)]);
    }
  }

  const std::int32_t a = FindLine(lines, "   Address : ");
  if (a == -1) return false;
  if (AnyContains(lines, "Password-protected session")) rec.Flags |= hfPasswordProtected;

  std::string_view address = From(lines[static_cast<std::size_t>(a)], 37, 255);
  // The cast keeps bytes from 128 up from counting as negative, and so as blanks, where char is
  // signed.
  while (!address.empty() && static_cast<unsigned char>(address.front()) <= 32) {
    address.remove_prefix(1);
  }
  while (!address.empty() && static_cast<unsigned char>(address.back()) <= 32) {
    address.remove_suffix(1);
  }
  if (const std::size_t blank = address.find(' '); blank != std::string_view::npos) {
    address = address.substr(0, blank);
  }
  ParseNodeAddress(address, rec.Zone, rec.Net, rec.Node, rec.Point);

  AccountTransfers(lines, rec);
  if (AnyContains(lines, "Session completed successfully")) rec.Flags |= hfCompleted;
  return true;
}

}  // namespace

// Adds to what rec already holds, so its sums and counts must be zero beforehand, as in ParseLog's
// fresh record.
void AccountTransfers(const std::vector<std::string>& lines, THistRec& rec) {
  AccountSent(lines, rec);
  AccountReceived(lines, rec);
}

std::vector<THistRec> ParseLog(std::string_view log, const TParseOptions& options) {
  std::vector<THistRec> records;
  TReader reader(log);
  TLines lines;
  std::string callLine;
  for (;;) {
    lines.clear();
    THistRec rec{};
    std::string current;

    for (;;) {
      // Tests the line of the previous pass before reading on, so a call line directly before the
      // opening line is still noted.
      if (IsCallLine(current)) callLine = current;
      current = reader.ReadLine();
      // An opening line that is also the log's last line starts no session. After a session ended
      // by the log's end, the next read gives an empty line with Eof true and returns here.
      if (reader.Eof()) return records;
      if (IsOpeningLine(current)) break;
    }

    // The flags add up: the opening line and the last call line may each set a direction, so a
    // record can carry both.
    if (Contains(current, "From")) rec.Flags |= hfIncoming;
    if (Contains(current, "To")) rec.Flags |= hfOutgoing;
    if (AtColumn(callLine, " Answering call", 23)) rec.Flags |= hfIncoming;
    if (AtColumn(callLine, " Dialling ", 23)) rec.Flags |= hfOutgoing;

    for (;;) {
      lines.push_back(current);
      current = reader.ReadLine();
      // Only a closing line or the log's end stops the gathering; another opening line inside is
      // kept as an ordinary line.
      if (reader.Eof() || IsClosingLine(current)) break;
    }
    lines.push_back(current);

    if (Evaluate(lines, options, rec)) records.push_back(rec);
  }
}

}  // namespace converter::reference
