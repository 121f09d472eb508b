// The binary log written while the logs are still being read.
//
// Logs read oldest first mostly give their records in binary log order. As
// long as the store's records come in strict order, which the sort would
// leave as they stand, they are written as they come, so that little is
// left to write once the last log is read. Records out of that order, or an
// output that cannot be written beside (a character device, a directory that
// takes no new file), leave everything to the end, as WriteBinaryLog does
// it; so does a write that fails, whose error the end then meets again. The
// file written and every error raised are WriteBinaryLog's, said where the
// run says them: after the last log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "converter/run/write_binary_log.h"
#include "record/binary_log_writer.h"

namespace converter {

class TBinaryLogStream {
 public:
  // Starts the new file beside `fileName` for the records of `store`, where
  // one can be made. Raises nothing.
  // Up to `sortThreads` threads sort what is left to the end.
  TBinaryLogStream(THistColl& store, std::string fileName, unsigned sortThreads = 1) noexcept;

  // Records have been added to the store since the last call.
  void Added() noexcept;

  // Sorts and writes whatever is left, and gives the file its name, as
  // WriteBinaryLog(store, fileName): raises what it raises.
  void Finish();

 private:
  // Leaves everything to Finish: the new file, if any, is removed.
  void GiveUp() noexcept;

  THistColl& store_;
  std::string fileName_;
  std::unique_ptr<record::TBinaryLogWriter> writer_;
  // The store's records written so far, all in strict order.
  std::int32_t written_ = 0;
  unsigned sortThreads_;
};

}  // namespace converter
