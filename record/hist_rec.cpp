/*
 * Rebuilds a record from 28 packed little-endian bytes; each read moves the pointer on, so the
 * order of the reads is the layout.
 */
#include "record/hist_rec.h"

namespace record {
namespace {

std::uint16_t Get16(const unsigned char*& in) {
  const auto v = static_cast<std::uint16_t>(in[0] | (in[1] << 8));
  in += 2;
  return v;
}

std::int32_t Get32(const unsigned char*& in) {
  std::uint32_t v = 0;
  // Highest byte first: 01 02 00 00 gives 0x0201, which is 513.
  for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
  in += 4;
  return static_cast<std::int32_t>(v);
}

}  // namespace

THistRec DecodeHistRec(const unsigned char* in) noexcept {
  THistRec rec{};
  rec.Zone = Get16(in);
  rec.Net = Get16(in);
  rec.Node = Get16(in);
  rec.Point = Get16(in);
  rec.StartTime = Get32(in);
  rec.Duration = Get32(in);
  rec.BytesReceived = Get32(in);
  rec.BytesSent = Get32(in);
  rec.FilesReceived = *in++;
  rec.FilesSent = *in++;
  rec.Flags = Get16(in);
  return rec;
}

}  // namespace record
