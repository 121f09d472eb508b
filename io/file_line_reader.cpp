#include "io/file_line_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace io {

TFileLineReader::TFileLineReader(const std::string& fileName, TReadBuffer* memory,
                                 std::size_t chunkBytes, TFileBytes bytes)
    : TFileLineReader(std::make_shared<platform::InputFile>(fileName), 0, -1, memory, chunkBytes,
                      bytes) {}

TFileLineReader::TFileLineReader(std::shared_ptr<platform::InputFile> file, std::int64_t from,
                                 std::int64_t to, TReadBuffer* memory, std::size_t chunkBytes,
                                 TFileBytes bytes)
    : file_(std::move(file)),
      memory_(memory),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      bufferStart_(from),
      position_(from),
      readEnd_(to < 0 ? file_->Size() : to) {
  if (bytes != TFileBytes::AsStored && IsCompressed(*file_)) {
    inflater_ = std::make_unique<TGzipInflater>(*file_, chunkBytes_);
    if (bytes == TFileBytes::DecompressedAhead)
      inflater_->DecompressAhead(chunkBytes_, kAheadBlocks);
    readEnd_ = kUnknownSize;
  }
  if (memory_ != nullptr) {
    buffer_ = std::move(memory_->bytes);
    capacity_ = buffer_ == nullptr ? 0 : memory_->capacity;
  }
}

bool TFileLineReader::IsCompressed(platform::InputFile& file) {
  char magic[2];
  return HasGzipMagic(magic, file.ReadAt(0, magic, sizeof magic));
}

TFileLineReader::~TFileLineReader() {
  if (memory_ != nullptr && buffer_ != nullptr && capacity_ <= kKeptCapacity) {
    memory_->bytes = std::move(buffer_);
    memory_->capacity = capacity_;
  }
}

void TFileLineReader::LetEndMove(TRangeEnd& end) noexcept {
  if (inflater_ == nullptr && !cut_) movingEnd_ = &end;
}

bool TFileLineReader::EndStays() {
  if (movingEnd_ == nullptr) return true;
  const std::int64_t end = movingEnd_->After(readEnd_);
  if (end <= readEnd_) {
    movingEnd_ = nullptr;
    return true;
  }
  readEnd_ = end;
  return false;
}

void TFileLineReader::Fill(std::int64_t keep) {
  const std::size_t from = IndexOf(keep);
  const std::size_t kept = buffered_ - from;
  const std::int64_t end = BufferedEnd();
  // A chunk more, or as much again as is kept: a line or a session of any
  // length is moved a few times only, not once a chunk. An end that may move
  // is moved on as far as that first, so that a long line read across many
  // of its steps grows the buffer as often as across a range known whole.
  const std::size_t wanted = std::max(chunkBytes_, kept);
  while (movingEnd_ != nullptr && static_cast<std::uint64_t>(readEnd_ - end) < wanted) {
    (void)EndStays();
  }
  const auto left = static_cast<std::uint64_t>(readEnd_ - end);
  std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(left, wanted));
  bool grow = kept + more > capacity_;
  const std::size_t room = capacity_ > kept ? capacity_ - kept : 0;
  if (grow && kept <= capacity_ / 2 && room > 0 &&
      room >= std::min<std::uint64_t>(left, chunkBytes_ / 2)) {
    // Room for half a chunk is room enough: the buffer keeps its size, and
    // the logs of a run keep to the size that the first of them needed.
    more = room;
    grow = false;
  }
  if (grow) {
    // Larger by half at least, but no larger than the rest of the file needs.
    const std::size_t capacity = std::max(
        kept + more,
        static_cast<std::size_t>(std::min<std::uint64_t>(capacity_ + capacity_ / 2, kept + left)));
    // The bytes kept go to the front first, so that the buffer grows with
    // them in place; with none kept, the old buffer goes before the new one
    // is taken.
    if (from > 0 && kept > 0) std::memmove(buffer_.get(), buffer_.get() + from, kept);
    if (kept == 0) buffer_.reset();
    void* larger = std::realloc(buffer_.get(), capacity + kPadding);
    if (larger == nullptr) throw std::bad_alloc();
    (void)buffer_.release();
    buffer_.reset(static_cast<char*>(larger));
    capacity_ = capacity;
  } else if (from > 0 && kept > 0) {
    std::memmove(buffer_.get(), buffer_.get() + from, kept);
  }
  bufferStart_ = keep;
  buffered_ = kept;

  if (inflater_ != nullptr) {
    buffered_ += inflater_->Read(buffer_.get() + kept, more);
    // The text's end: known once the last member has been decompressed.
    if (inflater_->Finished()) readEnd_ = BufferedEnd();
  } else {
    const std::size_t got = file_->ReadAt(end, buffer_.get() + kept, more);
    buffered_ += got;
    if (got < more) {
      // Another process has cut the file: it ends here now, or earlier still.
      readEnd_ = BufferedEnd();
      holds_ = std::min(readEnd_, file_->CurrentSize());
      cut_ = true;
      movingEnd_ = nullptr;
    }
  }
  std::memset(buffer_.get() + buffered_, 0, kPadding);
  breaks_.Reset(buffer_.get(), buffered_);
}

void TFileLineReader::Consume(std::size_t next) noexcept {
  position_ = bufferStart_ + static_cast<std::int64_t>(next);
  eof_ = position_ == readEnd_;
}

std::string_view TFileLineReader::ReadLine() {
  for (;;) {
    const std::size_t start = IndexOf(position_);
    const std::size_t end = breaks_.Next(start);
    const bool all = BuffersAll();
    if (end < buffered_) {
      // CR LF, a lone CR or a lone LF ends the line; the CR of an LF CR
      // ends the next, empty line.
      std::size_t next = end + 1;
      if (buffer_[end] == '\r' && next < buffered_ && buffer_[next] == '\n') ++next;
      if (next < buffered_ || all || buffer_[end] == '\n') {
        Consume(next);
        return {buffer_.get() + start, end - start};
      }
    } else if (all) {
      Consume(buffered_);
      return {buffer_.get() + start, buffered_ - start};
    }
    // The line, or the LF after its CR, is not buffered yet.
    Fill(position_);
  }
}

void TFileLineReader::ReadLine(std::string& line) {
  line.clear();
  line.assign(ReadLine());
}

std::string_view TFileLineReader::ReadLines(std::size_t want, std::int64_t keep) {
  if (keep < 0 || keep > position_) keep = position_;
  for (;;) {
    const std::size_t start = IndexOf(position_);
    const bool all = BuffersAll();
    if (want < buffered_ - start) {
      // The line break at or after the run's last byte ends the run.
      const std::size_t end = breaks_.Next(start + want - 1);
      std::size_t next = end + 1;
      if (end < buffered_ && buffer_[end] == '\r' && next < buffered_ && buffer_[next] == '\n') {
        ++next;
      }
      if (end < buffered_ && (next < buffered_ || all || buffer_[end] == '\n')) {
        Consume(next);
        return {buffer_.get() + start, next - start};
      }
    }
    if (all) {
      Consume(buffered_);
      return {buffer_.get() + start, buffered_ - start};
    }
    Fill(keep);
  }
}

}  // namespace io
