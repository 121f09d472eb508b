// The fixed texts the session rules look for, each written here once.
//
// Every text of a rule is a TSessionText: its bytes, how a line is tested
// for it (anywhere in the line, or beginning at a column; as read or
// upper-cased) and, for the texts the scan finds as it reads the log, the
// line class the scan gives a line that contains it. Everything else that
// depends on a text is made from this table when the program is compiled:
// the scan's byte pairs and what it compares at them (text_pairs.h), the
// transfer masks' delimiters, the tests' lists of texts, their log maker, the
// benchmark's log generator and the fuzzers' dictionary. In C++ a text is
// changed or added here and nowhere else. The Python side of the tests, whose
// reference model is an independent second reading of the rules, spells them
// once more (tests/reference/session_texts.py); a test fails where the two
// differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace converter {

// The texts the scan finds in every line, one bit each: a line's classes
// are the bits of the texts it contains (line_class.h). Bit k is the class
// of one text of kSessionTexts below, and every bit up to the highest is
// one's.
enum TLineClass : std::uint16_t {
  lcPasswordFailure = 1 << 0,
  lcHandshake = 1 << 1,
  lcEndOfBatch = 1 << 2,
  lcProtocolComplete = 1 << 3,
  lcAddress = 1 << 4,
  lcPasswordProtected = 1 << 5,
  lcCompletedSuccess = 1 << 6,
  lcSending = 1 << 7,
  lcSent = 1 << 8,
  lcReceiving = 1 << 9,
  lcReceived = 1 << 10,
  lcPartOf = 1 << 11,
  lcSessionAborted = 1 << 12,
  lcSessionCompleted = 1 << 13,
};

struct TSessionText {
  std::string_view text;
  // The column (from 1) where the text's first occurrence must begin; 0
  // when the line need only contain it.
  std::size_t column = 0;
  // Whether the line is upper-cased (a-z to A-Z) before it is tested.
  bool upper = false;
  // The TLineClass bit the scan gives the lines that contain the text; 0
  // for a text the rules test on their own.
  std::uint16_t lineClass = 0;
};

namespace texts {

// The timestamp of a line: its column (from 1) and its bytes.
inline constexpr std::size_t kTimeColumn = 3;
inline constexpr std::size_t kTimeSize = 20;

// Every rule tests its texts at a column right after the timestamp, and
// those texts begin with the blank that follows it.
inline constexpr std::size_t kEventColumn = kTimeColumn + kTimeSize;

// Framing: the call line before a session, the line that opens it, the
// direction marks of that line, the line that closes it.
inline constexpr TSessionText kAnswering{" Answering call", kEventColumn};
inline constexpr TSessionText kDialling{" Dialling ", kEventColumn};
inline constexpr TSessionText kConnect{" CONNECT", kEventColumn, true};
inline constexpr TSessionText kTo{" To ", kEventColumn};
inline constexpr TSessionText kFrom{" From ", kEventColumn};
inline constexpr TSessionText kIncomingMark{"From"};
inline constexpr TSessionText kOutgoingMark{"To"};
// A closing text closes a session only at its column; the scan marks the
// lines that contain it anywhere, which is the test's first half.
inline constexpr TSessionText kAborted{" Session aborted", kEventColumn, false, lcSessionAborted};
inline constexpr TSessionText kCompleted{" Session completed ", kEventColumn, false,
                                         lcSessionCompleted};

// The evaluation of a whole session.
inline constexpr TSessionText kPasswordFailure{"Password failure?", 0, false, lcPasswordFailure};
inline constexpr TSessionText kHandshake{" Handshake time - ", 0, false, lcHandshake};
inline constexpr TSessionText kEndOfBatch{": End of batch", 0, false, lcEndOfBatch};
inline constexpr TSessionText kProtocolComplete{" transfer protocol complete", 0, false,
                                                lcProtocolComplete};
inline constexpr TSessionText kAddress{"   Address : ", 0, false, lcAddress};
inline constexpr TSessionText kPasswordProtected{"Password-protected session", 0, false,
                                                 lcPasswordProtected};
inline constexpr TSessionText kCompletedSuccess{"Session completed successfully", 0, false,
                                                lcCompletedSuccess};

// Transfers: a file to be sent and its confirmation, a file being received
// and its confirmation, the line after it that resumes it, the note that it
// is part of a larger file, a file request; a file under a second name has
// kSecondName as the second word of its transfer text.
inline constexpr TSessionText kSending{"Sending '", 0, false, lcSending};
inline constexpr TSessionText kSent{" Sent ", 0, false, lcSent};
inline constexpr TSessionText kReceiving{"Receiving '", 0, false, lcReceiving};
inline constexpr TSessionText kReceived{" Received ", 0, false, lcReceived};
inline constexpr TSessionText kResumed{"Receiving from offset ", kEventColumn + 1};
inline constexpr TSessionText kPartOf{" Part of '", 0, false, lcPartOf};
inline constexpr TSessionText kRequest{".REQ'", 0, true};
inline constexpr TSessionText kSecondName{"->"};

// All of them, for what is made from the table.
inline constexpr TSessionText kSessionTexts[] = {
    kAnswering,
    kDialling,
    kConnect,
    kTo,
    kFrom,
    kIncomingMark,
    kOutgoingMark,
    kAborted,
    kCompleted,
    kPasswordFailure,
    kHandshake,
    kEndOfBatch,
    kProtocolComplete,
    kAddress,
    kPasswordProtected,
    kCompletedSuccess,
    kSending,
    kSent,
    kReceiving,
    kReceived,
    kResumed,
    kPartOf,
    kRequest,
    kSecondName,
};

// The columns (from 1) where the fields after the texts begin, and the most
// bytes taken from there: the transfer text of a "Sending '" and of a
// "Receiving '" line (the apostrophe that ends the text when it begins at
// the event's column), the offset of a resumed receive (to the line's end),
// the address of the address line.
inline constexpr std::size_t kSentTransferColumn = 32;
inline constexpr std::size_t kReceivedTransferColumn = 34;
inline constexpr std::size_t kTransferTextSize = 255;
inline constexpr std::size_t kOffsetColumn = 46;
inline constexpr std::size_t kAddressColumn = 37;
inline constexpr std::size_t kAddressSize = 255;

// The bytes that part the words of a transfer text, and those after the
// last of which a word's file name begins (a NUL ends a path as well).
inline constexpr std::string_view kTransferDelims = " '()";
inline constexpr std::string_view kPathStops{"\\:\0", 3};

}  // namespace texts

// The texts of the line classes in the order of their bits.
struct TClassTexts {
  TSessionText texts[16];
  std::size_t count = 0;
};

consteval TClassTexts MakeClassTexts() {
  TClassTexts c{};
  for (const TSessionText& t : texts::kSessionTexts) {
    for (std::size_t bit = 0; bit < 16; ++bit) {
      if (t.lineClass != 1u << bit) continue;
      c.texts[bit] = t;
      if (bit + 1 > c.count) c.count = bit + 1;
    }
  }
  return c;
}
inline constexpr TClassTexts kClassTexts = MakeClassTexts();

// Each class is one text's, and every bit up to the highest is a class.
consteval bool EveryClassBitIsOneTexts() {
  std::uint32_t seen = 0;
  for (const TSessionText& t : texts::kSessionTexts) {
    if (t.lineClass == 0) continue;
    if ((t.lineClass & (t.lineClass - 1)) != 0 || (seen & t.lineClass) != 0) return false;
    seen |= t.lineClass;
  }
  return seen == (1u << kClassTexts.count) - 1;
}
static_assert(EveryClassBitIsOneTexts(), "every line class is the class of one text");

}  // namespace converter
