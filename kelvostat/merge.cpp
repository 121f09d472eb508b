#include "kelvostat/merge.h"

#include "record/binary_log_writer.h"

namespace kelvostat {

void WriteBinaryLog(const std::string& name, const std::vector<converter::THistRec>& records) {
  converter::TBinaryLogWriter file(name);
  for (const converter::THistRec& rec : records) file.Add(rec);
  file.Commit();
}

}  // namespace kelvostat
