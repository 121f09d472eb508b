#include "converter/run/log_pool.h"

#include <algorithm>
#include <utility>

namespace converter {

struct TLogPool::TLog {
  std::string path;
  // Shared by the parts being parsed; closed once the last is done.
  std::shared_ptr<platform::InputFile> file;
  bool compressed = false;
  std::int64_t size = 0;
  // Set once a thread has opened the log, or failed to (openError).
  bool opened = false;
  std::exception_ptr openError;
  std::vector<TLogPart> parts;
  std::vector<char> parsed;
  std::size_t partsLeft = 0;
};

TLogPool::TLogPool(std::vector<std::string> paths, const TParseOptions& options, unsigned threads,
                   std::int64_t partBytes)
    : options_(options), partBytes_(std::max<std::int64_t>(partBytes, 1)) {
  for (std::string& path : paths) {
    logs_.push_back(std::make_unique<TLog>());
    logs_.back()->path = std::move(path);
  }
  threads = std::max(threads, 1u);
  threads_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    // No more threads to be had: those started do the work.
    if (threads_.empty()) throw;
  }
}

TLogPool::~TLogPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queued_.clear();
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::size_t TLogPool::Parts(std::size_t index) {
  TLog& log = *logs_[index];
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return log.opened; });
  if (log.openError) std::rethrow_exception(log.openError);
  return log.parts.size();
}

TLogPart& TLogPool::Part(std::size_t index, std::size_t part) {
  TLog& log = *logs_[index];
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return log.parsed[part] != 0; });
  return log.parts[part];
}

void TLogPool::Work() {
  // A thread's buffer serves every part it reads.
  mstring::TReadBuffer memory;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return stopping_ || !queued_.empty() || nextLog_ < logs_.size(); });
    if (stopping_) return;
    // The parts of the logs opened come first, so that few are open at once.
    TTask task{nextLog_, 0};
    if (!queued_.empty()) {
      task = queued_.front();
      queued_.erase(queued_.begin());
    } else {
      ++nextLog_;
    }
    lock.unlock();
    if (task.part == 0) Open(task.log);
    if (!logs_[task.log]->openError) Run(task, memory);
    lock.lock();
  }
}

void TLogPool::Open(std::size_t index) {
  TLog& log = *logs_[index];
  std::size_t count = 0;
  try {
    log.file = std::make_shared<platform::InputFile>(log.path);
    log.compressed = mstring::TFileLineReader::IsCompressed(*log.file);
    log.size = log.file->Size();
    count = log.compressed ? 1 : PartCount(log.size, partBytes_);
    log.parts.resize(count);
    log.parsed.assign(count, 0);
  } catch (...) {
    log.file.reset();
    log.openError = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    log.opened = true;
    log.partsLeft = count;
    if (count > 1) {
      std::vector<TTask> parts;
      for (std::size_t k = 1; k < count; ++k) parts.push_back({index, k});
      const auto at = std::lower_bound(queued_.begin(), queued_.end(), index,
                                       [](const TTask& t, std::size_t l) { return t.log < l; });
      queued_.insert(at, parts.begin(), parts.end());
    }
  }
  work_.notify_all();
  done_.notify_all();
}

void TLogPool::Run(const TTask& task, mstring::TReadBuffer& memory) {
  TLog& log = *logs_[task.log];
  TLogPart& part = log.parts[task.part];
  if (log.compressed) {
    ParseWholeLog(log.file, options_, memory, part);
  } else {
    try {
      const TPartRange range = PartRange(log.file, log.size, partBytes_, task.part);
      if (range.end > range.start) {
        ParseLogPart(log.file, range, options_, memory, part);
      } else {
        part.cut = range.cut;
      }
    } catch (...) {
      part.error = std::current_exception();
    }
  }
  {
    const std::lock_guard lock(mutex_);
    log.parsed[task.part] = 1;
    if (--log.partsLeft == 0) log.file.reset();
  }
  done_.notify_all();
}

}  // namespace converter
