/*
 * Passes buffered records on to the file; Commit flushes first, or the records of a part-filled
 * batch would be lost.
 */
#include "record/binary_log_writer.h"

namespace record {

TBinaryLogWriter::TBinaryLogWriter(const std::string& fileName, bool besideOnly)
    : file_(fileName, besideOnly), buffer_(kBatch * kHistRecSize) {}

void TBinaryLogWriter::Flush() {
  if (used_ > 0) file_.Write(buffer_.data(), used_);
  used_ = 0;
}

void TBinaryLogWriter::Commit() {
  Flush();
  file_.Commit();
}

}  // namespace record
