#include "converter/scan/log_sessions.h"

#include <vector>

#include "converter/rules/transfer_rules.h"
#include "converter/scan/confirmations.h"
#include "converter/scan/log_lines.h"
#include "converter/scan/transfer_text.h"
#include "converter/texts/session_texts.h"

namespace converter {
namespace {

// The scan's ways for the transfer rules.
struct TScanWays {
  using TWords = TTransferText;
  static std::int32_t FindConfirmation(const TSession& s, std::uint16_t confirmation,
                                       std::string_view name, std::int32_t from) noexcept {
    return converter::FindConfirmation(s, confirmation, name, from);
  }
  static constexpr bool kHasFindAll = true;
  static constexpr TConfirmationFinder kFindAll = FindConfirmations;
};

}  // namespace

void AccountTransfersFast(const TSession& session, record::THistRec& rec) {
  AccountTransfersBy<TScanWays>(session, rec);
}

TCallLines ParseSessions(TLogSource& source, const TParseOptions& options, TSessionSink& sink,
                         TPartEnd* end) {
  // What the remembered call line says, worked out when it is met.
  TCallLines calls;
  std::uint8_t& callFlags = calls.lastFlags;
  TLogLines log(source, end);
  std::vector<TLogLine> spill;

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
    rec.Flags |= OpeningFlags(current);
    rec.Flags |= callFlags;

    // In session: every line up to a closing line or the end of the file.
    const TSession session{log.Through(ClosesSession, spill), log.ReadableEnd()};
    if (!EvaluateSession(session, options, rec, AccountTransfersFast)) continue;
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
