/*
 * Counts parsed records, shows the count on the console if asked, and puts the records into the
 * store. ReadLog resets name and count through StartLog, then passes itself to the parser as the
 * sink; whatever is thrown there ends as a console message and a false result.
 */
#include "converter/run/store_sink.h"

#include <exception>
#include <string>

#include "converter/run/console.h"
#include "converter/run/error_message.h"
#include "converter/scan/log_sessions.h"

namespace converter {
namespace {

// Never cuts: 42 at width 6 gets four spaces before it, 1234567 stays whole.
std::string PadLeft(std::int32_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

void TStoreSink::ReportLogError(const std::exception_ptr& error) {
  WriteFlushed("\r\nError: " + ErrorMessage(error) + " (1)\r\n");
}

void TStoreSink::StartLog(const std::string& name) {
  name_ = name;
  counter_ = 0;
}

bool TStoreSink::ReadLog(const std::string& name, TLogSource& log, const TParseOptions& options) {
  StartLog(name);
  try {
    ParseSessions(log, options, *this);
    return true;
  } catch (...) {
    ReportLogError(std::current_exception());
  }
  return false;
}

void TStoreSink::Take(const record::THistRec& rec) {
  ++counter_;
  if (showCount_) WriteFlushed("\r" + name_ + " - " + PadLeft(counter_, 6));
  AddRecord(store_, rec);
}

void TStoreSink::TakeAll(std::vector<record::THistRec>&& records) {
  if (showCount_) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      // counter_ moves on only after this loop: from 10, three records show 11, 12 and 13.
      WriteFlushed("\r" + name_ + " - " + PadLeft(counter_ + static_cast<std::int32_t>(i) + 1, 6));
    }
  }
  // The size is read before the vector is moved from.
  counter_ += static_cast<std::int32_t>(records.size());
  store_.AdoptRecords(std::move(records));
}

}  // namespace converter
