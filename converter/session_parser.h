// The session log parser: every session of one log into a record.
#pragma once

#include <string_view>
#include <vector>

#include "converter/hist_rec.h"
#include "converter/line_search.h"
#include "mstring/mapped_memory_stream.h"

namespace converter {

// The lines of the session being read, in file order: views into the log's
// memory, which outlives every session read from it.
using TSessionLines = std::vector<std::string_view>;

// Reduces a complete session to its record. False when the session is to be
// dropped (a password failure, or no address line).
bool EvaluateSession(const TSession& session, bool useUtc, THistRec& rec);

// Reads the log to its end and appends one record to the run's store for
// every session it keeps, showing a running count with ShowCount. An error
// while reading is reported as "Error: <message> (1)" and ends the program
// with exit code 1.
void ParseSessions(mstring::TMappedMemoryStream& reader);

}  // namespace converter
