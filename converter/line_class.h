// The texts a session line is tested for, found in one pass over the line.
//
// Every session rule asks whether a line contains one of a dozen fixed
// texts. Rather than search each line once per rule (and once per transfer
// line for every confirmation), a line is classified once, when it is read
// (line_scan.h): every text holds one of eight byte pairs at a known offset,
// and only where a pair stands are the texts compared. The result is exactly
// what a search for each text would give.
#pragma once

#include <cstdint>
#include <string_view>

namespace converter {

enum TLineClass : std::uint16_t {
  lcPasswordFailure = 1 << 0,    // "Password failure?"
  lcHandshake = 1 << 1,          // " Handshake time - "
  lcEndOfBatch = 1 << 2,         // ": End of batch"
  lcProtocolComplete = 1 << 3,   // " transfer protocol complete"
  lcAddress = 1 << 4,            // "   Address : "
  lcPasswordProtected = 1 << 5,  // "Password-protected session"
  lcCompletedSuccess = 1 << 6,   // "Session completed successfully"
  lcSending = 1 << 7,            // "Sending '"
  lcSent = 1 << 8,               // " Sent "
  lcReceiving = 1 << 9,          // "Receiving '"
  lcReceived = 1 << 10,          // " Received "
  lcPartOf = 1 << 11,            // " Part of '"
  // The closing texts, which close a session only at column 23: a line
  // without them is no closing line, whatever else it holds.
  lcSessionAborted = 1 << 12,    // " Session aborted"
  lcSessionCompleted = 1 << 13,  // " Session completed "
};

// The texts of TLineClass the line contains, as bits, for a line on its own.
std::uint16_t ClassifyLine(std::string_view line) noexcept;

}  // namespace converter
