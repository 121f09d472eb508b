/*
 * Pins two things about THistRec: the 28 bytes it takes in a file, whatever the host's byte order,
 * and the order in which two records compare. The image is checked against fixed bytes in both
 * directions, and the comparison by changing one or two fields at a time.
 */
#include "record/hist_rec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace record {
namespace {

THistRec Rec(std::int32_t start, std::uint16_t node, std::int32_t duration = 0) {
  THistRec r{};
  r.Zone = 2;
  r.Net = 5020;
  r.Node = node;
  r.StartTime = start;
  r.Duration = duration;
  return r;
}

TEST(HistRec, FileImageIsLittleEndianAndPacked) {
  record::THistRec r{};
  // The bytes of the numbers differ from field to field, so a swapped field or a reversed byte
  // order shows in the image. The duration -2 becomes FE FF FF FF, and the three flags together
  // become 0D 00.
  r.Zone = 0x0102;
  r.Net = 0x0304;
  r.Node = 0x0506;
  r.Point = 0x0708;
  r.StartTime = 0x090A0B0C;
  r.Duration = -2;
  r.BytesReceived = 0x11121314;
  r.BytesSent = 0x15161718;
  r.FilesReceived = 0x19;
  r.FilesSent = 0x1A;
  r.Flags = record::hfIncoming | record::hfCompleted | record::hfPasswordProtected;
  unsigned char image[record::kHistRecSize];
  record::EncodeHistRec(r, image);
  const unsigned char expected[record::kHistRecSize] = {
      0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x0C, 0x0B, 0x0A, 0x09, 0xFE, 0xFF,
      0xFF, 0xFF, 0x14, 0x13, 0x12, 0x11, 0x18, 0x17, 0x16, 0x15, 0x19, 0x1A, 0x0D, 0x00};
  // The strings are built with a length, so the zero byte at the end is compared as well.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), record::kHistRecSize),
            std::string(reinterpret_cast<const char*>(expected), record::kHistRecSize));
  // Decoded from the fixed image, not from the encoder's bytes: a host that
  // read the image in its own byte order gets other numbers.
  const record::THistRec back = record::DecodeHistRec(expected);
  EXPECT_EQ(back.Zone, 0x0102);
  EXPECT_EQ(back.Net, 0x0304);
  EXPECT_EQ(back.Node, 0x0506);
  EXPECT_EQ(back.Point, 0x0708);
  EXPECT_EQ(back.StartTime, 0x090A0B0C);
  EXPECT_EQ(back.Duration, -2);
  EXPECT_EQ(back.BytesReceived, 0x11121314);
  EXPECT_EQ(back.BytesSent, 0x15161718);
  EXPECT_EQ(back.FilesReceived, 0x19);
  EXPECT_EQ(back.FilesSent, 0x1A);
  EXPECT_EQ(back.Flags, r.Flags);
  unsigned char again[record::kHistRecSize];
  record::EncodeHistRec(back, again);
  EXPECT_EQ(0, std::memcmp(image, again, record::kHistRecSize));
}

TEST(CompareHistRecs, StartTimeThenAddress) {
  record::THistRec a = Rec(100, 1);
  record::THistRec b = Rec(100, 1, 99);
  EXPECT_EQ(record::CompareHistRecs(a, b), 0);  // duration and the rest take no part
  b.StartTime = 101;
  EXPECT_EQ(record::CompareHistRecs(a, b), -1);
  EXPECT_EQ(record::CompareHistRecs(b, a), 1);
  b = a;
  // The zone says b comes first (1 before 2) and the net says a does (5020 before 9999); the
  // result 1 shows that the zone decides.
  b.Zone = 1;
  b.Net = 9999;
  EXPECT_EQ(record::CompareHistRecs(a, b), 1);  // zone before net
  b = a;
  b.Point = 0xFFFF;  // unsigned: 65535 sorts after 0
  EXPECT_EQ(record::CompareHistRecs(a, b), -1);
}

}  // namespace
}  // namespace record
