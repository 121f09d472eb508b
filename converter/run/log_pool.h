// The logs of a run parsed on a pool of threads, ahead of the run that takes
// their records in log order.
//
// Each log is opened by the first thread that comes to it and cut into parts
// (log_parts.h); the threads take the parts of the earliest log first, so
// that few logs are open at a time. The parts' records are handed out as
// they were parsed; joined in log and part order they are exactly the
// records one thread reading the logs front to back takes, once the first
// records of each part have the flags of the call line before it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/run/log_parts.h"
#include "platform/platform.h"

namespace converter {

class TLogPool {
 public:
  // Starts `threads` threads (>= 1) on the logs of `paths`, in that order,
  // taking the parts of a log in batches of at least `batchBytes` of it.
  TLogPool(std::vector<std::string> paths, const TParseOptions& options, unsigned threads,
           std::int64_t partBytes = kPartBytes, std::int64_t batchBytes = kBatchBytes);
  // Stops the threads: what no thread has started is dropped, what one has
  // started is finished first.
  ~TLogPool();
  TLogPool(const TLogPool&) = delete;
  TLogPool& operator=(const TLogPool&) = delete;

  // The batches of parts log `index` is cut into, once a thread has opened
  // it; raises what opening it raised (as the reader of the file would:
  // EOSError), or what stopped a thread of the pool.
  std::size_t Parts(std::size_t index);
  // Batch `part` of log `index`, its parts joined, once it is parsed. Its
  // records may be taken away (moved); nothing else touches it.
  TLogPart& Part(std::size_t index, std::size_t part);

 private:
  struct TLog;
  // What a thread does next: open log `log` and parse its first batch, or
  // parse batch `part` of a log already open.
  struct TTask {
    std::size_t log = 0;
    std::size_t part = 0;
    bool open = false;
  };

  void Work();
  // Takes the next task, under the lock; false when there is none yet.
  bool Take(TTask& task);
  // Opens the log and cuts it into batches. False when the thread gives the
  // task back (see Work).
  bool Open(const TTask& task, std::unique_lock<std::mutex>& lock);
  bool Run(const TTask& task, io::TReadBuffer& memory, std::unique_lock<std::mutex>& lock);
  // Under the lock: the log's file is closed, which an open waiting for a
  // file may now have.
  void FileClosed();

  std::vector<std::unique_ptr<TLog>> logs_;
  TParseOptions options_;
  std::int64_t partBytes_;
  std::int64_t batchBytes_;

  std::mutex mutex_;
  // For the threads: a task is ready, or the pool stops.
  std::condition_variable work_;
  // For the taker: a log has been opened or a batch parsed.
  std::condition_variable done_;
  // Every log before nextLog_ has been handed out to be opened, but for
  // those given back (their state says so); firstBusy_ is the first log
  // that may have batches left to hand out.
  std::size_t nextLog_ = 0;
  std::size_t firstBusy_ = 0;
  // The threads still taking work.
  unsigned working_ = 0;
  // Files of the logs open now, opens under way, opens waiting for a file
  // to be closed, and a count of the files closed and opens failed.
  std::size_t openFiles_ = 0;
  std::size_t opening_ = 0;
  std::size_t waitingForFile_ = 0;
  std::uint64_t fileEvents_ = 0;
  // A thread has run out of memory: compressed logs are decompressed by
  // their reads, not ahead on threads of their own.
  bool lean_ = false;
  // What stopped a thread outside any task.
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::vector<platform::Thread> threads_;
};

}  // namespace converter
