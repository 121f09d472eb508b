#include "converter/rules/session_parser.h"

#include <string_view>
#include <vector>

#include "converter/rules/log_time.h"
#include "converter/rules/node_address.h"
#include "converter/rules/transfers.h"
#include "converter/scan/line_class.h"
#include "converter/scan/line_search.h"
#include "converter/scan/log_lines.h"
#include "converter/texts/session_texts.h"

namespace converter {
namespace {

constexpr std::string_view kAnswering = texts::kAnswering.text;
constexpr std::string_view kDialling = texts::kDialling.text;
constexpr std::string_view kConnect = texts::kConnect.text;
constexpr std::string_view kTo = texts::kTo.text;
constexpr std::string_view kFrom = texts::kFrom.text;
constexpr std::string_view kIncomingMark = texts::kIncomingMark.text;
constexpr std::string_view kOutgoingMark = texts::kOutgoingMark.text;
constexpr std::string_view kAborted = texts::kAborted.text;
constexpr std::string_view kCompleted = texts::kCompleted.text;

// Every rule tests its text right after the timestamp.
constexpr std::size_t kEventColumn = texts::kEventColumn;
// The tests below take the texts as these say.
static_assert(texts::kAnswering.column == kEventColumn && texts::kDialling.column == kEventColumn &&
              texts::kConnect.column == kEventColumn && texts::kTo.column == kEventColumn &&
              texts::kFrom.column == kEventColumn && texts::kAborted.column == kEventColumn &&
              texts::kCompleted.column == kEventColumn);
static_assert(texts::kIncomingMark.column == 0 && texts::kOutgoingMark.column == 0);
static_assert(texts::kConnect.upper && !texts::kAnswering.upper && !texts::kDialling.upper &&
              !texts::kTo.upper && !texts::kFrom.upper && !texts::kIncomingMark.upper &&
              !texts::kOutgoingMark.upper && !texts::kAborted.upper && !texts::kCompleted.upper);

// The direction flags a call line sets.
std::uint8_t CallFlags(std::string_view line) {
  std::uint8_t flags = 0;
  if (AtColumn(line, kAnswering, kEventColumn)) flags |= record::hfIncoming;
  if (AtColumn(line, kDialling, kEventColumn)) flags |= record::hfOutgoing;
  return flags;
}

bool IsOpeningLine(std::string_view line) {
  return AtColumnUpper(line, kConnect, kEventColumn) || AtColumn(line, kTo, kEventColumn) ||
         AtColumn(line, kFrom, kEventColumn);
}

// The Unix time of the timestamp in columns 3 to 22.
std::int32_t TimeOf(std::string_view line, const TParseOptions& options) {
  return LogTimeToUnix(line.size() > 2 ? line.substr(2, 20) : std::string_view(), options.UseUtc,
                       options.UtcBias);
}

std::string_view AddressText(std::string_view line) {
  std::string_view text = line.size() > 36 ? line.substr(36, 255) : std::string_view();
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text.substr(0, text.find(' '));
}

}  // namespace

bool IsClosingLine(std::string_view line) {
  return AtColumn(line, kAborted, kEventColumn) || AtColumn(line, kCompleted, kEventColumn);
}

bool EvaluateSession(const TSession& s, const TParseOptions& options, record::THistRec& rec) {
  // The texts any line holds, for the rules that ask only that.
  std::uint16_t any = 0;
  for (std::int32_t i = 0; i < s.Count(); ++i) any |= s.Classes(i);
  if (any & lcPasswordFailure) return false;
  const std::string_view last = s.Line(s.Count() - 1);

  const std::int32_t handshake = FindLine(s, lcHandshake);
  rec.StartTime = TimeOf(handshake != -1 ? s.Line(handshake) : last, options);

  // The session ends with its last protocol line, else its last end of
  // batch, else its last line; an aborted session with its last line. Times
  // are never negative, so the difference cannot overflow.
  std::int32_t ending = -1;
  if (!AtColumn(last, kAborted, kEventColumn)) {
    ending = FindLastLine(s, lcProtocolComplete);
    if (ending == -1) ending = FindLastLine(s, lcEndOfBatch);
  }
  rec.Duration = TimeOf(ending != -1 ? s.Line(ending) : last, options) - rec.StartTime;

  const std::int32_t address = FindLine(s, lcAddress);
  if (address == -1) return false;
  if (any & lcPasswordProtected) rec.Flags |= record::hfPasswordProtected;
  ParseNodeAddress(AddressText(s.Line(address)), rec.Zone, rec.Net, rec.Node, rec.Point);
  AccountTransfers(s, rec);
  if (any & lcCompletedSuccess) rec.Flags |= record::hfCompleted;
  return true;
}

TCallLines ParseSessions(TLogSource& source, const TParseOptions& options, TSessionSink& sink) {
  // What the remembered call line says, worked out when it is met.
  TCallLines calls;
  std::uint8_t& callFlags = calls.lastFlags;
  TLogLines log(source);
  std::vector<TLogLine> spill;
  const auto closes = [](const TLogLine& line) {
    return (line.classes & (lcSessionAborted | lcSessionCompleted)) != 0 &&
           IsClosingLine({line.text, line.size});
  };

  for (;;) {
    record::THistRec rec{};
    std::string_view current;
    std::uint16_t currentClasses = 0;

    // Waiting: remember the latest call line until a line opens a session.
    for (;;) {
      if (const std::uint8_t flags = CallFlags(current); flags != 0) callFlags = flags;
      current = log.Next(currentClasses);
      if (log.Eof()) return calls;
      if (IsOpeningLine(current)) break;
    }

    if (Contains(current, kIncomingMark)) rec.Flags |= record::hfIncoming;
    if (Contains(current, kOutgoingMark)) rec.Flags |= record::hfOutgoing;
    rec.Flags |= callFlags;

    // In session: every line up to a closing line or the end of the file.
    const TSession session{log.Through(closes, spill), log.ReadableEnd()};
    if (!EvaluateSession(session, options, rec)) continue;
    // A log cut by another process under this session leaves zeros where
    // its lines were: such a record is no session of the log.
    if (!log.StillHolds(session.Line(session.Count() - 1))) continue;
    if (callFlags == 0) ++calls.recordsBefore;
    sink.Take(rec);
  }
}

TCallLines ParseSessions(std::string_view log, const TParseOptions& options, TSessionSink& sink) {
  TTextSource source(log);
  return ParseSessions(source, options, sink);
}

}  // namespace converter
