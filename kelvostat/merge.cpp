/*
 * Hands the records one by one to TBinaryLogWriter and ends with Commit, which is not reached when
 * an Add throws.
 */
#include "kelvostat/merge.h"

#include "record/binary_log_writer.h"

namespace kelvostat {

void WriteBinaryLog(const std::string& name, const std::vector<record::THistRec>& records) {
  record::TBinaryLogWriter file(name);
  for (const record::THistRec& rec : records) file.Add(rec);
  file.Commit();
}

}  // namespace kelvostat
