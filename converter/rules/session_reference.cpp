/*
 * Splits a log into sessions and reduces each one to a record. ParseLog pulls lines from TReader,
 * collects them from an opening line to a closing one or the log's end, and hands the list to
 * Evaluate, which sets times, address and flags and then has AccountTransfers add the file totals.
 * A session's lines are gathered before any are evaluated, because the rules search the list both
 * forwards and backwards. Between sessions only the reader's position, the last call line and the
 * records kept so far carry over.
 */
#include "converter/rules/session_reference.h"

#include "converter/rules/log_time.h"
#include "converter/rules/node_address.h"
#include "converter/texts/session_texts.h"
#include "support/char_set.h"
#include "support/text.h"

namespace converter::reference {
namespace {

using TLines = std::vector<std::string>;
using namespace texts;

bool Contains(std::string_view line, std::string_view text) {
  return !text.empty() && line.find(text) != std::string_view::npos;
}

// The first occurrence of text begins at column `column` (from 1).
bool AtColumn(std::string_view line, std::string_view text, std::size_t column) {
  // Column 0 must not come here: less 1 it wraps to npos, which would match a line that lacks the
  // text. Has sends that case to Contains.
  return !text.empty() && line.find(text) == column - 1;
}

// At most `most` characters from column `column`; empty when the line ends
// before it.
std::string_view From(std::string_view line, std::size_t column,
                      std::size_t most = std::string_view::npos) {
  // The length is tested first because substr throws when its start lies past the end of the line.
  return line.size() < column ? std::string_view() : line.substr(column - 1, most);
}

std::string Upper(std::string_view line) {
  return support::UpperAscii(line);
}

// The test of the text as its rule makes it: contained or at its column, in
// the line as read or upper-cased.
bool Has(std::string_view line, const TSessionText& text) {
  const std::string tested = text.upper ? Upper(line) : std::string(line);
  return text.column == 0 ? Contains(tested, text.text) : AtColumn(tested, text.text, text.column);
}

std::int32_t FindLineFrom(const TLines& lines, const TSessionText& text, std::int32_t start) {
  for (std::int32_t i = start; i < static_cast<std::int32_t>(lines.size()); ++i) {
    if (Has(lines[static_cast<std::size_t>(i)], text)) return i;
  }
  return -1;
}

std::int32_t FindLine(const TLines& lines, const TSessionText& text) {
  return FindLineFrom(lines, text, 0);
}

std::int32_t FindLastLine(const TLines& lines, const TSessionText& text) {
  for (std::int32_t i = static_cast<std::int32_t>(lines.size()) - 1; i >= 0; --i) {
    if (Has(lines[static_cast<std::size_t>(i)], text)) return i;
  }
  return -1;
}

// The start line itself is searched too. text1 is tested by its own rule but text2 byte for byte,
// and an empty text2 matches no line, so a transfer without a name stays unconfirmed.
std::int32_t FindLineBothFrom(const TLines& lines, const TSessionText& text1,
                              std::string_view text2, std::int32_t start) {
  for (std::int32_t i = start; i < static_cast<std::int32_t>(lines.size()); ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (Has(line, text1) && Contains(line, text2)) return i;
  }
  return -1;
}

// --- Transfers -------------------------------------------------------------

const support::TCharSet kTransferDelims(texts::kTransferDelims);

std::string Word(std::uint16_t n, std::string_view text) {
  return support::ExtractWord(n, text, kTransferDelims);
}

// The word without its last character and without commas.
std::string SizeDigits(std::string word) {
  // The last character goes whatever it is, so "12,345b" gives "12345" and a word of one character
  // gives an empty text.
  if (!word.empty()) word.pop_back();
  std::string digits;
  for (const char c : word) {
    if (c != ',') digits += c;
  }
  return digits;
}

std::string SizeText(std::string_view transfer) {
  // In "a.zip -> b.zip 1,200b" the second word is the arrow, so the size is word 4; in "a.zip
  // 1,200b" it is word 2.
  const std::string second = Word(2, transfer);
  return SizeDigits(second == kSecondName.text ? Word(4, transfer) : second);
}

// Sums wrap modulo 2^32, file counts modulo 2^8.
void Add(std::int32_t& sum, std::int32_t value) {
  // The sum is made unsigned because signed overflow is undefined: 2147483647 plus 1 becomes
  // -2147483648.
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

void AccountSent(const TLines& lines, record::THistRec& rec) {
  for (std::int32_t i = FindLine(lines, kSending); i != -1;
       i = FindLineFrom(lines, kSending, i + 1)) {
    const std::string_view transfer =
        From(lines[static_cast<std::size_t>(i)], kSentTransferColumn, kTransferTextSize);
    const std::string size = SizeText(transfer);
    const std::string name = support::FileNameOfPath(
        Word(2, transfer) == kSecondName.text ? Word(3, transfer) : Word(1, transfer));
    // A confirmation is not used up by the file it confirms: two sending lines for the same name,
    // both before one sent line, are both counted.
    if (FindLineBothFrom(lines, kSent, name, i) != -1) {
      Add(rec.BytesSent, StrToIntOr0(size));
      CountFile(rec.FilesSent);
    }
  }
}

void AccountReceived(const TLines& lines, record::THistRec& rec) {
  const auto count = static_cast<std::int32_t>(lines.size());
  for (std::int32_t i = FindLine(lines, kReceiving); i != -1;
       i = FindLineFrom(lines, kReceiving, i + 1)) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    std::int32_t offset = 0;
    const std::string_view transfer = From(line, kReceivedTransferColumn, kTransferTextSize);
    std::string size = SizeText(transfer);

    if (i + 1 < count) {
      const std::string& next = lines[static_cast<std::size_t>(i + 1)];
      // Only the line directly after the receiving line can give the offset. A file of 10,000
      // bytes resumed at 4,000 adds 6,000.
      if (Has(next, kResumed)) {
        std::string digits;
        for (const char c : From(next, kOffsetColumn)) {
          if (c != ',') digits += c;
        }
        offset = StrToIntOr0(digits);
      }
    }

    std::int32_t part = -1;
    // The first match among the next three lines is taken, and the search stops at the end of the
    // session.
    for (std::int32_t k = i + 1; k <= i + 3 && k < count && part == -1; ++k) {
      if (Has(lines[static_cast<std::size_t>(k)], kPartOf)) part = k;
    }
    if (part != -1) {
      const std::string& p = lines[static_cast<std::size_t>(part)];
      // The column counts from 1, so adding the text's size less 1 reaches its last character.
      // With " Part of '" found at index 20, column is 21 and the apostrophe stands at column 30.
      const std::size_t column = p.find(kPartOf.text) + 1;
      // From the apostrophe that ends the text.
      size =
          SizeDigits(support::FileNameOfPath(Word(2, From(p, column + kPartOf.text.size() - 1))));
      // A part needs no confirmation for its bytes to count, and it does not raise the file count.
      Add(rec.BytesReceived, StrToIntOr0(size));
      Subtract(rec.BytesReceived, offset);
    } else {
      const std::string name = support::FileNameOfPath(Word(1, transfer));
      if (FindLineBothFrom(lines, kReceived, name, i) != -1) {
        Add(rec.BytesReceived, StrToIntOr0(size));
        Subtract(rec.BytesReceived, offset);
        CountFile(rec.FilesReceived);
      }
    }

    // This comes on top of the branches above and leaves the offset out: a confirmed request of
    // 500 bytes without an offset adds 1,000 bytes and two files. After a part, size is already
    // the one read from the part line.
    if (Has(line, kRequest)) {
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
  // The reader keeps only a view, so the log's text must outlive it.
  explicit TReader(std::string_view text) : text_(text) {}

  std::string ReadLine() {
    std::size_t end = text_.find_first_of("\r\n", at_);
    if (end == std::string_view::npos) end = text_.size();
    const std::string line(text_.substr(at_, end - at_));
    std::size_t next = end;
    // The increment inside the condition steps over the line end whether it is CR or LF; only
    // after a CR is a following LF skipped as well.
    if (next < text_.size() && text_[next++] == '\r' && next < text_.size() &&
        text_[next] == '\n') {
      ++next;
    }
    at_ = next;
    // For "a\n" the first call returns "a" with Eof already true, so no empty line follows a final
    // line end.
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
  return LogTimeToUnix(From(line, kTimeColumn, kTimeSize), options.UseUtc, options.UtcBias);
}

bool IsCallLine(std::string_view line) {
  return Has(line, kAnswering) || Has(line, kDialling);
}

bool IsOpeningLine(std::string_view line) {
  return Has(line, kConnect) || Has(line, kTo) || Has(line, kFrom);
}

bool IsClosingLine(std::string_view line) {
  return Has(line, kAborted) || Has(line, kCompleted);
}

bool AnyContains(const TLines& lines, const TSessionText& text) {
  return FindLine(lines, text) != -1;
}

// Steps 7 to 14 of a complete session; false when it is dropped.
bool Evaluate(const TLines& lines, const TParseOptions& options, record::THistRec& rec) {
  if (AnyContains(lines, kPasswordFailure)) return false;
  const std::string& last = lines.back();

  const std::int32_t h = FindLine(lines, kHandshake);
  rec.StartTime = TimeOf(h != -1 ? lines[static_cast<std::size_t>(h)] : last, options);

  const auto since = [&](std::string_view line) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TimeOf(line, options)) -
                                     static_cast<std::uint32_t>(rec.StartTime));
  };
  rec.Duration = since(last);
  // The order sets the priority: a protocol completion overrides an end of batch, which overrides
  // the last line. With a start at 100 s, a batch end at 150, a completion at 155 and a close at
  // 160, the duration is 55. An aborted session keeps the time of its last line.
  if (!Has(last, kAborted)) {
    if (const std::int32_t e = FindLastLine(lines, kEndOfBatch); e != -1) {
      rec.Duration = since(lines[static_cast<std::size_t>(e)]);
    }
    if (const std::int32_t t = FindLastLine(lines, kProtocolComplete); t != -1) {
      rec.Duration = since(lines[static_cast<std::size_t>(t)]);
    }
  }

  const std::int32_t a = FindLine(lines, kAddress);
  // The record is partly filled by now, so the caller must discard it on false.
  if (a == -1) return false;
  if (AnyContains(lines, kPasswordProtected)) rec.Flags |= record::hfPasswordProtected;

  std::string_view address = From(lines[static_cast<std::size_t>(a)], kAddressColumn, kAddressSize);
  // Leading blanks must go before the cut at the first space, which would otherwise leave nothing:
  // "  1:2/3.4 x" becomes "1:2/3.4".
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
  if (AnyContains(lines, kCompletedSuccess)) rec.Flags |= record::hfCompleted;
  return true;
}

}  // namespace

// Both calls add to what the record already holds, so its counters must start at zero.
void AccountTransfers(const std::vector<std::string>& lines, record::THistRec& rec) {
  AccountSent(lines, rec);
  AccountReceived(lines, rec);
}

std::vector<record::THistRec> ParseLog(std::string_view log, const TParseOptions& options) {
  std::vector<record::THistRec> records;
  TReader reader(log);
  TLines lines;
  // Declared outside the session loop, so one call line gives its direction to every later session
  // until another replaces it.
  std::string callLine;
  for (;;) {
    lines.clear();
    record::THistRec rec{};
    std::string current;

    for (;;) {
      // Tests the line read in the previous round, so neither an opening line nor a line inside a
      // session is ever remembered as a call line.
      if (IsCallLine(current)) callLine = current;
      current = reader.ReadLine();
      // The log's last line is not tested here, so a session cannot open on it.
      if (reader.Eof()) return records;
      if (IsOpeningLine(current)) break;
    }

    if (Has(current, kIncomingMark)) rec.Flags |= record::hfIncoming;
    if (Has(current, kOutgoingMark)) rec.Flags |= record::hfOutgoing;
    if (Has(callLine, kAnswering)) rec.Flags |= record::hfIncoming;
    if (Has(callLine, kDialling)) rec.Flags |= record::hfOutgoing;

    for (;;) {
      lines.push_back(current);
      current = reader.ReadLine();
      // A session still open at the log's end is evaluated too, with the last line read standing
      // as its closing line.
      if (reader.Eof() || IsClosingLine(current)) break;
    }
    lines.push_back(current);

    if (Evaluate(lines, options, rec)) records.push_back(rec);
  }
}

}  // namespace converter::reference
