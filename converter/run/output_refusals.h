// Outputs the converter refuses to write over, told before anything is
// deleted: a user who gives the arguments the wrong way round, or lets the
// shell expand the log pattern into them, loses no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace converter {

// How many records at the start of an existing output are looked at.
inline constexpr std::size_t kRecordsLookedAt = 1024;

// Whether a file of `size` bytes that begins with `head` (its first bytes, up
// to kRecordsLookedAt records) can be a binary log: whole records only, and no
// flags the converter never writes. An empty file is one.
bool LooksLikeBinaryLog(std::int64_t size, std::string_view head) noexcept;

// Why the output must not be written over, as the run's stop message, or an
// empty text when it may be. `directory` is the log pattern's directory, as
// the logs are opened from it.
std::string OutputRefusal(const std::string& pattern, const std::string& directory,
                          const std::string& output);

}  // namespace converter
