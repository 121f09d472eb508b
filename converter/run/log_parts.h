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

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "converter/rules/session_parser.h"
#include "io/file_line_reader.h"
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

// The parts a plain log of `size` bytes is cut into (at least 1).
std::size_t PartCount(std::int64_t size, std::int64_t partBytes) noexcept;

// A thread takes the parts of a log a batch at a time: consecutive parts
// whose stretches come to kBatchBytes or more, parsed back to back as one,
// so that parts of a few bytes cost no more to hand out than to parse. Parts
// of kPartBytes go one at a time.
inline constexpr std::int64_t kBatchBytes = 256 * 1024;

// What parsing a part gave: its records in log order, what its call lines
// leave (TCallLines), and what stopped the parse, if anything did: the
// records are then those taken before it. The parse raises what stops it;
// the thread that parsed the part keeps it here (TLogPool), for the run to
// meet when it comes to the part.
//
// A part that found the log cut by another process (`cut`) is where the log
// ends: its records are those of the sessions it read whole, as one reader
// of the log finds them, and the parts after it, read before the cut perhaps,
// are passed over, so that the records are those of the log's first sessions.
struct TLogPart {
  std::vector<record::THistRec> records;
  TCallLines calls;
  std::exception_ptr error;
  bool cut = false;
};

// Hands the part's records to the sink as a parse of the whole log would
// have: `callFlags` holds the flags of the last call line before the part
// (0 for none), which its first records take, and then those the part
// leaves. The records are moved out of the part.
void TakeRecords(TLogPart& part, std::uint8_t& callFlags, TSessionSink& sink);

// The parts of a plain log in batches of `partsPerBatch` (>= 1), ready for
// threads to parse a batch each at the same time. The thread that parses a
// batch finds where its first part starts, in one scan over the batch's
// stretches that never holds a line, and parses from there to the next part
// start: right after the first closing line that starts after its
// stretches, which the parse meets itself (TPartEnd), however many
// stretches on. No batch waits for another: the parts of a log that has no
// closing line for a long way, or a line longer than many stretches, cost
// what one reader of the log costs, with the scans of the stretches beside
// it on other threads, and a buffer of some kilobytes a thread.
class TLogBatches {
 public:
  TLogBatches(std::shared_ptr<platform::InputFile> file, std::int64_t size, std::int64_t partBytes,
              std::size_t partsPerBatch);
  TLogBatches(const TLogBatches&) = delete;
  TLogBatches& operator=(const TLogBatches&) = delete;

  std::size_t Count() const noexcept { return count_; }
  // Parses the parts of batch `batch` in order, reading through `memory`,
  // into `part` (empty before), joined. What stops a parse passes through,
  // `part` holding the records taken before it.
  void Parse(std::size_t batch, const TParseOptions& options, io::TReadBuffer& memory,
             TLogPart& part);

 private:
  class TReadEnd;
  // Where the batch's first part starts, kNoPartStart for a batch without
  // one, kFoundCut where the log was found cut.
  std::int64_t FirstStartIn(std::size_t batch) const;
  // The end of the batch's stretches.
  std::int64_t StretchesEnd(std::size_t batch) const noexcept;

  std::shared_ptr<platform::InputFile> file_;
  std::int64_t size_;
  std::int64_t partBytes_;
  std::size_t stretches_;
  std::size_t perBatch_;
  std::size_t count_;
  // Each batch's first part start once its thread has found it, for the
  // batches before it to know where their reading may stop (TReadEnd).
  static constexpr std::int64_t kNotLooked = -3;
  std::vector<std::atomic<std::int64_t>> starts_;
  // No part starts between the end of each batch's stretches and this
  // offset: the batch's parse has looked through them (TPartEnd). So a
  // later batch whose stretches lie below it holds none.
  std::vector<std::atomic<std::int64_t>> passed_;
};

// Parses a whole log, decompressed when it is compressed, into `part`
// (empty before): `ahead` on a thread of its own (TFileBytes), else by the
// reads. What stops the parse passes through, as for a batch.
void ParseWholeLog(const std::shared_ptr<platform::InputFile>& file, const TParseOptions& options,
                   io::TReadBuffer& memory, TLogPart& part, bool ahead = true);

}  // namespace converter
