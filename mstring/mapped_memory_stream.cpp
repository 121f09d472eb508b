#include "mstring/mapped_memory_stream.h"

#include <algorithm>
#include <cstring>

#include "mstring/byte_scan.h"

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
  mapped_ = 0;
}

std::int64_t TMappedMemoryStream::Size() const noexcept {
  return view_ != nullptr ? static_cast<std::int64_t>(limit_) : file_.Size();
}

void TMappedMemoryStream::AttachView() noexcept {
  view_ = file_.View();
  limit_ = static_cast<std::size_t>(file_.ViewSize());
  mapped_ = limit_;
  // A view made anew after the file shrank has nothing left past its end.
  if (position_ > limit_) position_ = limit_;
  breaks_.Reset(view_, limit_);
}

std::string_view TMappedMemoryStream::ReadLine() {
  if (view_ == nullptr) return ReadWithoutView();

  std::size_t start = position_;
  std::size_t end = breaks_.Next(start);
  // The file may have shrunk under the view while it was scanned: what lies
  // past its new end is not the file's.
  file_.CheckView();
  if (const auto valid = static_cast<std::size_t>(file_.ViewSize()); valid < limit_) {
    ShortenTo(valid);
    start = std::min(start, limit_);
    end = std::min(end, limit_);
  }

  // CR LF, a lone CR or a lone LF ends the line; the CR of an LF CR ends
  // the next, empty line.
  std::size_t next = end;
  if (next < limit_) {
    if (view_[next++] == '\r' && next < limit_ && view_[next] == '\n') ++next;
  }
  position_ = next;
  eof_ = next == limit_;
  return std::string_view(view_ + start, end - start);
}

std::string_view TMappedMemoryStream::ReadLines(std::size_t want) {
  if (view_ == nullptr) return ReadWithoutView();
  file_.CheckView();
  if (const auto valid = static_cast<std::size_t>(file_.ViewSize()); valid < limit_) {
    ShortenTo(valid);
  }
  const std::size_t start = position_;
  std::size_t next = limit_;
  if (want < limit_ - start) {
    // The line break at or after the run's last byte ends the run.
    const std::size_t end = breaks_.Next(start + want - 1);
    if (end < limit_) {
      next = end + 1;
      if (view_[end] == '\r' && next < limit_ && view_[next] == '\n') ++next;
    }
  }
  position_ = next;
  eof_ = next == limit_;
  return std::string_view(view_ + start, next - start);
}

bool TMappedMemoryStream::HoldsUpTo(std::size_t end) {
  Whole();
  return !cut_ || end <= limit_;
}

bool TMappedMemoryStream::Whole() {
  if (view_ != nullptr) {
    file_.CheckView();
    ShortenTo(static_cast<std::size_t>(file_.ViewSize()));
  }
  return !cut_;
}

void TMappedMemoryStream::ShortenTo(std::size_t valid) noexcept {
  if (valid >= limit_) return;
  limit_ = valid;
  breaks_.Shorten(limit_);
  if (position_ > limit_) position_ = limit_;
  cut_ = true;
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
