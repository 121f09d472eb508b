// A binary log written record by record, whole or not at all: the records go
// to a new file beside the target that takes its name only on Commit, so a
// failure, or a run stopped on the way, leaves the old file as it was
// (platform::WholeFileWriter).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "record/hist_rec.h"

namespace record {

class TBinaryLogWriter {
 public:
  // Raises platform::EInOutError, as every operation does. `besideOnly` as
  // for platform::WholeFileWriter.
  explicit TBinaryLogWriter(const std::string& fileName, bool besideOnly = false);

  void Add(const THistRec& rec) {
    EncodeHistRec(rec, buffer_.data() + used_);
    used_ += kHistRecSize;
    if (used_ == buffer_.size()) Flush();
  }
  // Writes what is still buffered and gives the file its name.
  void Commit();

 private:
  // Records go out in batches of this many.
  static constexpr std::size_t kBatch = 2048;
  void Flush();

  platform::WholeFileWriter file_;
  std::vector<unsigned char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace record
