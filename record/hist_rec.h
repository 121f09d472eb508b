// The session record and its on-disk image.
//
// A binary log is a bare sequence of 28-byte records, no header, no trailer,
// no count. Multi-byte fields are little-endian whatever the host:
//
//   offset  width  type  field          meaning
//        0      2  u16   Zone           remote node's address
//        2      2  u16   Net
//        4      2  u16   Node
//        6      2  u16   Point          0 for an address without a point
//        8      4  i32   StartTime      seconds since 1970-01-01 00:00:00
//                                       (local time, or UTC with /UseUTC),
//                                       always 0 .. 2147483647
//       12      4  i32   Duration       seconds; may be 0 or negative
//       16      4  i32   BytesReceived  wraps modulo 2^32
//       20      4  i32   BytesSent      wraps modulo 2^32
//       24      1  u8    FilesReceived  modulo 256
//       25      1  u8    FilesSent      modulo 256
//       26      2  u16   Flags          hf* bits below; bits 16 and up are 0
//
// The records of one run stand in CompareHistRec order: by start time, then
// by address. The in-memory struct has the same layout on every host the
// converter is built for, but the file image is always made by
// EncodeHistRec, byte by byte, so a big-endian host writes the same file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace record {

inline constexpr std::uint16_t hfIncoming = 1;
inline constexpr std::uint16_t hfOutgoing = 2;
inline constexpr std::uint16_t hfCompleted = 4;
inline constexpr std::uint16_t hfPasswordProtected = 8;

struct THistRec {
  std::uint16_t Zone;
  std::uint16_t Net;
  std::uint16_t Node;
  std::uint16_t Point;
  std::int32_t StartTime;
  std::int32_t Duration;
  std::int32_t BytesReceived;
  std::int32_t BytesSent;
  std::uint8_t FilesReceived;
  std::uint8_t FilesSent;
  std::uint16_t Flags;
};

inline constexpr std::size_t kHistRecSize = 28;

static_assert(sizeof(THistRec) == kHistRecSize);
static_assert(offsetof(THistRec, StartTime) == 8);
static_assert(offsetof(THistRec, BytesSent) == 20);
static_assert(offsetof(THistRec, FilesReceived) == 24);
static_assert(offsetof(THistRec, Flags) == 26);

// The 28-byte file image of a record. Inline, so that a writer of millions
// of records stores each field whole where the host is little-endian.
inline void EncodeHistRec(const THistRec& rec, unsigned char* out) noexcept {
  const auto put16 = [&out](std::uint16_t v) {
    *out++ = static_cast<unsigned char>(v);
    *out++ = static_cast<unsigned char>(v >> 8);
  };
  const auto put32 = [&out](std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) *out++ = static_cast<unsigned char>(v >> shift);
  };
  put16(rec.Zone);
  put16(rec.Net);
  put16(rec.Node);
  put16(rec.Point);
  put32(rec.StartTime);
  put32(rec.Duration);
  put32(rec.BytesReceived);
  put32(rec.BytesSent);
  *out++ = rec.FilesReceived;
  *out++ = rec.FilesSent;
  put16(rec.Flags);
}
// A record from its 28-byte file image.
THistRec DecodeHistRec(const unsigned char* in) noexcept;

// The order of the binary log: StartTime, then Zone, Net, Node and Point, each
// as an unsigned number; -1 when a comes first, +1 when b does, 0 when the
// five keys are equal (the other fields take no part).
inline std::int32_t CompareHistRecs(const THistRec& a, const THistRec& b) noexcept {
  const auto order = [](auto x, auto y) -> std::int32_t { return x < y ? -1 : (x > y ? 1 : 0); };
  if (const auto c =
          order(static_cast<std::uint32_t>(a.StartTime), static_cast<std::uint32_t>(b.StartTime)))
    return c;
  if (const auto c = order(a.Zone, b.Zone)) return c;
  if (const auto c = order(a.Net, b.Net)) return c;
  if (const auto c = order(a.Node, b.Node)) return c;
  return order(a.Point, b.Point);
}

// The same order over two record pointers, as the store's sort takes it.
inline std::int32_t CompareHistRec(void* a, void* b) noexcept {
  return CompareHistRecs(*static_cast<const THistRec*>(a), *static_cast<const THistRec*>(b));
}

}  // namespace record
