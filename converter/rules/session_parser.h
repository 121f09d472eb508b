// The session log parser: every session of a log into a record.
//
// The rules take the log's bytes and the run's options and hand each record
// to a sink; what becomes of the records (the store, the running counter)
// and of an error is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/scan/line_search.h"
#include "converter/scan/log_source.h"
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
// dropped (a password failure, or no address line).
bool EvaluateSession(const TSession& session, const TParseOptions& options, record::THistRec& rec);

// Whether the line closes a session: after it no session is open, so the
// lines after it parse as a log of their own would, but for the call line
// they remember (TCallLines).
bool IsClosingLine(std::string_view line);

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

// Reads the log to its end and hands the record of every session it keeps to
// the sink. A session whose bytes the source no longer holds when it has been
// read (a log cut under it) is not kept. What the source or the sink raises
// passes through.
TCallLines ParseSessions(TLogSource& log, const TParseOptions& options, TSessionSink& sink);
// The same for a log held in memory.
TCallLines ParseSessions(std::string_view log, const TParseOptions& options, TSessionSink& sink);

}  // namespace converter
