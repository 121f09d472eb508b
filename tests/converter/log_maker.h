// Random logs for the parser's tests: lines of every kind the rules know,
// and some they do not, with every kind of line end, stray bytes and cut
// lines; from a seed, so that a failure can be repeated.
//
// The lines a rule looks for begin with the rules' own texts
// (session_texts.h); near misses (another letter case, a byte short) and
// chatter are written out as they are, since they are what the rules meet,
// not what they look for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "converter/texts/session_texts.h"

namespace converter {

class TLogMaker {
 public:
  TLogMaker(std::uint32_t seed, bool longSession) : random_(seed), long_(longSession) {}

  std::string Log() {
    std::string log;
    const int lines = long_ ? 300 + Pick(400) : Pick(60);
    const char* ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n"};
    for (int i = 0; i < lines; ++i) {
      log += Line();
      if (i + 1 < lines || Pick(3) != 0) log += ends[Pick(Chance(4) ? 8 : 1)];
    }
    return log;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int oneIn) { return Pick(oneIn) == 0; }
  // A place below n (> 0).
  std::size_t At(std::size_t n) { return static_cast<std::size_t>(Pick(static_cast<int>(n))); }
  template <std::size_t N>
  const char* Of(const char* const (&choices)[N]) {
    return choices[Pick(static_cast<int>(N))];
  }
  template <std::size_t N>
  std::string Of(const std::string (&choices)[N]) {
    return choices[Pick(static_cast<int>(N))];
  }

  // A text that begins with the blank after the timestamp, as the event text
  // holds it: less that blank, which Line writes after the stamp.
  static std::string EventOf(const TSessionText& t) { return std::string(t.text.substr(1)); }
  static std::string TextOf(const TSessionText& t) { return std::string(t.text); }
  // Between a transfer's first name and its second: "' -> '".
  static std::string SecondName() { return "' " + TextOf(texts::kSecondName) + " '"; }

  std::string Name() {
    static const char* const names[] = {"A.PKT",          "B.PKT",    "XA.PKT",
                                        "C:\\OUT\\A.PKT", "NODE.req", "NODE.REQ",
                                        "IN:BIG.ZIP",     "BIG.ZIP",  ""};
    return Of(names);
  }
  std::string Size() {
    static const char* const sizes[] = {"100b",        "1,234b",       "b",     "",    "5000b",
                                        "2147483647b", "99999999999b", "12a4b", ",7,x"};
    return Of(sizes);
  }

  std::string Event() {
    int kind = Pick(30);
    if (long_ && (kind == 5 || kind == 6 || kind == 7)) kind = 29;
    switch (kind) {
      case 0:
        return EventOf(texts::kAnswering);
      case 1:
        return EventOf(texts::kDialling) + "2:5020/1";
      case 2:
        return Of({EventOf(texts::kConnect) + " 33600", "connect", "Connect/ARQ",
                   EventOf(texts::kConnect) + "ED"});
      case 3:
        return Of(
            {EventOf(texts::kTo) + "2:5020/1", "to 1:1/1", "To", EventOf(texts::kTo) + "x From y"});
      case 4:
        return Of({EventOf(texts::kFrom) + "10.0.0.1", "from x", "From",
                   EventOf(texts::kFrom) + "a To b"});
      case 5:
        return EventOf(texts::kAborted);
      case 6:
        return Of(
            {EventOf(texts::kCompleted), "Session completed", TextOf(texts::kCompletedSuccess)});
      case 7:
        return Of({TextOf(texts::kPasswordFailure), "Password failure",
                   TextOf(texts::kPasswordProtected)});
      case 8:
        return EventOf(texts::kHandshake) + std::to_string(Pick(9));
      case 9:
        return Of(
            {"Hydra" + TextOf(texts::kEndOfBatch), "Zmodem" + TextOf(texts::kProtocolComplete)});
      case 10:
      case 11:
        return TextOf(texts::kAddress) +
               Of({"2:5020/1234.5@fidonet", " \t1:2/3 4:5/6 ", "", "x", "2:5020", "3:1/1.1"});
      case 12:
      case 13:
        return TextOf(texts::kSending) + Name() + "' (" + Size() + ")";
      case 14:
        return TextOf(texts::kSending) + Name() + SecondName() + Name() + "' (" + Size() + ")";
      case 15:
      case 16:
        return EventOf(texts::kSent) + Name();
      case 17:
      case 18:
        return TextOf(texts::kReceiving) + Name() + "' (" + Size() + ")";
      case 19:
        return TextOf(texts::kReceiving) + Name() + SecondName() + Name() + "' (" + Size() + ")";
      case 20:
      case 21:
        return EventOf(texts::kReceived) + Name();
      case 22:
        return TextOf(texts::kResumed) + std::string(Of({"1,000", "20", "x", "", "9999999999"}));
      case 23:
        return EventOf(texts::kPartOf) + Name() + "' (" + Size() + ")";
      case 24:
        return EventOf(texts::kPartOf) + Size() + "' '" + Name() + "'";
      default:
        return Of({"Mailer started", "", " ", "'()", "x Sent ", "Receiving '"});
    }
  }

  std::string Line() {
    static const char* const stamps[] = {
        "09 Nov 2003 10:00:00", "09 Nov 2003 10:00:07", "09 Nov 2003 10:05:00",
        "09 Nov 2003 09:59:59", "10 Nov 2003 00:00:01", "31 Dec 1969 23:59:59",
        "29 Feb 2003 10:00:00", "09 Nov 2003 10:00",    "19 Jan 2038 03:14:07"};
    std::string line =
        std::string(Of({"  ", "  ", "  ", " ", "   ", "", "xx"})) + Of(stamps) + " " + Event();
    if (Chance(8)) line.insert(At(line.size() + 1), Event());
    if (Chance(10)) line[At(line.size())] = static_cast<char>(Pick(256));
    if (Chance(20)) line.resize(At(line.size() + 1));
    return line;
  }

  std::mt19937 random_;
  bool long_;
};

}  // namespace converter
