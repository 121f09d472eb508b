// Random logs for the parser's tests: lines of every kind the rules know,
// and some they do not, with every kind of line end, stray bytes and cut
// lines; from a seed, so that a failure can be repeated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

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
        return "Answering call";
      case 1:
        return "Dialling 2:5020/1";
      case 2:
        return Of({"CONNECT 33600", "connect", "Connect/ARQ", "CONNECTED"});
      case 3:
        return Of({"To 2:5020/1", "to 1:1/1", "To", "To x From y"});
      case 4:
        return Of({"From 10.0.0.1", "from x", "From", "From a To b"});
      case 5:
        return "Session aborted";
      case 6:
        return Of({"Session completed ", "Session completed", "Session completed successfully"});
      case 7:
        return Of({"Password failure?", "Password failure", "Password-protected session"});
      case 8:
        return "Handshake time - " + std::to_string(Pick(9));
      case 9:
        return Of({"Hydra: End of batch", "Zmodem transfer protocol complete"});
      case 10:
      case 11:
        return std::string("   Address : ") +
               Of({"2:5020/1234.5@fidonet", " \t1:2/3 4:5/6 ", "", "x", "2:5020", "3:1/1.1"});
      case 12:
      case 13:
        return "Sending '" + Name() + "' (" + Size() + ")";
      case 14:
        return "Sending '" + Name() + "' -> '" + Name() + "' (" + Size() + ")";
      case 15:
      case 16:
        return "Sent " + Name();
      case 17:
      case 18:
        return "Receiving '" + Name() + "' (" + Size() + ")";
      case 19:
        return "Receiving '" + Name() + "' -> '" + Name() + "' (" + Size() + ")";
      case 20:
      case 21:
        return "Received " + Name();
      case 22:
        return "Receiving from offset " + std::string(Of({"1,000", "20", "x", "", "9999999999"}));
      case 23:
        return "Part of '" + Name() + "' (" + Size() + ")";
      case 24:
        return "Part of '" + Size() + "' '" + Name() + "'";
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
