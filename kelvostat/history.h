// A history: one binary log that tonight's binary log is added to, night
// after night, the way the converter would have written all the nights at
// once.
//
// A record is held once however often its night is added: the 28 bytes of a
// record are a session's whole account (address, start, duration, bytes,
// files, flags), and two sessions alike in all of them are not told apart
// by anything the statistics show. A record alike in address and start time
// but not in the rest is another account of one session, most likely of a
// log converted while the mailer was still writing it; it is added, and
// counted so that the sysop can look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "record/hist_rec.h"

namespace kelvostat {

struct HistoryAddition {
  // The held records and the added ones in the converter's order (see
  // converter_order.h), the held first and the added after them in the order
  // they were offered; the held records as they were when none was added.
  std::vector<record::THistRec> Records;
  std::size_t Added = 0;
  // The offered records not added: held already, or offered before.
  std::size_t AlreadyHeld = 0;
  // The added records whose address and start time a held record has, with
  // the earliest and the latest start time among them.
  std::size_t NearDuplicates = 0;
  std::int32_t FirstNearStart = 0;
  std::int32_t LastNearStart = 0;
};

// Adds to the held records those of `offered` (the files' records, in turn)
// whose 28 bytes no held record and no record offered before has. Held
// records are kept as they are, twice where they are held twice. Takes
// O((n + m) log(n + m)) time for n held and m offered records. Raises
// std::length_error for more records than one sort can take.
HistoryAddition AddToHistory(std::vector<record::THistRec> held,
                             const std::vector<record::THistRec>& offered);

// The records with each 28-byte image once, the first of each kept, in
// their order. Takes O(n log n) time.
std::vector<record::THistRec> KeepEachOnce(std::vector<record::THistRec> records);

// The name of the file whose lock every writer of `output` takes: the
// output's name with ".lock", its name part shortened where the two would
// pass 255 bytes, the longest name a file system commonly takes.
std::string LockFileName(const std::string& output);

}  // namespace kelvostat
