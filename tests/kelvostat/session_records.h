// Records made by hand for kelvostat's tests, and their file images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelvostat/converter_order.h"
#include "record/hist_rec.h"

namespace kelvostat::test_records {

using Records = std::vector<record::THistRec>;

// A completed incoming session of 2:5020/node that started `start`; `bytes`
// tells sessions of one address and start apart.
inline record::THistRec Session(std::uint16_t node, std::int32_t start, std::int32_t bytes = 100) {
  record::THistRec rec{};
  rec.Zone = 2;
  rec.Net = 5020;
  rec.Node = node;
  rec.StartTime = start;
  rec.Duration = 30;
  rec.BytesReceived = bytes;
  rec.FilesReceived = 1;
  rec.Flags = record::hfIncoming | record::hfCompleted;
  return rec;
}

// The records' bytes, as a binary log holds them.
inline std::string Images(const Records& records) {
  std::string bytes;
  for (const record::THistRec& rec : records) {
    unsigned char image[record::kHistRecSize];
    record::EncodeHistRec(rec, image);
    bytes.append(reinterpret_cast<const char*>(image), sizeof image);
  }
  return bytes;
}

inline Records Sorted(Records records) {
  SortAsTheConverter(records);
  return records;
}

inline Records Joined(Records a, const Records& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace kelvostat::test_records
