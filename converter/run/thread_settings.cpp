/*
 * Works out thread count and part size from two environment strings and the number of usable
 * processors. Defaults are set first, and a value replaces its default only if NumberIn accepts
 * it; a refused one adds a sentence to the note and the run goes on.
 */
#include "converter/run/thread_settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "converter/run/log_parts.h"
#include "platform/platform.h"

namespace converter {
namespace {

// The value as a number from 1 to `most`, all of it digits, or 0 when it is
// none.
std::int64_t NumberIn(std::string_view text, std::int64_t most) noexcept {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing stops at the first character that is no digit, so "8x" fails the end test; a number
  // too big for 64 bits fails with an error. "-5" does parse, and the range test below turns it
  // into 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value >= 1 && value <= most ? value : 0;
}

void AddNote(std::string& note, std::string_view text) {
  // Two refused values give one note, parted by "; ".
  if (!note.empty()) note += "; ";
  note.append(text);
}

}  // namespace

TThreadSettings ParseThreadSettings(const char* threads, const char* partBytes, unsigned usable) {
  TThreadSettings settings;
  // 0 processors give 1 thread, 2000 give 1024.
  settings.threads = usable < 1 ? 1 : (usable > kMaxThreads ? kMaxThreads : usable);
  settings.partBytes = kPartBytes;
  // An empty variable counts as unset and leaves no note.
  if (threads != nullptr && *threads != '\0') {
    if (const std::int64_t n = NumberIn(threads, kMaxThreads); n != 0) {
      settings.threads = static_cast<unsigned>(n);
    } else {
      AddNote(settings.note,
              "KELVO_THREADS=" + std::string(threads) + " is no number of threads from 1 to " +
                  std::to_string(kMaxThreads) + ", taking " + std::to_string(settings.threads));
    }
  }
  if (partBytes != nullptr && *partBytes != '\0') {
    if (const std::int64_t n = NumberIn(partBytes, std::int64_t{1} << 40); n != 0) {
      settings.partBytes = n;
    } else {
      AddNote(settings.note, "KELVO_PART_BYTES=" + std::string(partBytes) +
                                 " is no size of a part, taking " + std::to_string(kPartBytes));
    }
  }
  return settings;
}

TThreadSettings RunThreadSettings() {
  return ParseThreadSettings(std::getenv("KELVO_THREADS"), std::getenv("KELVO_PART_BYTES"),
                             platform::UsableProcessors());
}

}  // namespace converter
