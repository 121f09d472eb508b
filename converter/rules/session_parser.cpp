#include "converter/rules/session_parser.h"

#include <string_view>

#include "converter/rules/log_time.h"
#include "converter/rules/node_address.h"
#include "converter/rules/text_tests.h"
#include "converter/rules/transfers.h"
#include "converter/texts/session_texts.h"

namespace converter {
namespace {

// The Unix time of the line's timestamp.
std::int32_t TimeOf(std::string_view line, const TParseOptions& options) {
  return LogTimeToUnix(Field(line, texts::kTimeColumn, texts::kTimeSize), options.UseUtc,
                       options.UtcBias);
}

std::string_view AddressText(std::string_view line) {
  std::string_view text = Field(line, texts::kAddressColumn, texts::kAddressSize);
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text.substr(0, text.find(' '));
}

}  // namespace

bool EvaluateSession(const TSession& s, const TParseOptions& options, record::THistRec& rec,
                     TTransferAccount account) {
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
  if (!Holds<texts::kAborted>(last)) {
    ending = FindLastLine(s, lcProtocolComplete);
    if (ending == -1) ending = FindLastLine(s, lcEndOfBatch);
  }
  rec.Duration = TimeOf(ending != -1 ? s.Line(ending) : last, options) - rec.StartTime;

  const std::int32_t address = FindLine(s, lcAddress);
  if (address == -1) return false;
  if (any & lcPasswordProtected) rec.Flags |= record::hfPasswordProtected;
  ParseNodeAddress(AddressText(s.Line(address)), rec.Zone, rec.Net, rec.Node, rec.Point);
  account(s, rec);
  if (any & lcCompletedSuccess) rec.Flags |= record::hfCompleted;
  return true;
}

}  // namespace converter
