// Whether an existing file can be a binary log: the rule by which the
// converter and kelvostat refuse to write one over a file of another kind (a
// log, a page, notes), so that arguments given the wrong way round lose no
// file. Both programs say the refusal in the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace record {

// How many records at the start of an existing file are looked at.
inline constexpr std::size_t kRecordsLookedAt = 1024;

// Whether a file of `size` bytes that begins with `head` (its first bytes, up
// to kRecordsLookedAt records) can be a binary log: whole records only, and no
// flags the converter never writes. An empty file is one.
bool LooksLikeBinaryLog(std::int64_t size, std::string_view head) noexcept;

// The same for the plain file of that name and size, its head read from the
// file. A file that cannot be read is not judged (true): whatever is done
// with it next fails on its own terms.
bool PlainFileLooksLikeBinaryLog(const std::string& name, std::int64_t size);

// The refusal of an output that is no binary log.
std::string NotABinaryLogOutputMessage(const std::string& name);

}  // namespace record
