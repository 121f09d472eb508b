// The session and transfer rules as they are written, for the tests and the
// fuzz targets to hold the converter's parser to: the log split a line at a
// time, each session a list of lines, and every test a plain search of the
// line for its text. Nothing here is fast, and nothing here is shared with
// the parser's scan, its line classes or its transfer masks; the texts are
// the table's (session_texts.h), the timestamp and address parsers the
// converter's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/rules/session_parser.h"
#include "record/hist_rec.h"

namespace converter::reference {

// The records of every session kept from a log, in log order.
std::vector<record::THistRec> ParseLog(std::string_view log, const TParseOptions& options);

// What the sent and received files of one session add to the record.
void AccountTransfers(const std::vector<std::string>& lines, record::THistRec& rec);

}  // namespace converter::reference
