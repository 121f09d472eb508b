// ExtractWord and ExtractWordView over arbitrary text, word numbers and
// delimiter sets, against a plain split of the text into words.
//
// Input: two bytes of word number, one byte of delimiter count k, k
// delimiter bytes, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "support/char_set.h"
#include "support/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Small word numbers matter most; the high byte is kept rare.
  const auto n = static_cast<std::uint16_t>(data[0] | (data[1] > 250 ? data[1] << 8 : 0));
  const std::size_t k = data[2] < size - 3 ? data[2] : size - 3;
  const std::string_view delimBytes(reinterpret_cast<const char*>(data + 3), k);
  const std::string text(reinterpret_cast<const char*>(data + 3 + k), size - 3 - k);
  const support::TCharSet delims(delimBytes);

  bool isDelim[256] = {};
  for (const char c : delimBytes) isDelim[static_cast<unsigned char>(c)] = true;
  for (int c = 0; c < 256; ++c) {
    FUZZ_CHECK(delims.Contains(static_cast<unsigned char>(c)) == isDelim[c]);
  }

  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < text.size();) {
    if (isDelim[static_cast<unsigned char>(text[i])]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !isDelim[static_cast<unsigned char>(text[end])]) ++end;
    words.push_back(std::string_view(text).substr(i, end - i));
    i = end;
  }

  const std::string_view word = support::ExtractWordView(n, text, delims);
  if (n == 0 || n > words.size()) {
    FUZZ_CHECK(word.empty());
  } else {
    const std::string_view want = words[n - 1u];
    // The very bytes of the text, not a copy of equal ones.
    FUZZ_CHECK(word.data() == want.data() && word.size() == want.size());
  }
  FUZZ_CHECK(support::ExtractWord(n, text, delims) == word);
  return 0;
}
