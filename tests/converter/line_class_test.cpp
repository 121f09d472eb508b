#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "converter/scan/line_class.h"
#include "converter/texts/session_texts.h"

namespace converter {
namespace {

TEST(ClassifyLine, FindsEveryTextWhereverItStands) {
  struct Case {
    std::string line;
    std::uint16_t bits;
  };
  const Case cases[] = {
      {"Password failure?", lcPasswordFailure},
      {"xx Handshake time - ", lcHandshake},
      {"Hydra: End of batch", lcEndOfBatch},
      {"a transfer protocol complete", lcProtocolComplete},
      {"   Address : 2:1/1", lcAddress},
      {"Password-protected session", lcPasswordProtected},
      {"Session completed successfully", lcCompletedSuccess},
      {"Sending 'A'", lcSending},
      {"x Sent A", lcSent},
      {"Receiving 'A'", lcReceiving},
      {"x Received A", lcReceived},
      {"x Part of 'A'", lcPartOf},
      // Anchors at the very start and end, texts cut short, letter case.
      {"Sent ", 0},
      {" Sent", 0},
      {"sending '", 0},
      {"  Address : ", 0},
      {"Handshake time - ", 0},
      {"Password failure", 0},
      {" transfer protocol complet", 0},
      // Several texts in one line, one of them across a 16-byte step.
      {"0123456789abcde Sent Receiving 'A' Part of 'B' Received x",
       lcSent | lcReceiving | lcPartOf | lcReceived},
      {std::string(40, 'S') + "Sending 'x" + std::string(40, 'R'), lcSending},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyLine(c.line), c.bits) << '"' << c.line << '"';
    // Wherever it stands in a longer line, the text is found the same way.
    for (std::size_t pad = 1; pad < 20; ++pad) {
      const std::string padded = std::string(pad, '.') + c.line + std::string(pad, '.');
      EXPECT_EQ(ClassifyLine(padded), c.bits) << pad << " \"" << c.line << '"';
    }
  }
}

}  // namespace
}  // namespace converter
