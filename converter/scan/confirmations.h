// Which transfer lines confirm a session's transfers, found fast: one at a
// time in a short session, all at once in a long one (TConfirmationFinder,
// transfers.h).
//
// The rule asks, for a file named on line i, for the first line from i on
// that holds the confirmation text and the name: line by line, that is a
// search of every confirmation line for every transfer. Here the
// confirmation lines are read once, looking for all the names at once, and
// where each name stands is recorded; every question is then a halving
// search in that record. The answers are the rule's, a name found as a part
// of a longer one included.
//
// What it gains: the pathological set of the benchmark (bench/run.sh
// --sizes full: one session of 200,000 lines, every tenth a transfer) takes
// 0.06 s on one thread where the search line by line takes 2.1 s.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converter/rules/session_lines.h"
#include "converter/rules/transfers.h"

namespace converter {

// FindLineBothFrom(session, confirmation, name, from), looking first where
// the mailer writes the name: right after the confirmation's text when that
// stands at the event column (" Sent NAME," and " Received NAME,"). The
// plain search, FindLineBothFrom itself, makes a gigabyte log of a million
// sessions (bench/run.sh --sizes full --only realistic) take 8% more time on
// one thread.
std::int32_t FindConfirmation(const TSession& session, std::uint16_t confirmation,
                              std::string_view name, std::int32_t from) noexcept;

// The TConfirmationFinder of the scan.
void FindConfirmations(const TSession& session, std::uint16_t confirmation,
                       std::span<const TConfirmationQuery> queries,
                       std::vector<std::int32_t>& found);

}  // namespace converter
