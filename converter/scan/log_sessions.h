// The sessions of a log, gathered from its scanned lines by the framing
// rules (session_parser.h) and evaluated by the rules, their transfers
// accounted through the scan's fast ways.
#pragma once

#include <string_view>

#include "converter/rules/session_parser.h"
#include "converter/scan/log_lines.h"
#include "converter/scan/log_source.h"

namespace converter {

// Reads the log to its end and hands the record of every session it keeps to
// the sink. A session whose bytes the source no longer holds when it has been
// read (a log cut under it) is not kept. What the source or the sink raises
// passes through.
// With `end`, the log ends where the part ends (TPartEnd), if not before.
TCallLines ParseSessions(TLogSource& log, const TParseOptions& options, TSessionSink& sink,
                         TPartEnd* end = nullptr);
// The same for a log held in memory.
TCallLines ParseSessions(std::string_view log, const TParseOptions& options, TSessionSink& sink);

// AccountTransfers the way the sessions above are accounted: the words of a
// transfer text through its bit masks (transfer_text.h), confirmations
// through FindConfirmation and, in a long session, FindConfirmations.
void AccountTransfersFast(const TSession& session, record::THistRec& rec);

}  // namespace converter
