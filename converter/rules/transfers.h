// Transfer accounting: the bytes and files a session sent and received, from
// its "Sending '" and "Receiving '" lines and their confirmations.
#pragma once

#include "converter/scan/line_search.h"
#include "record/hist_rec.h"

namespace converter {

// Adds the session's sent and received bytes and files to the record's four
// transfer fields; nothing else changes. Sums wrap: bytes modulo 2^32, files
// modulo 256.
void AccountTransfers(const TSession& session, record::THistRec& rec);

}  // namespace converter
