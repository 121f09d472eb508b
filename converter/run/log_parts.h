// A log cut into parts that parse on their own, for the threads of a run.
//
// After a closing line no session is open (IsClosingLine): the lines after
// one parse as a log of their own would, but for the call line they
// remember, which is settled when the parts are joined (TCallLines). A plain
// log is cut into stretches of a given size; each part but the first starts
// right after the first closing line that starts in its stretch and ends
// where the next part that has such a line starts, or at the end of the log.
// A stretch without one adds nothing of its own: its lines belong to the part
// before it. A compressed log is one part, decompressed front to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "converter/rules/session_parser.h"
#include "mstring/file_line_reader.h"
#include "platform/platform.h"
#include "record/hist_rec.h"

namespace converter {

// The stretch a plain log is cut into: large enough that finding where a part
// starts costs little beside parsing it, small enough that the parts of a
// log of some megabytes keep every thread busy.
inline constexpr std::int64_t kPartBytes = std::int64_t{4} << 20;

// The offset right after the first line that starts in [from, to) of the file
// and closes a session, or kNoPartStart when none does, or kFoundCut when the
// file no longer reaches `to`, so that it cannot be told (0 < from <= to). A
// line's start is told from the byte before it alone, so that every reader of
// the file finds the same lines there.
inline constexpr std::int64_t kNoPartStart = -1;
inline constexpr std::int64_t kFoundCut = -2;
std::int64_t PartStartIn(const std::shared_ptr<platform::InputFile>& file, std::int64_t from,
                         std::int64_t to);

// The bytes [start, end) of a log that one part parses; empty for a stretch
// that holds no part. `cut` when another process has cut the log where it
// was looked for.
struct TPartRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool cut = false;
};

// Where part `index` of a plain log of `size` bytes, cut into stretches of
// `partBytes`, lies.
TPartRange PartRange(const std::shared_ptr<platform::InputFile>& file, std::int64_t size,
                     std::int64_t partBytes, std::size_t index);

// The parts a plain log of `size` bytes is cut into (at least 1).
std::size_t PartCount(std::int64_t size, std::int64_t partBytes) noexcept;

// What parsing a part gave: its records in log order, what its call lines
// leave (TCallLines), and what stopped the parse, if anything did: the
// records are then those taken before it.
//
// A part that found the log cut by another process (`cut`) is where the log
// ends: its records are those of the sessions it read whole, as one reader
// of the log finds them, and the parts after it, read before the cut perhaps,
// are passed over, so that the records are those of the log's first sessions.
struct TLogPart {
  std::vector<THistRec> records;
  TCallLines calls;
  std::exception_ptr error;
  bool cut = false;
};

// Hands the part's records to the sink as a parse of the whole log would
// have: `callFlags` holds the flags of the last call line before the part
// (0 for none), which its first records take, and then those the part
// leaves. The records are moved out of the part.
void TakeRecords(TLogPart& part, std::uint8_t& callFlags, TSessionSink& sink);

// Parses the bytes [range.start, range.end) of a plain log, reading through
// `memory`.
void ParseLogPart(const std::shared_ptr<platform::InputFile>& file, TPartRange range,
                  const TParseOptions& options, mstring::TReadBuffer& memory, TLogPart& part);
// Parses a whole log, decompressed when it is compressed.
void ParseWholeLog(const std::shared_ptr<platform::InputFile>& file, const TParseOptions& options,
                   mstring::TReadBuffer& memory, TLogPart& part);

}  // namespace converter
