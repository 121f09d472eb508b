#include "converter/run/binary_log_stream.h"

#include <utility>

#include "record/binary_log_order.h"

namespace converter {

TBinaryLogStream::TBinaryLogStream(THistColl& store, std::string fileName) noexcept
    : store_(store), fileName_(std::move(fileName)) {
  try {
    writer_ = std::make_unique<TBinaryLogWriter>(fileName_, true);
  } catch (...) {
    writer_.reset();
  }
}

void TBinaryLogStream::GiveUp() noexcept {
  writer_.reset();
}

void TBinaryLogStream::Added() noexcept {
  if (writer_ == nullptr) return;
  void* const* items = store_.Items();
  const std::int32_t count = store_.Count();
  for (std::int32_t i = written_ == 0 ? 1 : written_; i < count; ++i) {
    if (CompareHistRec(items[i - 1], items[i]) >= 0) return GiveUp();
  }
  try {
    for (std::int32_t i = written_; i < count; ++i) {
      writer_->Add(*static_cast<const THistRec*>(items[i]));
    }
    written_ = count;
  } catch (...) {
    GiveUp();
  }
}

void TBinaryLogStream::Finish() {
  Added();
  if (writer_ == nullptr) {
    WriteBinaryLog(store_, fileName_);
    return;
  }
  writer_->Commit();
  writer_.reset();
}

}  // namespace converter
