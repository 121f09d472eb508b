// Streaming the records of a binary log.
//
// A binary log may hold years of sessions, so it is never held whole: its
// bytes are read a chunk at a time into one buffer, decoded into another and
// handed on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "record/hist_rec.h"

namespace kelvostat {

// The records of one chunk, decoded, in file order.
using RecordChunkHandler = std::function<void(std::span<const converter::THistRec>)>;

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
inline constexpr std::size_t kChunkRecords = (std::size_t{1} << 20) / converter::kHistRecSize;

// Reads a source to its end; raises what the source raises.
ReadResult ReadRecords(ByteSource& source, const RecordChunkHandler& handler);

// Reads the binary log of that name, or standard input for "-". Raises
// platform::EOSError when it cannot be opened or read.
ReadResult ReadBinaryLog(const std::string& name, const RecordChunkHandler& handler);

}  // namespace kelvostat
