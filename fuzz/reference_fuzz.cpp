// A whole log of arbitrary bytes through the session parser, held to the
// session rules as written (converter/session_reference.h).
//
// Property: the parser, given the log from memory in runs of a size the
// input chooses, keeps the same sessions, in the same order, with the same
// records as the rules as written; with or without the shift to UTC.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/rules/session_reference.h"
#include "converter/scan/log_sessions.h"
#include "converter/scan/log_source.h"
#include "fuzz/fuzz_check.h"

namespace {

struct TRecordList final : converter::TSessionSink {
  std::vector<record::THistRec> records;
  void Take(const record::THistRec& rec) override { records.push_back(rec); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  const converter::TParseOptions options{size % 2 == 1,
                                         static_cast<std::int32_t>(size % 1441) - 720};

  converter::TTextSource source(log, size % 89 + 1);
  TRecordList fast;
  converter::ParseSessions(source, options, fast);
  const std::vector<record::THistRec> plain = converter::reference::ParseLog(log, options);

  FUZZ_CHECK(fast.records.size() == plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    FUZZ_CHECK(std::memcmp(&fast.records[i], &plain[i], sizeof plain[i]) == 0);
  }
  return 0;
}
