// The run's side of reading a log: every record the parser keeps goes to the
// run's store, with /ShowCount a running count of them on the log's line, and
// an error while the log is read is said and stops the run.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "converter/rules/session_parser.h"
#include "converter/run/record_store.h"
#include "converter/scan/log_source.h"

namespace converter {

class TStoreSink final : public TSessionSink {
 public:
  TStoreSink(THistColl& store, bool showCount) noexcept : store_(store), showCount_(showCount) {}

  // Every session of the log `name` (the bare name the directory search
  // found) into the store. False when reading it failed: the error has been
  // said (ReportLogError); the run stops there, without a binary log.
  bool ReadLog(const std::string& name, TLogSource& log, const TParseOptions& options);

  // The same, the log parsed by another: StartLog, then each record in log
  // order to Take, and ReportLogError for what stopped the parse.
  void StartLog(const std::string& name);
  // Ends the log's line and says what stopped its reading: a line end,
  // "Error: ", the error's message and " (1)", and a line end.
  static void ReportLogError(const std::exception_ptr& error);

  // With /ShowCount the log's line is rewritten, and flushed, with the count
  // of the log's records so far before the record is stored.
  void Take(const record::THistRec& rec) override;
  // The same for each record; the store keeps their memory as it is.
  void TakeAll(std::vector<record::THistRec>&& records) override;

 private:
  THistColl& store_;
  bool showCount_;
  std::string name_;
  std::int32_t counter_ = 0;
};

}  // namespace converter
