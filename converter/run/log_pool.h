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
#include <thread>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/run/log_parts.h"

namespace converter {

class TLogPool {
 public:
  // Starts `threads` threads (>= 1) on the logs of `paths`, in that order.
  TLogPool(std::vector<std::string> paths, const TParseOptions& options, unsigned threads,
           std::int64_t partBytes = kPartBytes);
  // Stops the threads: what no thread has started is dropped, what one has
  // started is finished first.
  ~TLogPool();
  TLogPool(const TLogPool&) = delete;
  TLogPool& operator=(const TLogPool&) = delete;

  // The parts log `index` is cut into, once a thread has opened it; raises
  // what opening it raised (as the reader of the file would: EOSError).
  std::size_t Parts(std::size_t index);
  // Part `part` of log `index`, once it is parsed. Its records may be taken
  // away (moved); nothing else touches it.
  TLogPart& Part(std::size_t index, std::size_t part);

 private:
  struct TLog;
  // A part no thread has started yet, by log and part.
  struct TTask {
    std::size_t log;
    std::size_t part;
  };

  void Work();
  // Opens the log, cuts it, and queues its parts after the first.
  void Open(std::size_t index);
  void Run(const TTask& task, mstring::TReadBuffer& memory);

  std::vector<std::unique_ptr<TLog>> logs_;
  TParseOptions options_;
  std::int64_t partBytes_;

  std::mutex mutex_;
  // For the threads: a task is queued, or the pool stops.
  std::condition_variable work_;
  // For the taker: a log has been opened or a part parsed.
  std::condition_variable done_;
  // The tasks of logs already opened, in order, and the log whose first
  // part comes next.
  std::vector<TTask> queued_;
  std::size_t nextLog_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace converter
