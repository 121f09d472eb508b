#include "mstring/mapped_memory_stream.h"

#include <cstring>

#include "platform/errors.h"

namespace mstring {

TMappedMemoryStream::TMappedMemoryStream(const std::string& fileName) : file_(fileName) {
  SetMapped(true);
}

void TMappedMemoryStream::SetMapped(bool on) {
  if (on) {
    if (view_ == nullptr && file_.Map()) AttachView();
    return;
  }
  file_.Unmap();
  view_ = nullptr;
  limit_ = 0;
}

std::int64_t TMappedMemoryStream::Size() const noexcept {
  return view_ != nullptr ? static_cast<std::int64_t>(limit_) : file_.Size();
}

void TMappedMemoryStream::AttachView() noexcept {
  view_ = file_.View();
  limit_ = static_cast<std::size_t>(file_.ViewSize());
  // A view made anew after the file shrank has nothing left past its end.
  if (position_ > limit_) position_ = limit_;
  nextCr_ = Find('\r');
  nextLf_ = Find('\n');
}

std::size_t TMappedMemoryStream::Find(char c) const noexcept {
  const void* hit = std::memchr(view_ + position_, c, limit_ - position_);
  return hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - view_) : limit_;
}

std::string_view TMappedMemoryStream::ReadLine() {
  if (view_ == nullptr) return ReadWithoutView();

  const std::size_t start = position_;
  if (nextCr_ < start) nextCr_ = Find('\r');
  if (nextLf_ < start) nextLf_ = Find('\n');
  const std::size_t end = nextCr_ < nextLf_ ? nextCr_ : nextLf_;

  position_ = end;
  if (position_ < limit_ && view_[position_] == '\r') ++position_;
  if (position_ < limit_ && view_[position_] == '\n') ++position_;
  eof_ = position_ == limit_;
  return std::string_view(view_ + start, end - start);
}

void TMappedMemoryStream::ReadLine(std::string& line) {
  line.clear();
  line.assign(ReadLine());
}

std::string_view TMappedMemoryStream::ReadWithoutView() {
  // An empty file, or the end already reported: nothing more to give.
  if (eof_ || static_cast<std::int64_t>(position_) >= file_.Size()) {
    eof_ = true;
    return {};
  }
  // Bytes the reader cannot reach: report why, and end the file here so that
  // a caller reading until Eof is not kept waiting for ever.
  eof_ = true;
  throw platform::EOSError(file_.MapError());
}

}  // namespace mstring
