/*
 * Runs the session parser over one log with the sink itself as receiver, so records go into the
 * store as they are parsed, and turns a failure into a console line and a false result.
 */
#include "converter/store_sink.h"

#include <exception>
#include <new>

#include "converter/console.h"
#include "platform/errors.h"

namespace converter {
namespace {

std::string PadLeft(std::int32_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

// Ends the log's line and says what stopped the reading.
void ReportLogError(const std::string& message) {
  WriteFlushed("\r\nError: " + message + " (1)\r\n");
}

}  // namespace

// Records stored before an error are not taken back here.
bool TStoreSink::ReadLog(const std::string& name, TLogSource& log, const TParseOptions& options) {
  name_ = name;
  counter_ = 0;
  try {
    ParseSessions(log, options, *this);
    return true;
  } catch (const platform::Exception& e) {
    ReportLogError(e.Message());
  } catch (const std::bad_alloc&) {
    ReportLogError(platform::EOutOfMemory().Message());
  } catch (const std::exception& e) {
    ReportLogError(e.what());
  }
  return false;
}

void TStoreSink::Take(const THistRec& rec) {
  ++counter_;
  // The carriage return lets each count overwrite the last; 42 is padded to six places, 1234567
  // printed whole.
  if (showCount_) WriteFlushed("\r" + name_ + " - " + PadLeft(counter_, 6));
  AddRecord(store_, rec);
}

}  // namespace converter
