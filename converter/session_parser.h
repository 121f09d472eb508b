// The session log parser: every session of a log into a record.
//
// The rules take the log's bytes and the run's options and hand each record
// to a sink; what becomes of the records (the store, the running counter)
// and of an error is the caller's.
#pragma once

#include <cstdint>
#include <string_view>

#include "converter/line_search.h"
#include "converter/log_source.h"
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
  virtual void Take(const THistRec& rec) = 0;

 protected:
  ~TSessionSink() = default;
};

// Reduces a complete session to its record. False when the session is to be
// dropped (a password failure, or no address line).
bool EvaluateSession(const TSession& session, const TParseOptions& options, THistRec& rec);

// Reads the log to its end and hands the record of every session it keeps to
// the sink. A session whose bytes the source no longer holds when it has been
// read (a log cut under it) is not kept. What the source or the sink raises
// passes through.
void ParseSessions(TLogSource& log, const TParseOptions& options, TSessionSink& sink);
// The same for a log held in memory.
void ParseSessions(std::string_view log, const TParseOptions& options, TSessionSink& sink);

}  // namespace converter
