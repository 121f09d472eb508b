#include "converter/transfers.h"

#include <string>
#include <vector>

#include "converter/confirmations.h"
#include "converter/node_address.h"
#include "mstring/char_set.h"
#include "mstring/text.h"
#include "xbase/text.h"

namespace converter {
namespace {

constexpr mstring::TCharSet kTransferDelims(" '()");

constexpr std::string_view kResumed = "Receiving from offset ";
constexpr std::string_view kPartOf = " Part of '";
constexpr std::string_view kRequest = ".REQ'";
constexpr std::string_view kSecondName = "->";

// The characters of a line from 1-based column `column`, at most `count`.
std::string_view From(std::string_view line, std::size_t column,
                      std::size_t count = std::string_view::npos) noexcept {
  return column - 1 >= line.size() ? std::string_view() : line.substr(column - 1, count);
}

std::string_view Word(std::uint16_t n, std::string_view text) noexcept {
  return mstring::ExtractWordView(n, text, kTransferDelims);
}

// The first four words of a transfer text, in one pass.
struct TWords {
  std::string_view w[5];
  explicit TWords(std::string_view text) noexcept {
    std::size_t i = 0;
    for (int n = 1; n <= 4; ++n) {
      while (i < text.size() && kTransferDelims.Contains(static_cast<unsigned char>(text[i]))) ++i;
      const std::size_t start = i;
      while (i < text.size() && !kTransferDelims.Contains(static_cast<unsigned char>(text[i]))) ++i;
      w[n] = text.substr(start, i - start);
    }
  }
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
std::int32_t TransferSize(const TWords& words) {
  return SizeValue(words.w[2] == kSecondName ? words.w[4] : words.w[2]);
}

// What follows the word's last backslash, colon or NUL, as a view into it.
std::string_view FileName(std::string_view word) {
  return word.substr(static_cast<std::size_t>(xbase::LastDelimPos("\\:", word)));
}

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

void AccountSent(const TSession& s, THistRec& rec) {
  TScratch& scratch = Scratch();
  auto& queries = scratch.queries;
  auto& sizes = scratch.sizes;
  for (std::int32_t i = FindLine(s, lcSending); i != -1; i = FindLineFrom(s, lcSending, i + 1)) {
    const TWords words(From(s.Line(i), 32, 255));
    sizes.push_back(TransferSize(words));
    queries.push_back({i, FileName(words.w[2] == kSecondName ? words.w[3] : words.w[1])});
  }
  FindConfirmations(s, lcSent, queries, scratch.confirmed);
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (scratch.confirmed[k] != -1) {
      rec.BytesSent = Add(rec.BytesSent, sizes[k]);
      ++rec.FilesSent;
    }
  }
}

// One received file, as far as it is known before its confirmation.
struct TReceive {
  std::int32_t size = 0;
  std::int32_t offset = 0;
  bool partOf = false;
  bool request = false;
};

void AccountReceived(const TSession& s, THistRec& rec) {
  const std::int32_t count = s.Count();
  thread_local std::vector<TReceive> receives;
  receives.clear();
  TScratch& scratch = Scratch();
  auto& queries = scratch.queries;
  for (std::int32_t i = FindLine(s, lcReceiving); i != -1;
       i = FindLineFrom(s, lcReceiving, i + 1)) {
    const std::string_view line = s.Line(i);
    const TWords words(From(line, 34, 255));
    TReceive r;
    r.size = TransferSize(words);

    if (i + 1 < count) {
      const std::string_view next = s.Line(i + 1);
      if (AtColumn(next, kResumed, 24)) r.offset = ValueWithoutCommas(From(next, 46));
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
    r.request = ContainsUpper(line, kRequest);
    // Only a file that is no part of a larger one waits for a confirmation.
    queries.push_back({i, r.partOf ? std::string_view() : FileName(words.w[1])});
    receives.push_back(r);
  }

  FindConfirmations(s, lcReceived, queries, scratch.confirmed);
  for (std::size_t k = 0; k < receives.size(); ++k) {
    const TReceive& r = receives[k];
    if (r.partOf) {
      rec.BytesReceived = Sub(Add(rec.BytesReceived, r.size), r.offset);
    } else if (scratch.confirmed[k] != -1) {
      rec.BytesReceived = Sub(Add(rec.BytesReceived, r.size), r.offset);
      ++rec.FilesReceived;
    }
    if (r.request) {
      rec.BytesReceived = Add(rec.BytesReceived, r.size);
      ++rec.FilesReceived;
    }
  }
}

}  // namespace

void AccountTransfers(const TSession& session, THistRec& rec) {
  AccountSent(session, rec);
  AccountReceived(session, rec);
}

}  // namespace converter
