#include "converter/rules/transfers.h"

#include <string>
#include <vector>

#include "converter/rules/node_address.h"
#include "converter/rules/transfer_rules.h"
#include "converter/texts/session_texts.h"
#include "support/char_set.h"
#include "support/text.h"
#include "support/thread_cache.h"

namespace converter {
namespace {

constexpr support::TCharSet kTransferDelims(texts::kTransferDelims);
constexpr support::TCharSet kPathStops(texts::kPathStops);
constexpr std::string_view kPartOf = texts::kPartOf.text;

std::string_view Word(std::uint16_t n, std::string_view text) noexcept {
  return support::ExtractWordView(n, text, kTransferDelims);
}

// What follows the word's last byte of kPathStops, as a view into it.
std::string_view FileName(std::string_view word) noexcept {
  std::size_t from = word.size();
  while (from > 0 && !kPathStops.Contains(static_cast<unsigned char>(word[from - 1]))) --from;
  return word.substr(from);
}

// The plain ways: every word and every confirmation searched for in the
// bytes, one at a time.
struct TPlainWays {
  class TWords {
   public:
    TWords(std::string_view text, const char* /*readableEnd*/) noexcept : text_(text) {}
    std::string_view Word(int n) const noexcept {
      return converter::Word(static_cast<std::uint16_t>(n), text_);
    }
    std::string_view FileNameOf(int n) const noexcept { return FileName(Word(n)); }

   private:
    std::string_view text_;
  };
  static std::int32_t FindConfirmation(const TSession& s, std::uint16_t confirmation,
                                       std::string_view name, std::int32_t from) noexcept {
    return FindLineBothFrom(s, confirmation, name, from);
  }
  static constexpr bool kHasFindAll = false;
};

}  // namespace

namespace transfer_rules {

std::int32_t ValueWithoutCommas(std::string_view text) {
  // Most sizes are digits and commas, at most nine digits: their value is
  // read as it goes, which is what StrToIntOr0 gives for the digits alone.
  // Every size through the plain rule makes a gigabyte log of a million
  // sessions (bench/run.sh --sizes full --only realistic) take about 3% more
  // time on one thread.
  std::int32_t value = 0;
  std::size_t digits = 0;
  for (const char c : text) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
    if (digit <= 9) {
      if (++digits > 9) return ValueWithoutCommasPlain(text);
      value = value * 10 + static_cast<std::int32_t>(digit);
    } else if (c != ',') {
      return ValueWithoutCommasPlain(text);
    }
  }
  return digits != 0 ? value : ValueWithoutCommasPlain(text);
}

std::int32_t ValueWithoutCommasPlain(std::string_view text) {
  // A transfer text's words fit; an offset text may be longer.
  char buffer[texts::kTransferTextSize + 1];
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

TReceive ReadReceive(const TSession& s, std::int32_t i, std::int32_t size) {
  const std::int32_t count = s.Count();
  const std::string_view line = s.Line(i);
  TReceive r;
  r.size = size;

  if (i + 1 < count) {
    const std::string_view next = s.Line(i + 1);
    if (Holds<texts::kResumed>(next)) {
      r.offset = ValueWithoutCommas(Field(next, texts::kOffsetColumn));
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
  r.request = Holds<texts::kRequest>(line);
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

TScratch& Scratch() {
  return support::ThreadCache<TScratch>();
}

}  // namespace transfer_rules

void AccountTransfers(const TSession& session, record::THistRec& rec) {
  AccountTransfersBy<TPlainWays>(session, rec);
}

}  // namespace converter
