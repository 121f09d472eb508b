// The transfer rules, written once for the ways a caller finds what they ask
// for (transfers.h says what they count).
//
// AccountTransfersBy<TWays> takes from TWays:
// - TWords, made of a transfer text and the end of the memory it lies in
//   (TSession::readableEnd), with Word(n) (n from 1), word n as
//   support::ExtractWordView gives it with texts::kTransferDelims, and
//   FileNameOf(n), what follows the last byte of texts::kPathStops in it;
// - FindConfirmation(session, confirmation, name, from), the answer of
//   FindLineBothFrom;
// - kHasFindAll, and where it is true kFindAll, a TConfirmationFinder for
//   the sessions longer than kShortSession; without it they are searched
//   line by line too.
// The rules' own ways are the plain ones (transfers.cpp); the scan gives
// faster ones with the same answers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/rules/session_lines.h"
#include "converter/rules/text_tests.h"
#include "converter/rules/transfers.h"
#include "converter/texts/session_texts.h"
#include "record/hist_rec.h"

namespace converter::transfer_rules {

// The value of a number written with thousands separators.
std::int32_t ValueWithoutCommas(std::string_view text);
// The same as written: the commas dropped, the rest read by StrToIntOr0.
// ValueWithoutCommas reads the usual sizes in one pass; its tests hold it
// to this one.
std::int32_t ValueWithoutCommasPlain(std::string_view text);

// A size word less its last character (the unit letter) and its commas.
inline std::int32_t SizeValue(std::string_view word) {
  if (!word.empty()) word.remove_suffix(1);
  return ValueWithoutCommas(word);
}

inline std::int32_t Add(std::int32_t sum, std::int32_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                   static_cast<std::uint32_t>(value));
}

inline std::int32_t Sub(std::int32_t sum, std::int32_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) -
                                   static_cast<std::uint32_t>(value));
}

// One received file, as far as it is known before its confirmation.
struct TReceive {
  std::int32_t size = 0;
  std::int32_t offset = 0;
  bool partOf = false;
  bool request = false;
};

// What the lines after line i tell of the file received on it: its offset,
// its whole size when it is part of a larger file, whether it is a request.
// `size` is the size its transfer text gives.
TReceive ReadReceive(const TSession& s, std::int32_t i, std::int32_t size);

void AddReceive(const TReceive& r, bool confirmed, record::THistRec& rec);

inline void AddSent(std::int32_t size, record::THistRec& rec) {
  rec.BytesSent = Add(rec.BytesSent, size);
  ++rec.FilesSent;
}

// Lists kept from session to session, so that a long session costs no
// allocation once they have grown to the largest one.
struct TScratch {
  std::vector<TConfirmationQuery> queries;
  std::vector<std::int32_t> sizes;
  std::vector<std::int32_t> confirmed;
  std::vector<TReceive> receives;
};
TScratch& Scratch();

// The words of a transfer text the rules look at: the first two, and the
// next two when the second is "->" (a file under a second name).
template <class TTextWords>
struct TWords {
  TTextWords text;
  bool secondName;
  TWords(const TSession& s, std::int32_t i, std::size_t column) noexcept
      : text(Field(s.Line(i), column, texts::kTransferTextSize), s.readableEnd),
        secondName(text.Word(2) == texts::kSecondName.text) {}
  // Word 2, or word 4 under a second name.
  std::int32_t Size() noexcept { return SizeValue(text.Word(secondName ? 4 : 2)); }
  // The name a sent file's confirmation names: its second name when it has
  // one, else its first.
  std::string_view SentName() noexcept { return text.FileNameOf(secondName ? 3 : 1); }
  std::string_view ReceivedName() noexcept { return text.FileNameOf(1); }
};

template <class TWays>
void AccountSentOn(const TSession& s, std::int32_t i, record::THistRec& rec) {
  TWords<typename TWays::TWords> words(s, i, texts::kSentTransferColumn);
  if (TWays::FindConfirmation(s, lcSent, words.SentName(), i) != -1) AddSent(words.Size(), rec);
}

template <class TWays>
void AccountReceivedOn(const TSession& s, std::int32_t i, record::THistRec& rec) {
  TWords<typename TWays::TWords> words(s, i, texts::kReceivedTransferColumn);
  const TReceive r = ReadReceive(s, i, words.Size());
  // Only a file that is no part of a larger one waits for a confirmation.
  const bool confirmed =
      !r.partOf && TWays::FindConfirmation(s, lcReceived, words.ReceivedName(), i) != -1;
  AddReceive(r, confirmed, rec);
}

// A long session's transfers, their confirmations found at once.
template <class TWays>
void AccountLong(const TSession& s, record::THistRec& rec) {
  TScratch& scratch = Scratch();
  auto& queries = scratch.queries;
  queries.clear();
  scratch.sizes.clear();
  for (std::int32_t i = FindLine(s, lcSending); i != -1; i = FindLineFrom(s, lcSending, i + 1)) {
    TWords<typename TWays::TWords> words(s, i, texts::kSentTransferColumn);
    scratch.sizes.push_back(words.Size());
    queries.push_back({i, words.SentName()});
  }
  TWays::kFindAll(s, lcSent, queries, scratch.confirmed);
  for (std::size_t k = 0; k < queries.size(); ++k) {
    if (scratch.confirmed[k] != -1) AddSent(scratch.sizes[k], rec);
  }

  queries.clear();
  auto& receives = scratch.receives;
  receives.clear();
  for (std::int32_t i = FindLine(s, lcReceiving); i != -1;
       i = FindLineFrom(s, lcReceiving, i + 1)) {
    TWords<typename TWays::TWords> words(s, i, texts::kReceivedTransferColumn);
    receives.push_back(ReadReceive(s, i, words.Size()));
    queries.push_back({i, receives.back().partOf ? std::string_view() : words.ReceivedName()});
  }
  TWays::kFindAll(s, lcReceived, queries, scratch.confirmed);
  for (std::size_t k = 0; k < receives.size(); ++k) {
    AddReceive(receives[k], !receives[k].partOf && scratch.confirmed[k] != -1, rec);
  }
}

}  // namespace converter::transfer_rules

namespace converter {

template <class TWays>
void AccountTransfersBy(const TSession& session, record::THistRec& rec) {
  if constexpr (TWays::kHasFindAll) {
    if (session.Count() > kShortSession) {
      transfer_rules::AccountLong<TWays>(session, rec);
      return;
    }
  }
  // Sent and received files add to fields of their own, so a session takes
  // both kinds in one pass, line by line.
  for (std::int32_t i = 0; i < session.Count(); ++i) {
    const std::uint16_t c = session.Classes(i);
    if ((c & (lcSending | lcReceiving)) == 0) continue;
    if (c & lcSending) transfer_rules::AccountSentOn<TWays>(session, i, rec);
    if (c & lcReceiving) transfer_rules::AccountReceivedOn<TWays>(session, i, rec);
  }
}

}  // namespace converter
