// Records for the tests of the store and of the binary log written of it, and
// the bytes of a file they write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "record/hist_rec.h"

namespace converter {

// A record of 2:5020/node that starts at `start`; `tag` goes to the
// duration, which takes no part in the order, to tell equal records apart.
inline record::THistRec Rec(std::int32_t start, std::uint16_t node, std::int32_t tag = 0) {
  record::THistRec r{};
  r.Zone = 2;
  r.Net = 5020;
  r.Node = node;
  r.StartTime = start;
  r.Duration = tag;
  return r;
}

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace converter
