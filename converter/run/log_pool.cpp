#include "converter/run/log_pool.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

#include "converter/run/error_message.h"
#include "platform/errors.h"
#include "support/thread_cache.h"

namespace converter {
namespace {

enum class TOpenState { ToOpen, Opening, WaitingForFile, Opened };
enum TBatchState : char { kToParse, kParsing, kParsed };

bool IsOutOfFiles(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const platform::EOSError& e) {
    return platform::IsOutOfFileHandles(e.Code());
  } catch (...) {
    return false;
  }
}

}  // namespace

struct TLogPool::TLog {
  std::string path;
  // Shared by the batches being parsed; closed once the last is done.
  std::shared_ptr<platform::InputFile> file;
  std::unique_ptr<TLogBatches> batches;
  bool compressed = false;
  TOpenState state = TOpenState::ToOpen;
  // Set once a thread has opened the log, or failed to (openError).
  bool opened = false;
  std::exception_ptr openError;
  std::vector<TLogPart> parts;
  std::vector<char> parsed;
  // No batch before nextPart is left to hand out.
  std::size_t nextPart = 0;
  std::size_t partsLeft = 0;
};

TLogPool::TLogPool(std::vector<std::string> paths, const TParseOptions& options, unsigned threads,
                   std::int64_t partBytes, std::int64_t batchBytes)
    : options_(options),
      partBytes_(std::max<std::int64_t>(partBytes, 1)),
      batchBytes_(std::max<std::int64_t>(batchBytes, 1)) {
  for (std::string& path : paths) {
    logs_.push_back(std::make_unique<TLog>());
    logs_.back()->path = std::move(path);
  }
  threads = std::max(threads, 1u);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    {
      const std::lock_guard lock(mutex_);
      ++working_;
    }
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        --working_;
      }
      // No more threads to be had: those started do the work.
      if (threads_.empty()) throw;
      break;
    }
  }
}

TLogPool::~TLogPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (platform::Thread& t : threads_) t.Join();
}

std::size_t TLogPool::Parts(std::size_t index) {
  TLog& log = *logs_[index];
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return log.opened || failure_; });
  if (!log.opened) std::rethrow_exception(failure_);
  if (log.openError) std::rethrow_exception(log.openError);
  return log.parts.size();
}

TLogPart& TLogPool::Part(std::size_t index, std::size_t part) {
  TLog& log = *logs_[index];
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return log.parsed[part] == kParsed || failure_; });
  if (log.parsed[part] != kParsed) std::rethrow_exception(failure_);
  return log.parts[part];
}

bool TLogPool::Take(TTask& task) {
  // The batches of the logs open come first, so that few are open at once.
  for (std::size_t i = firstBusy_; i < logs_.size() && i < nextLog_; ++i) {
    TLog& log = *logs_[i];
    if (log.state == TOpenState::ToOpen && waitingForFile_ == 0) {
      // An open given back.
      log.state = TOpenState::Opening;
      task = {i, 0, true};
      return true;
    }
    if (log.state != TOpenState::Opened || log.openError) {
      if (i == firstBusy_ && log.state == TOpenState::Opened) ++firstBusy_;
      continue;
    }
    while (log.nextPart < log.parsed.size() && log.parsed[log.nextPart] != kToParse) ++log.nextPart;
    if (log.nextPart < log.parsed.size()) {
      log.parsed[log.nextPart] = kParsing;
      task = {i, log.nextPart++, false};
      return true;
    }
    if (i == firstBusy_) ++firstBusy_;
  }
  // While an open waits for a file, no other log is opened.
  if (nextLog_ < logs_.size() && waitingForFile_ == 0) {
    logs_[nextLog_]->state = TOpenState::Opening;
    task = {nextLog_++, 0, true};
    return true;
  }
  return false;
}

void TLogPool::Work() {
  // A thread's buffer serves every part it reads.
  io::TReadBuffer memory;
  std::unique_lock lock(mutex_);
  try {
    for (;;) {
      TTask task;
      while (!stopping_ && !Take(task)) work_.wait(lock);
      if (stopping_) break;
      if (task.open && !Open(task, lock)) break;
      const TLog& log = *logs_[task.log];
      if (log.state != TOpenState::Opened || log.openError) continue;
      if (!Run(task, memory, lock)) break;
    }
  } catch (...) {
    // Nothing here raises, but should it, the run stops with it rather
    // than wait for a thread that is gone.
    if (!lock.owns_lock()) lock.lock();
    if (!failure_) failure_ = std::current_exception();
    done_.notify_all();
  }
  --working_;
  lock.unlock();
  work_.notify_all();
  // What the parse kept for this thread goes with it.
  support::ReleaseThreadCaches();
}

void TLogPool::FileClosed() {
  ++fileEvents_;
  if (waitingForFile_ == 0) return;
  for (std::size_t i = firstBusy_; i < nextLog_; ++i) {
    if (logs_[i]->state == TOpenState::WaitingForFile) logs_[i]->state = TOpenState::ToOpen;
  }
  waitingForFile_ = 0;
  work_.notify_all();
}

bool TLogPool::Open(const TTask& task, std::unique_lock<std::mutex>& lock) {
  TLog& log = *logs_[task.log];
  const std::uint64_t events = fileEvents_;
  ++opening_;
  lock.unlock();
  std::exception_ptr error;
  std::size_t count = 0;
  try {
    log.file = std::make_shared<platform::InputFile>(log.path);
    log.compressed = io::TFileLineReader::IsCompressed(*log.file);
    if (log.compressed) {
      count = 1;
    } else {
      const std::int64_t perBatch = (batchBytes_ + partBytes_ - 1) / partBytes_;
      log.batches = std::make_unique<TLogBatches>(log.file, log.file->Size(), partBytes_,
                                                  static_cast<std::size_t>(perBatch));
      count = log.batches->Count();
    }
    log.parts.resize(count);
    log.parsed.assign(count, kToParse);
  } catch (...) {
    error = std::current_exception();
    log.batches.reset();
    log.file.reset();
    std::vector<TLogPart>().swap(log.parts);
    std::vector<char>().swap(log.parsed);
  }
  lock.lock();
  --opening_;
  if (error) {
    const bool othersOpen = openFiles_ > 0 || opening_ > 0;
    if ((IsOutOfMemory(error) && working_ > 1) ||
        (IsOutOfFiles(error) && (othersOpen || fileEvents_ != events))) {
      // Another thread's memory or file may be had once it is given back:
      // out of memory, this thread gives its own back too; out of files,
      // the open waits for a file to be closed, unless one was meanwhile.
      if (IsOutOfFiles(error) && fileEvents_ == events) {
        log.state = TOpenState::WaitingForFile;
        ++waitingForFile_;
      } else {
        log.state = TOpenState::ToOpen;
      }
      firstBusy_ = std::min(firstBusy_, task.log);
      work_.notify_all();
      return !IsOutOfMemory(error);
    }
    // As one thread fails: an open waiting for a file tries again, and
    // fails so too, unless this one's failure has left it a file.
    log.openError = error;
    log.state = TOpenState::Opened;
    log.opened = true;
    FileClosed();
    done_.notify_all();
    return true;
  }
  ++openFiles_;
  log.state = TOpenState::Opened;
  log.opened = true;
  log.partsLeft = count;
  log.parsed[0] = kParsing;
  log.nextPart = 1;
  if (count > 1) work_.notify_all();
  done_.notify_all();
  return true;
}

bool TLogPool::Run(const TTask& task, io::TReadBuffer& memory, std::unique_lock<std::mutex>& lock) {
  TLog& log = *logs_[task.log];
  TLogPart& part = log.parts[task.part];
  const bool ahead = log.compressed && !lean_;
  lock.unlock();
  try {
    if (log.compressed) {
      ParseWholeLog(log.file, options_, memory, part, ahead);
    } else {
      log.batches->Parse(task.part, options_, memory, part);
    }
  } catch (...) {
    // What stopped the parse is the part's: the run meets it there, after
    // the records taken before it, as one reader of the log would.
    part.error = std::current_exception();
  }
  lock.lock();
  if (IsOutOfMemory(part.error) && (working_ > 1 || ahead)) {
    // Other threads hold memory that this batch may find once they are
    // fewer: it goes back to them, and this thread stops, its buffer with it.
    // From now on no compressed log is decompressed ahead, whose blocks and
    // thread one reader does without: the last thread tries this one again
    // so before the run is out of memory.
    const bool stop = working_ > 1;
    lean_ = true;
    part = TLogPart();
    log.parsed[task.part] = kToParse;
    log.nextPart = std::min(log.nextPart, task.part);
    firstBusy_ = std::min(firstBusy_, task.log);
    work_.notify_all();
    return !stop;
  }
  log.parsed[task.part] = kParsed;
  if (--log.partsLeft == 0) {
    log.batches.reset();
    log.file.reset();
    --openFiles_;
    FileClosed();
  }
  done_.notify_all();
  return true;
}

}  // namespace converter
