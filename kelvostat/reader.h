// Streaming the records of a binary log.
//
// A binary log may hold years of sessions, so it is never held whole: its
// bytes are read a chunk at a time into one buffer, decoded into another and
// handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "record/hist_rec.h"
#include "record/hist_rec_bounds.h"

namespace kelvostat {

// The records of one chunk, decoded, in file order.
using RecordChunkHandler = std::function<void(std::span<const record::THistRec>)>;

struct ReadResult {
  std::uint64_t Records = 0;
  // The bytes after the last whole record: a file cut short, or no binary log.
  std::uint64_t TrailingBytes = 0;
};

// Where the bytes of a log come from when there is no view of them: up to
// `length` bytes, fewer whenever the source likes, 0 only at its end.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(void* buffer, std::size_t length) = 0;
};

// Whole records of 1 MiB at most; a chunk is the unit both of reading and of
// handing on.
inline constexpr std::size_t kChunkRecords = (std::size_t{1} << 20) / record::kHistRecSize;

// A record that no run of the converter writes: the bytes are no binary log
// (random bytes, a text, a compressed file), however many of them there are.
// what() tells which record and why, such as "record 3 (byte 56) has Flags
// 27745, a bit above the four flags".
class NotABinaryLog : public std::runtime_error {
 public:
  NotABinaryLog(std::uint64_t index, const record::THistRec& rec, record::HistRecFault fault);
  // The record's place in the file, from 0.
  std::uint64_t Index() const noexcept { return index_; }

 private:
  std::uint64_t index_;
};

// Bytes that begin as a mailer's text log does, a timestamp at the third
// column of the first line: a log given where its binary log was meant.
class TextLogNotBinaryLog : public std::runtime_error {
 public:
  TextLogNotBinaryLog() : std::runtime_error("a mailer's text log, not a binary log") {}
};

// True when the bytes begin with a line of a mailer's text log.
bool LooksLikeTextLog(std::string_view head) noexcept;

// Reads a source to its end; raises what the source raises, and
// NotABinaryLog at the first record the converter cannot have written, once
// the records before it are handed on (TextLogNotBinaryLog when that is the
// first record and the bytes are a text log). A source that begins with
// gzip's magic is decompressed on the way, whatever it is called; a damaged
// or cut stream raises platform::Exception with the inflater's text.
ReadResult ReadRecords(ByteSource& source, const RecordChunkHandler& handler);

// A file of any kind (a plain file, a FIFO, a pipe by name such as
// /dev/fd/N) opened to be read from start to end; raises platform::EOSError
// when it cannot be opened, and its Read when it cannot be read.
std::unique_ptr<ByteSource> OpenByteSource(const std::string& name);

// Reads the binary log of that name, or standard input for "-", from start to
// end whatever it is: a plain file, a FIFO, a pipe. Raises what ReadRecords
// raises, and platform::EOSError when it cannot be opened or read.
ReadResult ReadBinaryLog(const std::string& name, const RecordChunkHandler& handler);

}  // namespace kelvostat
