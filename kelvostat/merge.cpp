#include "kelvostat/merge.h"

#include "platform/platform.h"

namespace kelvostat {

void WriteBinaryLog(const std::string& name, const std::vector<converter::THistRec>& records) {
  platform::WholeFileWriter file(name);
  constexpr std::size_t kBatch = 1 << 15;
  std::vector<unsigned char> buffer(kBatch * converter::kHistRecSize);
  std::size_t used = 0;
  for (const converter::THistRec& rec : records) {
    converter::EncodeHistRec(rec, buffer.data() + used);
    used += converter::kHistRecSize;
    if (used == buffer.size()) {
      file.Write(buffer.data(), used);
      used = 0;
    }
  }
  if (used > 0) file.Write(buffer.data(), used);
  file.Commit();
}

}  // namespace kelvostat
