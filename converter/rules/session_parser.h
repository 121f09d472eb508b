// The session rules: which lines frame a session, and what a complete
// session's record holds.
//
// The scan gathers the sessions of a log by these rules and has each one
// evaluated (log_sessions.h); what becomes of the records (the store, the
// running counter) and of an error is its caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/rules/session_lines.h"
#include "converter/rules/text_tests.h"
#include "converter/rules/transfers.h"
#include "converter/texts/session_texts.h"
#include "record/hist_rec.h"

namespace converter {

// What the rules take from the run.
struct TParseOptions {
  // Times shifted to UTC by UtcBias, minutes to add to a local time.
  bool UseUtc = false;
  std::int32_t UtcBias = 0;
};

// Takes the record of every session kept, in log order.
class TSessionSink {
 public:
  virtual void Take(const record::THistRec& rec) = 0;
  // Takes records in their order, as Take one after the other would.
  virtual void TakeAll(std::vector<record::THistRec>&& records) {
    for (const record::THistRec& rec : records) Take(rec);
  }

 protected:
  ~TSessionSink() = default;
};

// Reduces a complete session to its record. False when the session is to be
// dropped (a password failure, or no address line). The transfers are
// accounted by `account`.
bool EvaluateSession(const TSession& session, const TParseOptions& options, record::THistRec& rec,
                     TTransferAccount account = AccountTransfers);

// The framing tests, inline: the scan puts every line between sessions
// through them.

// The direction flags a call line sets (record::hfIncoming, hfOutgoing): a
// session takes those of the last call line before it; 0 for a line that is
// no call line.
inline std::uint8_t CallFlags(std::string_view line) noexcept {
  std::uint8_t flags = 0;
  if (Holds<texts::kAnswering>(line)) flags |= record::hfIncoming;
  if (Holds<texts::kDialling>(line)) flags |= record::hfOutgoing;
  return flags;
}

// Whether the line opens a session.
inline bool IsOpeningLine(std::string_view line) noexcept {
  return Holds<texts::kConnect>(line) || Holds<texts::kTo>(line) || Holds<texts::kFrom>(line);
}

// The direction flags the marks of an opening line set.
inline std::uint8_t OpeningFlags(std::string_view line) noexcept {
  std::uint8_t flags = 0;
  if (Holds<texts::kIncomingMark>(line)) flags |= record::hfIncoming;
  if (Holds<texts::kOutgoingMark>(line)) flags |= record::hfOutgoing;
  return flags;
}

// Whether the line closes a session: after it no session is open, so the
// lines after it parse as a log of their own would, but for the call line
// they remember (TCallLines).
inline bool IsClosingLine(std::string_view line) noexcept {
  return Holds<texts::kAborted>(line) || Holds<texts::kCompleted>(line);
}

// What the call lines of a parsed log leave. A record takes the direction
// flags of the call line last met before its session: a part of a log that
// starts after a closing line, parsed on its own, gives every record the
// records of the whole log give, but for the flags that the first
// `recordsBefore` of them owe to a call line before the part.
struct TCallLines {
  // The flags of the last call line met; 0 when none was met.
  std::uint8_t lastFlags = 0;
  // The records taken before the first call line was met.
  std::size_t recordsBefore = 0;
};

}  // namespace converter
