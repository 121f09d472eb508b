// Compressed fixtures for the tests: bytes as gzip writes them.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace kelvo_tests {

// The bytes as one gzip member, as gzip writes them.
inline std::string Gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The text as gzip members back to back, split at the given offsets, as
// `cat a.gz b.gz` gives them.
inline std::string Members(const std::string& text, std::vector<std::size_t> splits) {
  std::string out;
  std::size_t from = 0;
  splits.push_back(text.size());
  for (const std::size_t to : splits) {
    out += Gzip(text.substr(from, to - from));
    from = to;
  }
  return out;
}

}  // namespace kelvo_tests
