#include "converter/run/log_parts.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "converter/scan/log_sessions.h"
#include "converter/scan/log_source.h"
#include "converter/texts/session_texts.h"

namespace converter {
namespace {

// A part is read a quarter of a megabyte at a time: each thread holds a
// buffer of that, and little is gained by reading more at once.
constexpr std::size_t kPartReadBytes = 256 * 1024;

// Keeps the records of a part.
class TPartSink final : public TSessionSink {
 public:
  explicit TPartSink(std::vector<record::THistRec>& records) noexcept : records_(records) {}
  void Take(const record::THistRec& rec) override { records_.push_back(rec); }

 private:
  std::vector<record::THistRec>& records_;
};

// The records of `part` from `first` on are those of a stretch after the
// part's earlier records, parsed alone, whose call lines left `later`: they
// take the flags of the part's last call line as the whole log would give
// them, and the part's call lines become those of the two.
void AddCallLines(TLogPart& part, std::size_t first, const TCallLines& later) {
  if (part.calls.lastFlags != 0) {
    const std::size_t before = std::min(later.recordsBefore, part.records.size() - first);
    for (std::size_t i = 0; i < before; ++i) part.records[first + i].Flags |= part.calls.lastFlags;
  } else {
    part.calls.recordsBefore = first + later.recordsBefore;
  }
  if (later.lastFlags != 0) part.calls.lastFlags = later.lastFlags;
}

// Parses the reader's lines onto the end of `part`, up to the part's `end`
// where one is given. What stops the parse passes through, the records
// taken before it kept at the end of the part's: the call lines they met
// are not known, so they owe no flags to one before them.
void ParseOnto(io::TFileLineReader& reader, const TParseOptions& options, TLogPart& part,
               TPartEnd* end = nullptr) {
  const std::size_t first = part.records.size();
  if (part.calls.lastFlags == 0) part.calls.recordsBefore = first;
  TPartSink sink(part.records);
  TReaderSource source(reader);
  const TCallLines later = ParseSessions(source, options, sink, end);
  AddCallLines(part, first, later);
}

// A window on a log that moves forward only, for finding where a part
// starts. It holds a few kilobytes, never a whole line: a line of any length
// (a stretch of NUL bytes that a crash left) is passed over by scanning for
// line breaks, each byte read once. It ends where the log ended when it was
// opened, or where a read finds that another process has cut it.
class TStartScan {
 public:
  explicit TStartScan(platform::InputFile& file) noexcept : file_(file), end_(file.Size()) {}

  // The offset of the first CR or LF in [at, limit), or -1. Calls go
  // forward: `at` is never before that of the call before.
  std::int64_t BreakIn(std::int64_t at, std::int64_t limit) {
    limit = std::min(limit, end_);
    while (at < limit) {
      if (!Holds(at, 1)) break;
      const std::size_t found = breaks_.Next(Index(at));
      if (found < held_) {
        const std::int64_t offset = start_ + static_cast<std::int64_t>(found);
        return offset < limit ? offset : -1;
      }
      at = start_ + static_cast<std::int64_t>(held_);
      limit = std::min(limit, end_);
    }
    return -1;
  }

  // The first line start from `at` (a line start) on that is before `limit`
  // and whose line is not known to be shorter than `least`: the lines that
  // end, terminator and all, in the window before it are passed over with a
  // look at the breaks each. Calls go forward, as BreakIn's.
  std::int64_t PastShortLines(std::int64_t at, std::int64_t limit, std::size_t least) {
    if (at < start_ || at >= start_ + static_cast<std::int64_t>(held_)) return at;
    std::size_t i = Index(at);
    const auto stop = static_cast<std::size_t>(
        std::min(limit, start_ + static_cast<std::int64_t>(held_)) - start_);
    while (i < stop) {
      const std::size_t end = breaks_.Next(i);
      if (end >= held_ || end - i >= least) break;
      std::size_t next = end + 1;
      if (bytes_[end] == '\r') {
        // Its LF may lie past the window.
        if (next >= held_) break;
        if (bytes_[next] == '\n') ++next;
      }
      i = next;
    }
    return start_ + static_cast<std::int64_t>(i);
  }

  // The offset after the line break at `at`: a CR LF is one.
  std::int64_t After(std::int64_t at) {
    if (Holds(at, 2) && bytes_[Index(at)] == '\r' && bytes_[Index(at) + 1] == '\n') return at + 2;
    return at + 1;
  }

  // Up to `most` bytes of the log from `at` on, fewer where it ends.
  std::string_view BytesAt(std::int64_t at, std::size_t most) {
    if (!Holds(at, most)) (void)Holds(at, 1);
    if (at < start_ || at >= start_ + static_cast<std::int64_t>(held_)) return {};
    const std::size_t from = Index(at);
    return {bytes_ + from, std::min(most, held_ - from)};
  }

  std::int64_t End() const noexcept { return end_; }
  // Whether the log still held the bytes before `to`, as far as a read found.
  bool HoldsUpTo(std::int64_t to) const noexcept { return !cut_ || to <= holds_; }

 private:
  std::size_t Index(std::int64_t at) const noexcept {
    return static_cast<std::size_t>(at - start_);
  }

  // Makes the window hold `want` bytes from `at` on, or what the log has of
  // them; false when it holds none. Reads start small and double: a part of
  // a few bytes reads a few hundred.
  bool Holds(std::int64_t at, std::size_t want) {
    if (at >= start_ &&
        at + static_cast<std::int64_t>(want) <= start_ + static_cast<std::int64_t>(held_)) {
      return true;
    }
    if (at >= end_) return false;
    const auto left = static_cast<std::uint64_t>(end_ - at);
    const std::size_t length =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max(want, read_)));
    read_ = std::min(read_ * 2, kWindowBytes);
    const std::size_t got = file_.ReadAt(at, bytes_, length);
    start_ = at;
    held_ = got;
    std::memset(bytes_ + got, 0, io::TFileLineReader::kPadding);
    breaks_.Reset(bytes_, held_);
    if (got < length) {
      // Another process has cut the log: it ends here now, or earlier still.
      end_ = at + static_cast<std::int64_t>(got);
      holds_ = std::min(end_, file_.CurrentSize());
      cut_ = true;
    }
    return got > 0;
  }

  static constexpr std::size_t kWindowBytes = 16 * 1024;
  platform::InputFile& file_;
  std::int64_t end_;
  std::int64_t holds_ = 0;
  bool cut_ = false;
  std::int64_t start_ = 0;
  std::size_t held_ = 0;
  std::size_t read_ = 512;
  char bytes_[kWindowBytes + io::TFileLineReader::kPadding];
  io::TLineBreakScanner breaks_;
};

// IsClosingLine looks at the texts at the event column and before them
// only: the first bytes of a line tell it, however long the line is.
constexpr std::size_t kClosingPrefixBytes = 1024;
// A line shorter than this closes none: most lines are passed over unread.
constexpr std::size_t kShortestClosing =
    texts::kEventColumn - 1 + std::min(texts::kAborted.text.size(), texts::kCompleted.text.size());
static_assert(kShortestClosing < kClosingPrefixBytes);

}  // namespace

std::int64_t PartStartIn(const std::shared_ptr<platform::InputFile>& file, std::int64_t from,
                         std::int64_t to) {
  TStartScan scan(*file);
  // The first line that starts at `from` or after it begins after the first
  // line break at from - 1 or after it; one at to - 1 or later starts none
  // in the stretch.
  const std::int64_t first = scan.BreakIn(from - 1, to - 1);
  std::int64_t start = first < 0 ? to : scan.After(first);
  while (start < to && start < scan.End()) {
    // A line shorter than kShortestClosing closes none.
    start = scan.PastShortLines(start, to, kShortestClosing);
    if (start >= to || start >= scan.End()) break;
    const std::int64_t end = scan.BreakIn(start, to - 1);
    if (end < 0) {
      // The last line that starts in the stretch: where it ends matters only
      // when it closes a session, however far that is.
      const std::string_view head = scan.BytesAt(start, kClosingPrefixBytes);
      const std::size_t length = std::min(head.find_first_of("\r\n"), head.size());
      if (!IsClosingLine(head.substr(0, length))) break;
      const std::int64_t after =
          length < head.size()
              ? start + static_cast<std::int64_t>(length)
              : scan.BreakIn(start + static_cast<std::int64_t>(length), scan.End());
      return after < 0 ? scan.End() : scan.After(after);
    }
    const auto length = static_cast<std::size_t>(end - start);
    if (length >= kShortestClosing &&
        IsClosingLine(scan.BytesAt(start, std::min(length, kClosingPrefixBytes)))) {
      return scan.After(end);
    }
    start = scan.After(end);
  }
  return scan.HoldsUpTo(to) ? kNoPartStart : kFoundCut;
}

std::size_t PartCount(std::int64_t size, std::int64_t partBytes) noexcept {
  return size <= partBytes ? 1 : static_cast<std::size_t>((size + partBytes - 1) / partBytes);
}

TLogBatches::TLogBatches(std::shared_ptr<platform::InputFile> file, std::int64_t size,
                         std::int64_t partBytes, std::size_t partsPerBatch)
    : file_(std::move(file)),
      size_(size),
      partBytes_(partBytes),
      stretches_(PartCount(size, partBytes)),
      perBatch_(std::max<std::size_t>(partsPerBatch, 1)),
      count_((stretches_ + perBatch_ - 1) / perBatch_),
      starts_(count_),
      passed_(count_) {
  for (std::atomic<std::int64_t>& start : starts_) start.store(kNotLooked);
}

std::int64_t TLogBatches::FirstStartIn(std::size_t batch) const {
  // The first part start of the batch's stretches is the first line that
  // closes a session and starts in any of them: one scan finds it, unless
  // the parse of a batch before has already looked through them for one.
  const std::size_t first = batch * perBatch_;
  if (first == 0) return 0;
  const std::int64_t end = StretchesEnd(batch);
  for (std::size_t before = 0; before < batch; ++before) {
    if (passed_[before].load(std::memory_order_relaxed) >= end) return kNoPartStart;
  }
  const std::size_t last = std::min(stretches_, first + perBatch_);
  const auto at = [&](std::size_t k) { return static_cast<std::int64_t>(k) * partBytes_; };
  return PartStartIn(file_, at(first), std::min(at(last), size_));
}

std::int64_t TLogBatches::StretchesEnd(std::size_t batch) const noexcept {
  const std::size_t last = std::min(stretches_, (batch + 1) * perBatch_);
  return std::min(static_cast<std::int64_t>(last) * partBytes_, size_);
}

// How far a batch's reader reads: up to its part's end, which the parse
// finds itself (TPartEnd). The part starts of the batches after it, where
// their threads have found them, say where that end is, or that it lies
// past their stretches; past a batch whose start is not known yet, the
// reader goes on by steps that start small, since the first closing line
// after the stretches is mostly a few lines on, and double, since a log may
// hold none for a long way. It never waits for a scan.
class TLogBatches::TReadEnd final : public io::TRangeEnd {
 public:
  TReadEnd(const TLogBatches& batches, std::size_t batch) noexcept
      : batches_(batches), next_(batch + 1) {}

  std::int64_t After(std::int64_t end) override {
    while (last_ < 0 && next_ < batches_.Count()) {
      const std::int64_t start = batches_.starts_[next_].load(std::memory_order_relaxed);
      if (start == kNotLooked) break;
      if (start == kNoPartStart) {
        const std::int64_t stretchesEnd = batches_.StretchesEnd(next_++);
        if (stretchesEnd > end) return stretchesEnd;
        continue;
      }
      // The part ends there; where the log was found cut, on to the cut.
      last_ = start == kFoundCut ? batches_.size_ : start;
    }
    if (last_ < 0 && next_ >= batches_.Count()) last_ = batches_.size_;
    if (last_ >= 0) return std::max(end, last_);
    const std::int64_t next = std::min(batches_.size_, end + step_);
    step_ = std::min(step_ * 2, kPartBytes);
    return std::max(end, next);
  }

 private:
  const TLogBatches& batches_;
  std::size_t next_;
  // Where the reading ends, once that is known.
  std::int64_t last_ = -1;
  std::int64_t step_ = 4096;
};

void TLogBatches::Parse(std::size_t batch, const TParseOptions& options, io::TReadBuffer& memory,
                        TLogPart& part) {
  const std::int64_t start = FirstStartIn(batch);
  starts_[batch].store(start, std::memory_order_relaxed);
  if (start == kFoundCut) {
    part.cut = true;
    return;
  }
  if (start == kNoPartStart) return;
  // The batch's parts, back to back, parse as one, on to the next part start:
  // right after the first closing line that starts after the batch's
  // stretches, which the parse itself meets, however many stretches on.
  // The batches between, which hold no part start, do nothing. A closing
  // line that starts in the batch's last stretch may end beyond it.
  const std::int64_t stretchesEnd = StretchesEnd(batch);
  TReadEnd end(*this, batch);
  io::TFileLineReader reader(file_, start, std::max(start, stretchesEnd), &memory, kPartReadBytes);
  reader.LetEndMove(end);
  TPartEnd partEnd{std::max<std::int64_t>(stretchesEnd - start, 0), -1, start, &passed_[batch]};
  ParseOnto(reader, options, part, &partEnd);
  part.cut = !reader.HoldsUpTo(partEnd.at >= 0 ? start + partEnd.at : size_);
}

void TakeRecords(TLogPart& part, std::uint8_t& callFlags, TSessionSink& sink) {
  std::vector<record::THistRec> records = std::move(part.records);
  const std::size_t before = std::min(part.calls.recordsBefore, records.size());
  for (std::size_t i = 0; i < before; ++i) records[i].Flags |= callFlags;
  sink.TakeAll(std::move(records));
  if (part.calls.lastFlags != 0) callFlags = part.calls.lastFlags;
}

void ParseWholeLog(const std::shared_ptr<platform::InputFile>& file, const TParseOptions& options,
                   io::TReadBuffer& memory, TLogPart& part, bool ahead) {
  io::TFileLineReader reader(
      file, 0, -1, &memory, io::TFileLineReader::kChunkBytes,
      ahead ? io::TFileBytes::DecompressedAhead : io::TFileBytes::Decompressed);
  ParseOnto(reader, options, part);
}

}  // namespace converter
