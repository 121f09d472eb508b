// The session log parser: every session of one log into a record.
#pragma once

#include "converter/line_search.h"
#include "mstring/mapped_memory_stream.h"
#include "record/hist_rec.h"

namespace converter {

// Reduces a complete session to its record. False when the session is to be
// dropped (a password failure, or no address line).
bool EvaluateSession(const TSession& session, bool useUtc, THistRec& rec);

// Reads the log to its end and appends one record to the run's store for
// every session it keeps, showing a running count with ShowCount. An error
// while reading is reported as "Error: <message> (1)" and ends the program
// with exit code 1.
void ParseSessions(mstring::TMappedMemoryStream& reader);

}  // namespace converter
