/*
 * Writes the store's records to the binary log as they arrive, with `WriteBinaryLog` as the
 * fallback. A null `writer_` marks that fallback and, once set, lasts: `Added` then does nothing
 * and `Finish` writes the whole store.
 */
#include "converter/run/binary_log_stream.h"

#include <utility>

namespace converter {

TBinaryLogStream::TBinaryLogStream(THistColl& store, std::string fileName,
                                   unsigned sortThreads) noexcept
    : store_(store), fileName_(std::move(fileName)), sortThreads_(sortThreads) {
  try {
    writer_ = std::make_unique<record::TBinaryLogWriter>(fileName_, true);
  } catch (...) {
    // No file beside the target: Finish writes it as WriteBinaryLog does.
  }
}

void TBinaryLogStream::GiveUp() noexcept {
  writer_.reset();
}

void TBinaryLogStream::Added() noexcept {
  if (writer_ == nullptr) return;
  if (!InStrictOrder(store_, written_)) return GiveUp();
  void* const* items = store_.Items();
  const std::int32_t count = store_.Count();
  try {
    for (std::int32_t i = written_; i < count; ++i) {
      writer_->Add(*static_cast<const record::THistRec*>(items[i]));
    }
    // With 3 written and a count of 5, items 3 and 4 are added and the next call starts at 5.
    written_ = count;
  } catch (...) {
    GiveUp();
  }
}

void TBinaryLogStream::Finish() {
  // May itself give up, so `writer_` is tested only afterwards.
  Added();
  if (writer_ == nullptr) {
    WriteBinaryLog(store_, fileName_, sortThreads_);
    return;
  }
  writer_->Commit();
  writer_.reset();
}

}  // namespace converter
