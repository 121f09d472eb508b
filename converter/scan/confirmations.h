// Which transfer lines a session confirms: for a file named on line i, the
// first line at i or later that holds the confirmation text and the name.
//
// A session with a handful of transfers is searched line by line. A session
// with thousands of them (a mailer left running, a log never closed) would
// make that a search of every confirmation line for every transfer, so the
// confirmation lines are then read once, looking for all the names at once,
// and where each name stands is recorded; every question is then a halving
// search in that record. Names of a few lengths are looked for through a
// hash table of them, names of many lengths through an automaton. Every way
// gives the same answers, a name found as a part of a longer one included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/scan/line_search.h"

namespace converter {

struct TConfirmationQuery {
  std::int32_t line;      // the transfer line; confirmations count from it on
  std::string_view name;  // an empty name is confirmed by no line
};

// For each query, the index of its confirming line, or -1, into `found`.
void FindConfirmations(const TSession& session, std::uint16_t confirmation,
                       const std::vector<TConfirmationQuery>& queries,
                       std::vector<std::int32_t>& found);

}  // namespace converter
