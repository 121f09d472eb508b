// A text file read line by line, or in runs of whole lines, through a buffer
// of its own that plain reads fill a chunk at a time: the file is never
// mapped, so another process that cuts or rewrites it while it is read can
// shorten what the reader gives, never fault it, and only a chunk or so of
// the file is in memory at a time. A gzip-compressed file may be read as the
// text it holds, decompressed a chunk at a time into the same buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "io/byte_scan.h"
#include "io/gzip_inflater.h"
#include "platform/platform.h"

namespace io {

// The memory a reader reads into. A caller that reads many files one after
// the other hands the same one to each reader, so that it is allocated once
// for all of them rather than once a file.
struct TReadBuffer {
  // Taken from malloc, so that a buffer grown for a long session is grown in
  // place, or moved by the system without a copy, where it can be.
  struct TFree {
    void operator()(char* p) const noexcept { std::free(p); }
  };
  std::unique_ptr<char[], TFree> bytes;
  std::size_t capacity = 0;
};

// What a reader makes of a file's bytes: the bytes as they are, or, when the
// file starts with gzip's magic, the text that they hold; DecompressedAhead
// decompresses that text on a thread of its own, some megabytes ahead of the
// reader (TGzipInflater::DecompressAhead), for a reader whose lines are
// worked on as they come.
enum class TFileBytes { AsStored, Decompressed, DecompressedAhead };

// The end of a range of a plain file that is found while the range is read:
// a reader asks it how far the range goes on when a read wants bytes past
// the end known so far, and not before.
class TRangeEnd {
 public:
  // The range's end, given that it reaches `end` at least: `end` itself
  // where it ends there, and never less. A reader asks no more after that.
  virtual std::int64_t After(std::int64_t end) = 0;

 protected:
  ~TRangeEnd() = default;
};

// Reads forward only. A line ends at CR LF, a lone CR, a lone LF or the end of
// the file; LF CR, CR CR and LF LF end a line and then an empty one. Every
// other byte, NUL and Ctrl-Z included, is part of a line. The file stays open
// for writers while it is read; it is read up to its length when it was
// opened, so what a writer appends afterwards waits for the next reader.
class TFileLineReader {
 public:
  // The bytes read at a time, and the least room the buffer starts with.
  static constexpr std::size_t kChunkBytes = 1 << 20;
  // Readable bytes after the last byte buffered, for a caller that reads a
  // little past a line's end (see ReadableEnd).
  static constexpr std::size_t kPadding = 64;
  // A buffer larger than this is not kept for the next reader.
  static constexpr std::size_t kKeptCapacity = 4 * kChunkBytes;
  // What TFileBytes::DecompressedAhead holds ready: blocks of this size.
  static constexpr std::size_t kAheadBlocks = 4;

  // Opens the file; raises platform::EOSError when it cannot be opened or is
  // no regular file. Reads into `memory` when given, which gets the buffer
  // back when the reader goes (unless a long line made it very large), and
  // at least `chunkBytes` (>= 1) at a time: a test reads a few bytes at a
  // time, so that lines and runs cross the places where reads meet. With
  // TFileBytes::Decompressed a gzip-compressed file gives the text it holds,
  // as the file holding that text would; a damaged or cut stream makes a
  // read raise platform::Exception with one of TGzipInflater's texts.
  explicit TFileLineReader(const std::string& fileName, TReadBuffer* memory = nullptr,
                           std::size_t chunkBytes = kChunkBytes,
                           TFileBytes bytes = TFileBytes::AsStored);
  // Reads the bytes [from, to) of a file already open, as stored, as if they
  // were a file of their own that starts at offset `from` (0 <= from <= to;
  // a `to` of -1 is the file's length at opening): offsets stay the file's.
  // Readers of one file, each of its own range, may read at the same time on
  // threads of their own. TFileBytes::Decompressed reads the whole file
  // (from 0, to -1) as the constructor by name does.
  TFileLineReader(std::shared_ptr<platform::InputFile> file, std::int64_t from, std::int64_t to,
                  TReadBuffer* memory = nullptr, std::size_t chunkBytes = kChunkBytes,
                  TFileBytes bytes = TFileBytes::AsStored);
  ~TFileLineReader();
  TFileLineReader(const TFileLineReader&) = delete;
  TFileLineReader& operator=(const TFileLineReader&) = delete;

  // From here on, the end of the range read as stored is asked of `end` when
  // a read reaches it (see TRangeEnd), until it says that the range ends
  // there or a read finds the file cut. What it raises passes through the
  // read. `end` outlives the reads.
  void LetEndMove(TRangeEnd& end) noexcept;

  // True once a read has consumed the last byte; false after opening, for an
  // empty file too. ReadLine past the end gives empty lines.
  bool Eof() const noexcept { return eof_; }

  // Whether the file's first bytes are gzip's magic.
  static bool IsCompressed(platform::InputFile& file);

  // The offset after the bytes the reader gives: the file's length when it
  // was opened (or the end of the range read, as far as it is known), less
  // what another process has cut since, once a read has found the cut. For
  // a compressed file it is kUnknownSize until a read has found the end of
  // the text.
  static constexpr std::int64_t kUnknownSize = std::numeric_limits<std::int64_t>::max();
  std::int64_t Size() const noexcept { return readEnd_; }
  // The offset of the first byte not yet consumed.
  std::int64_t Position() const noexcept { return position_; }

  // The next line without its terminator, pointing into the buffer: valid
  // until the next read. A failed read raises platform::EOSError.
  std::string_view ReadLine();
  // The same line as a copy; the line is empty when an error is raised.
  void ReadLine(std::string& line);

  // The next run of whole lines, terminators included, for a caller that
  // splits lines itself: from the position to the end of the line in which
  // byte `want` - 1 of the run stands (want >= 1), or to the end of the file.
  // It ends after a terminator, or at the end of the file, where Eof becomes
  // true. Past the end it is empty, with Eof true. A CR LF is never split.
  //
  // The run is valid until the next read. So are the bytes handed out before
  // it from offset `keep` on (keep <= Position(); the position itself keeps
  // none of them), though they may have moved: At() tells where they are
  // now. A failed read raises platform::EOSError.
  std::string_view ReadLines(std::size_t want, std::int64_t keep = -1);

  // Where the byte at `offset` of the file is now, for an offset that the
  // last read kept; OffsetOf is the inverse for a byte of the buffer.
  const char* At(std::int64_t offset) const noexcept {
    return buffer_.get() + (offset - bufferStart_);
  }
  std::int64_t OffsetOf(const char* p) const noexcept { return bufferStart_ + (p - buffer_.get()); }

  // The end of the memory behind the bytes the last read gave and kept:
  // the kPadding bytes past the last byte buffered (zeros) may be read too,
  // until the next read. Null before anything has been read.
  const char* ReadableEnd() const noexcept {
    return buffer_ == nullptr ? nullptr : buffer_.get() + buffered_ + kPadding;
  }

  // True when the bytes before offset `end` are still the file's as far as
  // the reader knows: no read has found the file cut below `end`. Lines
  // read before a cut was found hold the bytes the file had then.
  bool HoldsUpTo(std::int64_t end) const noexcept { return !cut_ || end <= holds_; }

 private:
  std::size_t IndexOf(std::int64_t offset) const noexcept {
    return static_cast<std::size_t>(offset - bufferStart_);
  }
  std::int64_t BufferedEnd() const noexcept {
    return bufferStart_ + static_cast<std::int64_t>(buffered_);
  }
  // Reads the next chunk after the bytes buffered, keeping those from
  // offset `keep` on and dropping those before it.
  void Fill(std::int64_t keep);
  // Ends what a read gives at index `next` of the buffer.
  void Consume(std::size_t next) noexcept;
  // Whether the bytes buffered reach the end of what the reader gives; an
  // end that may move is asked first whether it moves on (EndStays).
  bool BuffersAll() { return BufferedEnd() == readEnd_ && EndStays(); }
  bool EndStays();

  std::shared_ptr<platform::InputFile> file_;
  // The decompression of a compressed file, null for one read as stored.
  std::unique_ptr<TGzipInflater> inflater_;
  TReadBuffer* memory_;
  std::size_t chunkBytes_;
  // Bytes [0, buffered_) hold the file's bytes from offset bufferStart_ on;
  // capacity_ more kPadding bytes are behind buffer_.
  std::unique_ptr<char[], TReadBuffer::TFree> buffer_;
  std::size_t capacity_ = 0;
  std::size_t buffered_ = 0;
  std::int64_t bufferStart_ = 0;
  std::int64_t position_ = 0;
  // Where reading stops: the length at opening, or where a read found the
  // file to end once it had been cut, or the end of a compressed file's
  // text once a read has found it.
  std::int64_t readEnd_ = 0;
  // Once a read has found the file cut (cut_), the bytes it still holds.
  std::int64_t holds_ = 0;
  bool cut_ = false;
  bool eof_ = false;
  // The end to ask when a read reaches readEnd_, null once it is settled.
  TRangeEnd* movingEnd_ = nullptr;
  TLineBreakScanner breaks_;
};

}  // namespace io
