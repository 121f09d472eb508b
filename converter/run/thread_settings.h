// How a run spreads its logs over threads: as many threads as the processors
// the process may use, each parsing parts of kPartBytes (log_parts.h), unless
// the environment says otherwise.
//
//   KELVO_THREADS=N      N threads, 1 to kMaxThreads; 1 reads the logs front
//                        to back on the run's own thread, as the threads'
//                        work is checked against.
//   KELVO_PART_BYTES=N   parts of N bytes, 1 or more: tests cut logs into
//                        parts of a few lines, so that parts meet everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace converter {

inline constexpr unsigned kMaxThreads = 1024;

struct TThreadSettings {
  unsigned threads = 1;
  std::int64_t partBytes = 0;
  // What was wrong with a value given, and what is taken instead; empty
  // when nothing was.
  std::string note;
};

// The settings the two values give (null when unset), with `usable`
// processors.
TThreadSettings ParseThreadSettings(const char* threads, const char* partBytes, unsigned usable);

// The settings of this process's environment.
TThreadSettings RunThreadSettings();

}  // namespace converter
