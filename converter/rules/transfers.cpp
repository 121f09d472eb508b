#include "converter/rules/transfers.h"

#include <string>
#include <vector>

#include "converter/rules/node_address.h"
#include "converter/scan/confirmations.h"
#include "converter/scan/transfer_text.h"
#include "converter/texts/session_texts.h"
#include "support/char_set.h"
#include "support/text.h"

namespace converter {
namespace {

constexpr support::TCharSet kTransferDelims(texts::kTransferDelims);

constexpr std::string_view kPartOf = texts::kPartOf.text;
constexpr std::string_view kSecondName = texts::kSecondName.text;
// The tests below take the texts as these say.
static_assert(texts::kResumed.column != 0 && !texts::kResumed.upper);
static_assert(texts::kRequest.column == 0 && texts::kRequest.upper);

// The characters of a line from 1-based column `column`, at most `count`.
std::string_view From(std::string_view line, std::size_t column,
                      std::size_t count = std::string_view::npos) noexcept {
  return column - 1 >= line.size() ? std::string_view() : line.substr(column - 1, count);
}

std::string_view Word(std::uint16_t n, std::string_view text) noexcept {
  return support::ExtractWordView(n, text, kTransferDelims);
}

// The words of a transfer text the rules look at: the first two, and the
// next two when the second is "->" (a file under a second name).
struct TWords {
  TTransferText text;
  bool secondName;
  TWords(std::string_view transfer, const char* readableEnd) noexcept
      : text(transfer, readableEnd), secondName(text.Word(2) == kSecondName) {}
};

// The value of a number written with thousands separators.
std::int32_t ValueWithoutCommas(std::string_view text) {
  // Transfer texts are at most 255 bytes; an offset text may be longer.
  char buffer[256];
  if (text.size() > sizeof buffer) {
    std::string out;
    for (const char c : text) {
      if (c != ',') out += c;
    }
    return StrToIntOr0(out);
  }
  std::size_t n = 0;
  for (const char c : text) {
    if (c != ',') buffer[n++] = c;
  }
  return StrToIntOr0(std::string_view(buffer, n));
}

// A size word less its last character (the unit letter) and its commas.
std::int32_t SizeValue(std::string_view word) {
  if (!word.empty()) word.remove_suffix(1);
  return ValueWithoutCommas(word);
}

// The size of a transfer text: word 2, or word 4 when the file has a second
// name ("->" as word 2).
std::int32_t TransferSize(TWords& words) {
  return SizeValue(words.text.Word(words.secondName ? 4 : 2));
}

// What follows the word's last backslash, colon or NUL, as a view into it.
std::string_view FileName(std::string_view word) {
  return word.substr(static_cast<std::size_t>(support::LastDelimPos("\\:", word)));
}

// Where the mailer writes the file name in its confirmations, " Sent NAME,"
// and " Received NAME," after the timestamp, right after the text: looked at
// first.
constexpr std::size_t kSentNameAt = texts::kEventColumn - 1 + texts::kSent.text.size();
constexpr std::size_t kReceivedNameAt = texts::kEventColumn - 1 + texts::kReceived.text.size();

// Up to this many lines a session is searched line by line for every
// transfer's confirmation; a longer one through FindConfirmations. On a
// gigabyte log of a million sessions, one thread, the one pass line by line
// takes 0.53 s where FindConfirmations for every session takes 0.63 s; on
// one session of 200,000 lines, every tenth a transfer, FindConfirmations
// takes 0.03 s where the search line by line, which grows with the square of
// the lines, takes 1.1 s.
constexpr std::int32_t kShortSession = 256;

std::int32_t Add(std::int32_t sum, std::int32_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                   static_cast<std::uint32_t>(value));
}

std::int32_t Sub(std::int32_t sum, std::int32_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) -
                                   static_cast<std::uint32_t>(value));
}

// Scratch lists kept from session to session, so that a session costs no
// allocation once the lists have grown to the largest one.
struct TScratch {
  std::vector<TConfirmationQuery> queries;
  std::vector<std::int32_t> sizes;
  std::vector<std::int32_t> confirmed;
};

TScratch& Scratch() {
  thread_local TScratch scratch;
  scratch.queries.clear();
  scratch.sizes.clear();
  return scratch;
}

void AddSent(std::int32_t size, record::THistRec& rec) {
  rec.BytesSent = Add(rec.BytesSent, size);
  ++rec.FilesSent;
}

// The file sent on line i, counted when a later line confirms it.
void AccountSentOn(const TSession& s, std::int32_t i, record::THistRec& rec) {
  TWords words(From(s.Line(i), texts::kSentTransferColumn, TTransferText::kMaxSize), s.readableEnd);
  const std::string_view name = words.text.FileNameOf(words.secondName ? 3 : 1);
  if (FindLineBothFrom(s, lcSent, name, i, kSentNameAt) != -1) AddSent(TransferSize(words), rec);
}

// A long session's sent files, their confirmations found at once.
void AccountSentLong(const TSession& s, record::THistRec& rec) {
  TScratch& scratch = Scratch();
  auto& queries = scratch.queries;
  auto& sizes = scratch.sizes;
  for (std::int32_t i = FindLine(s, lcSending); i != -1; i = FindLineFrom(s, lcSending, i + 1)) {
    TWords words(From(s.Line(i), texts::kSentTransferColumn, TTransferText::kMaxSize),
                 s.readableEnd);
    sizes.push_back(TransferSize(words));
    queries.push_back({i, words.text.FileNameOf(words.secondName ? 3 : 1)});
  }
  FindConfirmations(s, lcSent, queries, scratch.confirmed);
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (scratch.confirmed[k] != -1) AddSent(sizes[k], rec);
  }
}

// One received file, as far as it is known before its confirmation.
struct TReceive {
  std::int32_t size = 0;
  std::int32_t offset = 0;
  bool partOf = false;
  bool request = false;
};

// What the lines from i on tell of the file received on line i.
TReceive ReadReceive(const TSession& s, std::int32_t i, TWords& words) {
  const std::int32_t count = s.Count();
  const std::string_view line = s.Line(i);
  TReceive r;
  r.size = TransferSize(words);

  if (i + 1 < count) {
    const std::string_view next = s.Line(i + 1);
    if (AtColumn(next, texts::kResumed.text, texts::kResumed.column)) {
      r.offset = ValueWithoutCommas(From(next, texts::kOffsetColumn));
    }
  }

  for (std::int32_t k = i + 1; k <= i + 3 && k < count; ++k) {
    if (!s.Has(k, lcPartOf)) continue;
    const std::string_view part = s.Line(k);
    const std::size_t at = part.find(kPartOf);
    // Word 2 from the apostrophe that ends " Part of '" is the whole
    // file's size.
    r.size = SizeValue(FileName(Word(2, part.substr(at + kPartOf.size() - 1))));
    r.partOf = true;
    break;
  }
  // A file request arrives as a received file and is counted once more on
  // its own, confirmed or not.
  r.request = ContainsUpper(line, texts::kRequest.text);
  return r;
}

void AddReceive(const TReceive& r, bool confirmed, record::THistRec& rec) {
  if (r.partOf || confirmed) rec.BytesReceived = Sub(Add(rec.BytesReceived, r.size), r.offset);
  if (!r.partOf && confirmed) ++rec.FilesReceived;
  if (r.request) {
    rec.BytesReceived = Add(rec.BytesReceived, r.size);
    ++rec.FilesReceived;
  }
}

// The file received on line i.
void AccountReceivedOn(const TSession& s, std::int32_t i, record::THistRec& rec) {
  TWords words(From(s.Line(i), texts::kReceivedTransferColumn, TTransferText::kMaxSize),
               s.readableEnd);
  const TReceive r = ReadReceive(s, i, words);
  // Only a file that is no part of a larger one waits for a confirmation.
  const bool confirmed = !r.partOf && FindLineBothFrom(s, lcReceived, words.text.FileNameOf(1), i,
                                                       kReceivedNameAt) != -1;
  AddReceive(r, confirmed, rec);
}

// A long session's received files, their confirmations found at once.
void AccountReceivedLong(const TSession& s, record::THistRec& rec) {
  thread_local std::vector<TReceive> receives;
  receives.clear();
  TScratch& scratch = Scratch();
  auto& queries = scratch.queries;
  for (std::int32_t i = FindLine(s, lcReceiving); i != -1;
       i = FindLineFrom(s, lcReceiving, i + 1)) {
    TWords words(From(s.Line(i), texts::kReceivedTransferColumn, TTransferText::kMaxSize),
                 s.readableEnd);
    receives.push_back(ReadReceive(s, i, words));
    queries.push_back({i, receives.back().partOf ? std::string_view() : words.text.FileNameOf(1)});
  }
  FindConfirmations(s, lcReceived, queries, scratch.confirmed);
  for (std::size_t k = 0; k < receives.size(); ++k) {
    AddReceive(receives[k], !receives[k].partOf && scratch.confirmed[k] != -1, rec);
  }
}

}  // namespace

void AccountTransfers(const TSession& session, record::THistRec& rec) {
  if (session.Count() > kShortSession) {
    AccountSentLong(session, rec);
    AccountReceivedLong(session, rec);
    return;
  }
  // Sent and received files add to fields of their own, so a short session
  // takes both kinds in one pass, line by line.
  for (std::int32_t i = 0; i < session.Count(); ++i) {
    const std::uint16_t c = session.Classes(i);
    if ((c & (lcSending | lcReceiving)) == 0) continue;
    if (c & lcSending) AccountSentOn(session, i, rec);
    if (c & lcReceiving) AccountReceivedOn(session, i, rec);
  }
}

}  // namespace converter
