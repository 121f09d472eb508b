// loggen: writes realistic mailer session logs for the kelvo2bin benchmark.
//
//   loggen --sessions N [--seed S] [--logs K] [--prefix NAME] [--ties M] --out DIR
//   loggen --pathological [--lines N] [--unconfirmed PCT] [--seed S] --out DIR
//   loggen --sort-adversary --sessions N --out DIR
//
// The first form writes N sessions in all, spread evenly over K logs named
// NAME_0001.log, NAME_0002.log, ... (the number as wide as K needs, at least
// four digits, so that the names sort in the order the sessions were written).
// The sessions depend only on the seed and their place in the stream, never
// on K: the same N and seed give the same sessions whether they land in one
// log or in many, and so the same records. A session is about 15 lines and
// 1 KB, so a million sessions make about 1 GB.
//
// The logs look like the mailer's own: lines end in CR LF, a two-character
// mark, the timestamp "09 Nov 2003 15:22:01" in columns 3 to 22, a blank and
// the event text, time advancing from line to line. Sessions come in both
// directions, over IP and over a modem; they carry a handshake line, the
// remote's address and system lines, password-protected or not, 0 to 6 files
// each way with their confirmations (mostly present), resumed receives,
// part-of lines, file requests (.REQ), files sent under a second name, end of
// batch and protocol-complete lines, and close as completed or aborted. About
// 5% are dropped by the converter (a password failure, or no address line
// because the remote left before the handshake). Idle lines, outbound scans
// and failed calls stand between the sessions.
//
// With --ties M one more log, NAME_ties.log, holds the first M sessions of
// the stream again, line for line at the same times and with the same
// remotes, but with every transfer confirmed where the first time it was
// not and left unconfirmed where it was confirmed: so each of their records
// has the start second and address of one in the other logs (the same sort
// key), mostly with other bytes, files and end. It is the set on which the
// converter's sort has to settle the order of equal keys; the other logs
// are the same as without the option.
//
// The second form writes one log, pathological.log, holding a single session
// that never closes: N lines (200000 by default), every tenth a file being
// sent or received, PCT percent of those (50 by default) never confirmed.
//
// The third form writes one log, sort_adversary.log, of N short sessions of
// one node, each completed within its second, whose start times go up by two
// seconds from session to session for the first half and then come down by
// two from an odd second: the shape that drives a quicksort with the middle
// item as pivot to peel off one record per partition.
//
// On success a summary goes to standard output as key=value pairs: logs,
// sessions, kept (the sessions the converter is expected to store), lines
// and bytes. Exit code 0, or 1 with a message on standard error, or 2 for a
// wrong command line.
//
// The output is the same on every platform and compiler: the random numbers
// come from xoshiro256** with a fixed way of reducing them to ranges. The
// texts the rules look for are the converter's own (session_texts.h).

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "converter/texts/session_texts.h"

namespace {

namespace texts = converter::texts;

// A text that begins with the blank after the timestamp, as the event text
// holds it: less that blank, which the line writes before the event.
consteval std::string_view Event(const converter::TSessionText& t) {
  if (t.text.empty() || t.text.front() != ' ') throw "the text does not begin with a blank";
  return t.text.substr(1);
}

// A request's name ends in the request text less its apostrophe, which the
// line writes after the name.
constexpr std::string_view kRequestEnd =
    texts::kRequest.text.substr(0, texts::kRequest.text.size() - 1);
static_assert(texts::kRequest.text.back() == '\'');

// ---------------------------------------------------------------- random

class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (std::uint64_t& word : s_) word = SplitMix(x);
  }

  std::uint64_t Next() noexcept {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  // 0 to n-1 (n >= 1).
  std::uint32_t Below(std::uint32_t n) noexcept {
    return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
  }
  // lo to hi, both included.
  std::uint32_t Range(std::uint32_t lo, std::uint32_t hi) noexcept {
    return lo + Below(hi - lo + 1);
  }
  // True with a probability of perMille / 1000.
  bool Chance(std::uint32_t perMille) noexcept { return Below(1000) < perMille; }

  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) noexcept {
    return items[Below(static_cast<std::uint32_t>(N))];
  }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t SplitMix(std::uint64_t& x) noexcept {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::array<std::uint64_t, 4> s_{};
};

// ---------------------------------------------------------------- clock

// The log's wall clock: a day number and the second of the day, with the
// date part of the timestamp kept ready until the day changes.
class Clock {
 public:
  // Starts at 00:00:00 of the given day of the proleptic Gregorian calendar.
  Clock(int year, unsigned month, unsigned day) : days_(DaysFromCivil(year, month, day)) {
    FormatDate();
  }

  void Advance(std::uint32_t seconds) noexcept {
    second_ += seconds;
    if (second_ >= 86400) {
      days_ += static_cast<std::int64_t>(second_ / 86400);
      second_ %= 86400;
      FormatDate();
    }
  }

  // The 20 characters "dd Mon yyyy hh:mm:ss".
  void Write(char* out) const noexcept {
    std::memcpy(out, date_.data(), 12);
    const std::uint32_t h = second_ / 3600;
    const std::uint32_t m = second_ / 60 % 60;
    const std::uint32_t s = second_ % 60;
    out[12] = Digit(h / 10);
    out[13] = Digit(h % 10);
    out[14] = ':';
    out[15] = Digit(m / 10);
    out[16] = Digit(m % 10);
    out[17] = ':';
    out[18] = Digit(s / 10);
    out[19] = Digit(s % 10);
  }

  int Year() const noexcept { return year_; }

 private:
  static char Digit(std::uint32_t d) noexcept { return static_cast<char>('0' + d); }

  // Days since 1970-01-01 (the well-known era algorithm).
  static std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) noexcept {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
  }

  void FormatDate() noexcept {
    const std::int64_t z = days_ + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year_ = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
    static constexpr std::array<std::string_view, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto y = static_cast<unsigned>(year_);
    date_[0] = Digit(d / 10);
    date_[1] = Digit(d % 10);
    date_[2] = ' ';
    std::memcpy(&date_[3], kMonths[m - 1].data(), 3);
    date_[6] = ' ';
    date_[7] = Digit(y / 1000 % 10);
    date_[8] = Digit(y / 100 % 10);
    date_[9] = Digit(y / 10 % 10);
    date_[10] = Digit(y % 10);
    date_[11] = ' ';
  }

  std::int64_t days_;
  std::uint32_t second_ = 0;
  int year_ = 0;
  std::array<char, 12> date_{};
};

// ---------------------------------------------------------------- output

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "loggen: %s\n", what.c_str());
  std::exit(1);
}

// One log file written through a large buffer, counting its lines and bytes.
class LogWriter {
 public:
  LogWriter() { buffer_.resize(kBufferSize); }
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;
  ~LogWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }

  void Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Fail(path + ": " + std::strerror(errno));
    path_ = path;
  }

  void Close() {
    if (file_ == nullptr) return;
    Flush();
    if (std::fclose(file_) != 0) {
      file_ = nullptr;
      Fail(path_ + ": " + std::strerror(errno));
    }
    file_ = nullptr;
  }

  // Starts a line: the mark, a blank, the timestamp and the blank before the
  // event text, which then goes in with Text, Number and the like.
  void Begin(char mark, const Clock& clock) {
    Reserve(kMaxLine);
    char* p = buffer_.data() + used_;
    p[0] = mark;
    p[1] = ' ';
    clock.Write(p + 2);
    p[22] = ' ';
    used_ += 23;
  }

  void Text(std::string_view text) {
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Char(char c) { buffer_[used_++] = c; }

  void Number(std::uint64_t value) {
    char* p = buffer_.data() + used_;
    used_ = static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - buffer_.data());
  }

  // A number with commas between groups of three digits: 1,234,567.
  void Grouped(std::uint64_t value) {
    char digits[24];
    const auto n = static_cast<std::size_t>(std::to_chars(digits, digits + 24, value).ptr - digits);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0 && (n - i) % 3 == 0) Char(',');
      Char(digits[i]);
    }
  }

  // Zero-padded to width digits.
  void Padded(std::uint64_t value, std::size_t width) {
    char* p = buffer_.data() + used_;
    for (std::size_t i = width; i > 0; --i) {
      p[i - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    used_ += width;
  }

  void Hex(std::uint32_t value, std::size_t width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char* p = buffer_.data() + used_;
    for (std::size_t i = width; i > 0; --i) {
      p[i - 1] = kDigits[value & 15U];
      value >>= 4;
    }
    used_ += width;
  }

  void End() {
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    ++lines_;
  }

  // A whole line of fixed text, in one part or more.
  template <class... Parts>
  void Line(char mark, const Clock& clock, const Parts&... parts) {
    Begin(mark, clock);
    (Text(parts), ...);
    End();
  }

  std::uint64_t Lines() const noexcept { return lines_; }
  std::uint64_t Bytes() const noexcept { return bytes_ + used_; }

 private:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 22;
  // No line the generator writes comes near this.
  static constexpr std::size_t kMaxLine = 512;

  void Reserve(std::size_t n) {
    if (used_ + n > buffer_.size()) Flush();
  }

  void Flush() {
    if (used_ == 0) return;
    if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
      Fail(path_ + ": " + std::strerror(errno));
    }
    bytes_ += used_;
    used_ = 0;
  }

  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t bytes_ = 0;
};

// ---------------------------------------------------------------- content

constexpr std::array<std::string_view, 16> kSystems = {
    "Kelvo Test Point",  "The Quiet Harbour BBS", "Northern Lights Hub", "Old Mill Station",
    "Polar Night BBS",   "Blue Lagoon Point",     "Station Kilo",        "Riverside Node",
    "Night Owl BBS",     "Granite Hill Hub",      "Little Fish Point",   "Far East Gateway",
    "Seven Bridges BBS", "Lighthouse Node",       "Copper Wire Point",   "Midnight Express BBS"};

constexpr std::array<std::string_view, 16> kSysops = {
    "Ivan Petrov",      "Anna Smirnova",   "Pavel Orlov",    "Olga Ivanova",
    "Sergey Kuznetsov", "Maria Popova",    "Dmitry Sokolov", "Elena Volkova",
    "Andrey Morozov",   "Irina Lebedeva",  "Yuri Novikov",   "Tatiana Kozlova",
    "Mikhail Egorov",   "Natalia Pavlova", "Oleg Semenov",   "Svetlana Fedorova"};

constexpr std::array<std::string_view, 12> kLocations = {
    "Moscow, Russia",      "Saint Petersburg, Russia",
    "Kiev, Ukraine",       "Minsk, Belarus",
    "Novosibirsk, Russia", "Riga, Latvia",
    "Tallinn, Estonia",    "Kazan, Russia",
    "Samara, Russia",      "Vilnius, Lithuania",
    "Omsk, Russia",        "Perm, Russia"};

constexpr std::array<std::string_view, 4> kIpMailers = {
    "binkd/1.0.4/Linux binkp/1.1", "binkd/0.9.9/Win32 binkp/1.1", "Argus/3.210/Win32 binkp/1.0",
    "BinkleyTerm-XE/2.60/OS2 binkp/1.0"};
constexpr std::array<std::string_view, 3> kModemMailers = {
    "T-Mail/2612 EMSI/ZedZap", "FrontDoor/2.26 EMSI/Hydra", "McMail/1.0 EMSI/ZedZip"};

constexpr std::array<std::string_view, 7> kDays = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

constexpr std::array<std::string_view, 6> kModemConnects = {
    "33600/ARQ/V34/LAPM/V42BIS", "28800/ARQ/V34/LAPM/V42BIS",  "31200/ARQ/V34/LAPM/V42BIS",
    "26400/ARQ/V34/LAPM/V42BIS", "19200/ARQ/V32B/LAPM/V42BIS", "14400/ARQ/V32B/LAPM/V42BIS"};

constexpr std::array<std::string_view, 4> kAbortCauses = {
    "Carrier lost", "Remote closed the connection", "Timeout waiting for data",
    "Connection reset by the remote"};

constexpr std::array<std::string_view, 3> kEarlyLeaves = {
    "Remote closed the connection before the handshake", "Handshake timeout, no reply",
    "Remote is not a mailer, hanging up"};

constexpr std::array<std::string_view, 3> kDialFailures = {"BUSY", "NO CARRIER", "NO ANSWER"};
constexpr std::array<std::string_view, 3> kIpFailures = {
    "Remote refused the link", "Unable to resolve the host name", "No reply from the host"};

constexpr std::array<std::string_view, 4> kSendDirs = {
    "C:\\FIDO\\OUTBOUND\\", "C:\\FIDO\\OUTBOUND\\", "C:\\FIDO\\OUTBOUND.001\\", "D:\\FILEBOX\\"};

// A node of the remote population.
struct Node {
  std::uint16_t zone;
  std::uint16_t net;
  std::uint16_t node;
  std::uint16_t point;
  bool modem;
  bool akaLine;  // a second address on the address line
  bool protectedLink;
  std::uint8_t system;
  std::uint8_t sysop;
  std::uint8_t location;
  std::uint8_t mailer;
  std::uint32_t phone;
};

std::vector<Node> MakeNodes(Rng& rng, std::size_t count) {
  std::vector<Node> nodes(count);
  for (Node& n : nodes) {
    const std::uint32_t z = rng.Below(100);
    n.zone = static_cast<std::uint16_t>(z < 88 ? 2 : z < 94 ? 1 : z < 97 ? 3 : z < 99 ? 5 : 4);
    n.net = static_cast<std::uint16_t>(n.zone == 2 ? rng.Range(5000, 5099) : rng.Range(100, 999));
    n.node = static_cast<std::uint16_t>(rng.Range(1, 9999));
    n.point = static_cast<std::uint16_t>(rng.Chance(400) ? rng.Range(1, 99) : 0);
    n.modem = rng.Chance(200);
    n.akaLine = rng.Chance(350);
    n.protectedLink = rng.Chance(700);
    n.system = static_cast<std::uint8_t>(rng.Below(kSystems.size()));
    n.sysop = static_cast<std::uint8_t>(rng.Below(kSysops.size()));
    n.location = static_cast<std::uint8_t>(rng.Below(kLocations.size()));
    n.mailer = static_cast<std::uint8_t>(rng.Below(12));
    n.phone = rng.Below(10000000);
  }
  return nodes;
}

// A file name being made, kept apart from the line so that the
// confirmation line can repeat it.
class NameBuffer {
 public:
  std::string_view View() const noexcept { return {chars_.data(), length_}; }

  void Text(std::string_view text) noexcept {
    std::memcpy(chars_.data() + length_, text.data(), text.size());
    length_ += text.size();
  }
  void Char(char c) noexcept { chars_[length_++] = c; }
  void Number(std::uint32_t value) noexcept {
    char* p = chars_.data() + length_;
    length_ = static_cast<std::size_t>(std::to_chars(p, p + 12, value).ptr - chars_.data());
  }
  void Padded(std::uint32_t value, std::size_t width) noexcept {
    for (std::size_t i = width; i > 0; --i) {
      chars_[length_ + i - 1] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    length_ += width;
  }
  void Hex(std::uint32_t value, std::size_t width) noexcept {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = width; i > 0; --i) {
      chars_[length_ + i - 1] = kDigits[value & 15U];
      value >>= 4;
    }
    length_ += width;
  }

 private:
  std::array<char, 48> chars_{};
  std::size_t length_ = 0;
};

// Writes the sessions of the stream and what stands between them.
class SessionWriter {
 public:
  // With swapConfirmations, a transfer is confirmed where the stream leaves
  // it unconfirmed and the other way round; the lines, times and the random
  // numbers drawn stay as they are.
  SessionWriter(std::uint64_t seed, LogWriter& out, bool swapConfirmations = false)
      : rng_(seed), out_(out), clock_(1996, 1, 1), swapConfirmations_(swapConfirmations) {
    Rng population(seed ^ 0x6E6F646573ULL);
    nodes_ = MakeNodes(population, 4096);
  }

  Clock& Time() noexcept { return clock_; }
  std::uint64_t Kept() const noexcept { return kept_; }

  // The first line of every log.
  void Header() { out_.Line(' ', clock_, "Mailer started, listening on port 24554"); }

  // One session with the idle lines before it.
  void Session() {
    Idle();
    const Node& node = nodes_[rng_.Below(static_cast<std::uint32_t>(nodes_.size()))];
    const bool incoming = rng_.Chance(550);
    const bool modem = node.modem;
    const std::uint32_t fate = rng_.Below(1000);
    // 2% password failures and 3% early leaves are dropped, 8% abort.
    const bool passwordFailure = fate < 20;
    const bool earlyLeave = fate >= 20 && fate < 50;
    const bool aborts = fate >= 50 && fate < 130;
    const bool withErrors = fate >= 130 && fate < 145;

    Opening(node, incoming, modem);

    if (earlyLeave) {
      Step(modem ? 30 : 5);
      out_.Line(' ', clock_, rng_.Pick(kEarlyLeaves));
      Step(1);
      out_.Line('=', clock_, Event(texts::kAborted));
      return;
    }

    Step(modem ? 8 : 1);
    out_.Begin(' ', clock_);
    out_.Text(Event(texts::kHandshake));
    out_.Number(modem ? rng_.Range(3, 9) : rng_.Range(0, 2));
    out_.Text(" sec");
    out_.End();
    AddressLines(node);

    if (passwordFailure) {
      out_.Line('!', clock_, texts::kPasswordFailure.text, " Remote presented a wrong password");
      Step(1);
      out_.Line('=', clock_, Event(texts::kAborted));
      return;
    }
    ++kept_;
    if (node.protectedLink) out_.Line(' ', clock_, texts::kPasswordProtected.text);

    inFiles_ = outFiles_ = 0;
    inBytes_ = outBytes_ = 0;
    std::uint32_t sends = FileCount();
    std::uint32_t receives = FileCount();
    // An aborted session breaks off at a random transfer, or before any.
    std::uint32_t breakAt = aborts ? rng_.Below(sends + receives + 1) : ~0U;
    std::uint32_t done = 0;
    // Outgoing sessions send first, incoming ones receive first; the mailer
    // interleaves the two, so alternate with a bias.
    bool sendTurn = !incoming;
    while (sends + receives > 0 && done != breakAt) {
      const bool doSend = receives == 0 || (sends > 0 && (sendTurn || rng_.Chance(300)));
      if (doSend) {
        Send(modem, done + 1 == breakAt);
        --sends;
      } else {
        Receive(modem, done + 1 == breakAt);
        --receives;
      }
      sendTurn = !sendTurn;
      ++done;
    }

    if (aborts) {
      Step(rng_.Range(1, 20));
      out_.Line(' ', clock_, rng_.Pick(kAbortCauses));
      out_.Line('=', clock_, Event(texts::kAborted));
      return;
    }

    Step(1);
    if (modem ? rng_.Chance(950) : rng_.Chance(700)) {
      out_.Line(' ', clock_, modem ? (rng_.Chance(500) ? "Zmodem" : "Hydra") : "Binkp",
                texts::kEndOfBatch.text);
    }
    if (modem ? rng_.Chance(400) : rng_.Chance(950)) {
      Step(rng_.Below(2));
      out_.Line(' ', clock_, modem ? "Hydra" : "Binkp", texts::kProtocolComplete.text);
    }
    Step(rng_.Range(0, 2));
    out_.Begin(' ', clock_);
    out_.Text("Traffic: in ");
    out_.Number(inFiles_);
    out_.Text(" file(s), ");
    out_.Grouped(inBytes_);
    out_.Text(" bytes; out ");
    out_.Number(outFiles_);
    out_.Text(" file(s), ");
    out_.Grouped(outBytes_);
    out_.Text(" bytes");
    out_.End();
    if (withErrors) {
      out_.Line('=', clock_, Event(texts::kCompleted), "with errors");
    } else {
      out_.Line('=', clock_, texts::kCompletedSuccess.text);
    }
  }

 private:
  void Step(std::uint32_t seconds) { clock_.Advance(seconds); }

  // 0 to 6 files, mostly few.
  std::uint32_t FileCount() {
    const std::uint32_t r = rng_.Below(100);
    return r < 32 ? 0 : r < 62 ? 1 : r < 80 ? 2 : r < 90 ? 3 : r < 95 ? 4 : r < 98 ? 5 : 6;
  }

  void Address(const Node& n, bool explicitPoint) {
    out_.Number(n.zone);
    out_.Char(':');
    out_.Number(n.net);
    out_.Char('/');
    out_.Number(n.node);
    if (n.point != 0 || explicitPoint) {
      out_.Char('.');
      out_.Number(n.point);
    }
  }

  void HostName(const Node& n) {
    out_.Char('f');
    out_.Number(n.node);
    out_.Text(".n");
    out_.Number(n.net);
    out_.Text(".z");
    out_.Number(n.zone);
    out_.Text(".binkp.net:24554");
  }

  void Phone(const Node& n) {
    out_.Text("+7-");
    out_.Padded(n.phone / 10000 % 1000, 3);
    out_.Char('-');
    out_.Padded(n.phone % 10000 / 100 * 37 % 1000, 3);
    out_.Char('-');
    out_.Padded(n.phone % 10000, 4);
  }

  void Opening(const Node& node, bool incoming, bool modem) {
    if (incoming) {
      if (modem) {
        out_.Line(' ', clock_, "RING");
        Step(rng_.Range(1, 6));
      }
      out_.Line('+', clock_, Event(texts::kAnswering));
      if (modem) {
        Step(rng_.Range(15, 35));
        out_.Begin('+', clock_);
        out_.Text(Event(texts::kConnect));
        out_.Char(' ');
        out_.Text(rng_.Pick(kModemConnects));
        out_.End();
      } else {
        out_.Begin('+', clock_);
        out_.Text(Event(texts::kFrom));
        out_.Number(rng_.Range(1, 223));
        out_.Char('.');
        out_.Number(rng_.Below(256));
        out_.Char('.');
        out_.Number(rng_.Below(256));
        out_.Char('.');
        out_.Number(rng_.Range(1, 254));
        out_.Text(" (binkp, ");
        HostName(node);
        out_.Char(')');
        out_.End();
      }
      return;
    }
    out_.Begin('+', clock_);
    out_.Text(Event(texts::kDialling));
    Address(node, false);
    out_.Text(modem ? " (" : " (ip: ");
    if (modem) {
      Phone(node);
    } else {
      HostName(node);
    }
    out_.Char(')');
    out_.End();
    Step(modem ? rng_.Range(20, 45) : rng_.Range(0, 1));
    out_.Begin('+', clock_);
    if (modem) {
      // Some modems spell it in another letter case, which the rule allows.
      out_.Text(rng_.Chance(500) ? Event(texts::kConnect) : "Connect");
      out_.Char(' ');
      out_.Text(rng_.Pick(kModemConnects));
    } else {
      out_.Text(Event(texts::kConnect));
      out_.Text(" TCP/IP");
    }
    out_.End();
  }

  void AddressLines(const Node& node) {
    out_.Begin(' ', clock_);
    out_.Text(texts::kAddress.text);
    Address(node, node.point == 0 && rng_.Chance(150));
    out_.Text("@fidonet");
    if (node.akaLine) {
      out_.Char(' ');
      out_.Number(node.zone);
      out_.Char(':');
      out_.Number(node.net);
      out_.Char('/');
      out_.Number((node.node + 100U) % 10000U);
      out_.Text("@fidonet");
    }
    out_.End();
    out_.Begin(' ', clock_);
    out_.Text("   System  : ");
    out_.Text(kSystems[node.system]);
    out_.End();
    out_.Begin(' ', clock_);
    out_.Text("   Sysop   : ");
    out_.Text(kSysops[node.sysop]);
    out_.End();
    if (rng_.Chance(150)) {
      out_.Begin(' ', clock_);
      out_.Text("   Location: ");
      out_.Text(kLocations[node.location]);
      out_.End();
    }
    if (rng_.Chance(400)) {
      out_.Begin(' ', clock_);
      out_.Text("   Mailer  : ");
      out_.Text(node.modem ? kModemMailers[node.mailer % kModemMailers.size()]
                           : kIpMailers[node.mailer % kIpMailers.size()]);
      out_.End();
    }
  }

  // Sizes: mail packets small, bundles middling, files large now and then.
  std::uint32_t PacketSize() { return rng_.Range(200, 40000); }
  std::uint32_t BundleSize() { return rng_.Range(1000, 300000); }
  std::uint32_t FileSize() {
    return rng_.Chance(100) ? rng_.Range(500000, 4000000) : rng_.Range(2000, 400000);
  }

  std::uint32_t Cps(bool modem) {
    return modem ? rng_.Range(1500, 3500) : rng_.Range(8000, 250000);
  }

  void Send(bool modem, bool breaksOff) {
    Step(rng_.Below(2));
    const bool request = rng_.Chance(20);
    const bool secondName = rng_.Chance(100);
    // The name is made apart first, so that the confirmation can repeat it.
    NameBuffer name;
    const std::uint32_t size = MakeName(name, request);
    out_.Begin(' ', clock_);
    out_.Text(texts::kSending.text);
    out_.Text(rng_.Pick(kSendDirs));
    if (secondName) {
      out_.Hex(static_cast<std::uint32_t>(rng_.Next() >> 40), 4);
      // The second name: " -> '" and the name after the first one.
      out_.Text(".PKT' ");
      out_.Text(texts::kSecondName.text);
      out_.Text(" '");
    }
    out_.Text(name.View());
    out_.Text("' (");
    out_.Grouped(size);
    out_.Text("b)");
    out_.End();
    const std::uint32_t cps = Cps(modem);
    if (breaksOff) {
      Step(size / cps / 2);
      return;
    }
    Step(size / cps);
    if (rng_.Chance(930) != swapConfirmations_) {
      const std::uint32_t moved = size;
      ++outFiles_;
      outBytes_ += moved;
      out_.Begin(' ', clock_);
      out_.Text(Event(texts::kSent));
      out_.Text(name.View());
      out_.Text(", ");
      out_.Number(moved);
      out_.Text(" bytes, ");
      out_.Number(cps);
      out_.Text(" cps, ");
      out_.Number(moved / cps);
      out_.Text(" sec");
      out_.End();
    } else {
      out_.Begin(' ', clock_);
      out_.Text("Remote skipped ");
      out_.Text(name.View());
      out_.Text(", will send later");
      out_.End();
    }
  }

  void Receive(bool modem, bool breaksOff) {
    Step(rng_.Below(2));
    const bool request = rng_.Chance(30);
    NameBuffer name;
    const std::uint32_t size = MakeName(name, request);
    out_.Begin(' ', clock_);
    out_.Text(texts::kReceiving.text);
    if (request) out_.Text("C:\\FIDO\\INBOUND\\");
    out_.Text(name.View());
    out_.Text("' (");
    out_.Grouped(size);
    out_.Text("b)");
    out_.End();
    std::uint32_t offset = 0;
    if (!request && rng_.Chance(40)) {
      offset = rng_.Below(size / 1000 + 1) * 1000;
      out_.Begin(' ', clock_);
      out_.Text(texts::kResumed.text);
      out_.Grouped(offset);
      out_.End();
    } else if (!request && rng_.Chance(15)) {
      out_.Begin(' ', clock_);
      out_.Text(Event(texts::kPartOf));
      out_.Text(name.View());
      out_.Text("' (");
      out_.Grouped(size * 4ULL);
      out_.Text("b)");
      out_.End();
    }
    const std::uint32_t cps = Cps(modem);
    if (breaksOff) {
      Step((size - offset) / cps / 2);
      return;
    }
    Step((size - offset) / cps);
    if (rng_.Chance(950) != swapConfirmations_) {
      const std::uint32_t moved = size - offset;
      ++inFiles_;
      inBytes_ += moved;
      out_.Begin(' ', clock_);
      out_.Text(Event(texts::kReceived));
      out_.Text(name.View());
      out_.Text(", ");
      out_.Number(moved);
      out_.Text(" bytes, ");
      out_.Number(cps);
      out_.Text(" cps, ");
      out_.Number(moved / cps);
      out_.Text(" sec");
      out_.End();
    } else {
      out_.Begin(' ', clock_);
      out_.Text("Remote stopped sending ");
      out_.Text(name.View());
      out_.End();
    }
  }

  // What stands between two sessions: nothing, idle lines, outbound scans,
  // calls that did not connect.
  void Idle() {
    Step(rng_.Range(5, 90));
    const std::uint32_t r = rng_.Below(100);
    if (r < 70) return;
    if (r < 65) {
      out_.Line(' ', clock_, "Rescanning outbound");
      Step(rng_.Below(2));
      out_.Begin(' ', clock_);
      out_.Text("Outbound: ");
      out_.Number(rng_.Range(1, 40));
      out_.Text(" node(s), ");
      out_.Grouped(rng_.Range(1000, 5000000));
      out_.Text(" bytes");
      out_.End();
    } else if (r < 78) {
      out_.Line(' ', clock_, "Waiting for calls");
    } else if (r < 88) {
      const Node& n = nodes_[rng_.Below(static_cast<std::uint32_t>(nodes_.size()))];
      out_.Begin('+', clock_);
      out_.Text(Event(texts::kDialling));
      Address(n, false);
      out_.Text(n.modem ? " (" : " (ip: ");
      if (n.modem) {
        Phone(n);
      } else {
        HostName(n);
      }
      out_.Char(')');
      out_.End();
      Step(n.modem ? rng_.Range(10, 60) : rng_.Range(1, 20));
      out_.Line('-', clock_, n.modem ? rng_.Pick(kDialFailures) : rng_.Pick(kIpFailures));
    } else if (r < 95) {
      out_.Begin(' ', clock_);
      out_.Text("Tosser: ");
      out_.Number(rng_.Range(1, 30));
      out_.Text(" packet(s), ");
      out_.Number(rng_.Range(1, 900));
      out_.Text(" message(s)");
      out_.End();
    } else {
      out_.Line(' ', clock_, "Nodelist index is up to date");
    }
    Step(rng_.Range(1, 60));
  }

  // A file name: 8 hex digits and an extension (a mail packet, a bundle, a
  // file echo's ticket, a request), or a file echo's own name. Returns the
  // file's size.
  std::uint32_t MakeName(NameBuffer& w, bool request) {
    const std::uint32_t hex = static_cast<std::uint32_t>(rng_.Next() >> 32);
    if (request) {
      w.Hex(hex, 8);
      w.Text(kRequestEnd);
      return rng_.Range(20, 200);
    }
    const std::uint32_t kind = rng_.Below(100);
    if (kind < 40) {
      w.Hex(hex, 8);
      w.Text(".PKT");
      return PacketSize();
    }
    if (kind < 80) {
      w.Hex(hex, 8);
      w.Char('.');
      w.Text(rng_.Pick(kDays));
      w.Number(rng_.Below(10));
      return BundleSize();
    }
    if (kind < 88) {
      w.Hex(hex, 8);
      w.Text(".TIC");
      return rng_.Range(300, 1500);
    }
    if (kind < 94) {
      w.Text("NODEDIFF.A");
      w.Padded(rng_.Range(1, 365), 3);
      return rng_.Range(5000, 90000);
    }
    w.Text("FILE");
    w.Hex(hex & 0xFFFFU, 4);
    w.Text(".ZIP");
    return FileSize();
  }

  Rng rng_;
  LogWriter& out_;
  Clock clock_;
  std::vector<Node> nodes_;
  bool swapConfirmations_;
  std::uint64_t kept_ = 0;
  // What the session being written moved, for its traffic line.
  std::uint32_t inFiles_ = 0;
  std::uint32_t outFiles_ = 0;
  std::uint64_t inBytes_ = 0;
  std::uint64_t outBytes_ = 0;
};

// ---------------------------------------------------------------- pathological

// One session that never closes: the opening, handshake and address lines,
// then transfer lines (one line in ten) among the mailer's chatter until the
// log holds `lines` lines. unconfirmedPercent of the transfers get no
// confirmation; the others are confirmed one to three lines later. Every
// file has a name of its own, so that no confirmation confirms another file.
void WritePathological(LogWriter& out, std::uint64_t seed, std::uint64_t lines,
                       std::uint32_t unconfirmedPercent) {
  Rng rng(seed);
  Clock clock(2003, 11, 9);
  clock.Advance(15 * 3600 + 20 * 60);
  out.Line(' ', clock, "Mailer started, listening on port 24554");
  clock.Advance(121);
  out.Line('+', clock, Event(texts::kAnswering));
  out.Line('+', clock, Event(texts::kFrom), "192.168.1.20 (binkp)");
  clock.Advance(1);
  out.Line(' ', clock, Event(texts::kHandshake), "1 sec");
  out.Line(' ', clock, texts::kAddress.text, "2:5020/1234.5@fidonet");
  out.Line(' ', clock, "   System  : Endless Night BBS");
  out.Line(' ', clock, "   Sysop   : Ivan Petrov");
  out.Line(' ', clock, texts::kPasswordProtected.text);

  static constexpr std::array<std::string_view, 6> kChatter = {
      "Binkp: remote asks to wait",
      "Binkp: queue holds more files",
      "Binkp: waiting for the remote's reply",
      "Traffic: link is slow, keeping on",
      "Binkp: remote is busy, retrying",
      "Binkp: keep-alive from the remote"};

  std::uint32_t transfer = 0;
  std::uint64_t confirmAt = 0;  // the line that confirms the open transfer, 0 for none
  bool confirmSend = false;
  NameBuffer name;
  while (out.Lines() < lines) {
    const std::uint64_t index = out.Lines();
    clock.Advance(rng.Below(3));
    if (index % 10 == 0) {
      // Distinct 8-digit names: an odd multiplier permutes the 32-bit numbers.
      const std::uint32_t hex = transfer++ * 0x9E3779B1U;
      name = NameBuffer();
      name.Hex(hex, 8);
      const bool send = rng.Chance(500);
      name.Text(send ? ".PKT" : ".SU0");
      const std::uint32_t size = rng.Range(200, 400000);
      out.Begin(' ', clock);
      if (send) {
        out.Text(texts::kSending.text);
        out.Text("C:\\FIDO\\OUTBOUND\\");
      } else {
        out.Text(texts::kReceiving.text);
      }
      out.Text(name.View());
      out.Text("' (");
      out.Grouped(size);
      out.Text("b)");
      out.End();
      confirmSend = send;
      confirmAt = rng.Below(100) < unconfirmedPercent ? 0 : index + rng.Range(1, 3);
      continue;
    }
    out.Begin(' ', clock);
    if (index == confirmAt) {
      out.Text(confirmSend ? Event(texts::kSent) : Event(texts::kReceived));
      out.Text(name.View());
      out.Text(", ");
      out.Number(rng.Range(8000, 250000));
      out.Text(" cps");
    } else {
      out.Text(rng.Pick(kChatter));
    }
    out.End();
  }
}

// ---------------------------------------------------------------- sort adversary

void WriteSortAdversary(LogWriter& out, std::uint64_t sessions) {
  const std::uint64_t half = sessions / 2;
  for (std::uint64_t k = 0; k < sessions; ++k) {
    Clock clock(2003, 11, 9);
    clock.Advance(static_cast<std::uint32_t>(k < half ? 2 * k : 2 * (sessions - k) - 1));
    out.Line('+', clock, Event(texts::kAnswering));
    out.Line('+', clock, Event(texts::kFrom), "192.168.1.20 (binkp)");
    out.Line(' ', clock, Event(texts::kHandshake), "1 sec");
    out.Line(' ', clock, texts::kAddress.text, "2:5020/1234@fidonet");
    out.Line('=', clock, texts::kCompletedSuccess.text);
  }
}

// ---------------------------------------------------------------- command line

constexpr const char* kUsage =
    "usage: loggen --sessions N [--seed S] [--logs K] [--prefix NAME] [--ties M] --out DIR\n"
    "       loggen --pathological [--lines N] [--unconfirmed PCT] [--seed S] --out DIR\n"
    "       loggen --sort-adversary --sessions N --out DIR\n";

// A usage error: the message and the usage on standard error, exit code 2.
[[noreturn]] void Usage(const char* message) {
  if (message != nullptr) std::fprintf(stderr, "loggen: %s\n", message);
  std::fputs(kUsage, stderr);
  std::exit(2);
}

std::uint64_t ParseNumber(const char* option, const char* text) {
  std::uint64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, value);
  if (ec != std::errc() || ptr != end || ptr == text) {
    std::fprintf(stderr, "loggen: %s wants a number, not '%s'\n", option, text);
    std::exit(2);
  }
  return value;
}

std::string LogName(const std::string& prefix, std::uint64_t number, std::uint64_t count) {
  std::size_t width = 4;
  for (std::uint64_t c = count; c >= 10000; c /= 10) ++width;
  std::string digits = std::to_string(number);
  return prefix + "_" + std::string(width > digits.size() ? width - digits.size() : 0, '0') +
         digits + ".log";
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t sessions = 0;
  bool haveSessions = false;
  std::uint64_t seed = 1;
  std::uint64_t logs = 1;
  std::uint64_t lines = 200000;
  std::uint64_t unconfirmed = 50;
  std::uint64_t ties = 0;
  bool pathological = false;
  bool sortAdversary = false;
  std::string prefix = "ip";
  std::string outDir;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage((std::string(arg) + " wants a value").c_str());
      return argv[++i];
    };
    if (arg == "--sessions") {
      sessions = ParseNumber("--sessions", value());
      haveSessions = true;
    } else if (arg == "--seed") {
      seed = ParseNumber("--seed", value());
    } else if (arg == "--logs") {
      logs = ParseNumber("--logs", value());
    } else if (arg == "--lines") {
      lines = ParseNumber("--lines", value());
    } else if (arg == "--unconfirmed") {
      unconfirmed = ParseNumber("--unconfirmed", value());
    } else if (arg == "--ties") {
      ties = ParseNumber("--ties", value());
    } else if (arg == "--pathological") {
      pathological = true;
    } else if (arg == "--sort-adversary") {
      sortAdversary = true;
    } else if (arg == "--prefix") {
      prefix = value();
    } else if (arg == "--out") {
      outDir = value();
    } else if (arg == "--help" || arg == "-h") {
      // Asked for, the usage is no error.
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else {
      Usage(("unknown argument '" + std::string(arg) + "'").c_str());
    }
  }
  if (outDir.empty()) Usage("--out is required");
  if (!pathological && !haveSessions) Usage("--sessions is required");
  if (pathological && sortAdversary) Usage("--pathological or --sort-adversary, not both");
  // Its start times are seconds after a day of 2003: they must stay before 2038.
  if (sortAdversary && sessions > 500000000)
    Usage("--sort-adversary takes up to 500000000 sessions");
  if (logs == 0) Usage("--logs must be at least 1");
  if (ties > 0 && (pathological || sortAdversary)) Usage("--ties goes with --sessions alone");
  if (ties > sessions) Usage("--ties takes up to the --sessions given");
  if (unconfirmed > 100) Usage("--unconfirmed is a percentage, 0 to 100");
  if (prefix.empty() || prefix.find_first_of("/\\") != std::string::npos) {
    Usage("--prefix must be a plain name");
  }

  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  if (ec) Fail(outDir + ": " + ec.message());
  const std::filesystem::path dir(outDir);

  LogWriter out;
  std::uint64_t kept = 0;
  if (pathological) {
    out.Open((dir / "pathological.log").string());
    WritePathological(out, seed, lines, static_cast<std::uint32_t>(unconfirmed));
    out.Close();
    logs = 1;
    sessions = 1;
    kept = 1;
  } else if (sortAdversary) {
    out.Open((dir / "sort_adversary.log").string());
    WriteSortAdversary(out, sessions);
    out.Close();
    logs = 1;
    kept = sessions;
  } else {
    SessionWriter writer(seed, out);
    std::uint64_t written = 0;
    for (std::uint64_t f = 0; f < logs; ++f) {
      out.Open((dir / LogName(prefix, f + 1, logs)).string());
      writer.Header();
      const std::uint64_t upTo = (f + 1) * sessions / logs;
      for (; written < upTo; ++written) writer.Session();
      out.Close();
    }
    kept = writer.Kept();
    if (ties > 0) {
      SessionWriter again(seed, out, true);
      out.Open((dir / (prefix + "_ties.log")).string());
      again.Header();
      for (std::uint64_t k = 0; k < ties; ++k) again.Session();
      out.Close();
      kept += again.Kept();
      logs += 1;
      sessions += ties;
    }
    if (writer.Time().Year() >= 2038) {
      std::fprintf(stderr, "loggen: warning: the log runs past 2037, times saturate\n");
    }
  }
  std::printf("logs=%llu sessions=%llu kept=%llu lines=%llu bytes=%llu\n",
              static_cast<unsigned long long>(logs), static_cast<unsigned long long>(sessions),
              static_cast<unsigned long long>(kept), static_cast<unsigned long long>(out.Lines()),
              static_cast<unsigned long long>(out.Bytes()));
  return 0;
}
