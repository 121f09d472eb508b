// Transfer accounting: the bytes and files a session sent and received, from
// its "Sending '" and "Receiving '" lines and their confirmations.
//
// A file counts when a line from its transfer line on confirms it: a line
// with the confirmation's class that contains the file's name. The rule
// asks that line by line, which takes a session of n transfer lines n
// searches; a session of thousands of them (a mailer left running, a log
// never closed) is better asked all at once, by a finder that reads the
// confirmation lines once for every name. The rules are written once
// (transfer_rules.h) for the ways their searches are made; the ways here
// are the plain ones, and the scan has faster ones.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converter/rules/session_lines.h"
#include "record/hist_rec.h"

namespace converter {

// The confirmation of the file named on transfer line `line`: the first line
// from it on with the confirmation's class that contains the name. An empty
// name is confirmed by no line.
struct TConfirmationQuery {
  std::int32_t line;
  std::string_view name;
};

// Answers every query of a session at once, as FindLineBothFrom(session,
// confirmation, name, line) would one by one: the index of the confirming
// line, or -1, for each query in order, into `found`.
using TConfirmationFinder = void (*)(const TSession& session, std::uint16_t confirmation,
                                     std::span<const TConfirmationQuery> queries,
                                     std::vector<std::int32_t>& found);

// Sessions of up to this many lines are searched line by line for every
// transfer's confirmation; a longer one is given to a TConfirmationFinder,
// when the way of accounting has one. On one thread, the realistic set of
// the benchmark (bench/run.sh --sizes full --only realistic: a million
// sessions, a gigabyte) takes 0.69 s line by line where the scan's finder
// for every session makes it 2.35 s; its pathological set (one session of
// 200,000 lines, every tenth a transfer) takes 0.06 s through the finder
// where the search line by line, which grows with the square of the lines,
// takes 2.1 s.
inline constexpr std::int32_t kShortSession = 256;

// Adds the session's sent and received bytes and files to the record's four
// transfer fields; nothing else changes. Sums wrap: bytes modulo 2^32, files
// modulo 256. The rules as written, every search a plain one.
void AccountTransfers(const TSession& session, record::THistRec& rec);

// A way of accounting a session's transfers, with AccountTransfers' answers.
using TTransferAccount = void (*)(const TSession& session, record::THistRec& rec);

}  // namespace converter
