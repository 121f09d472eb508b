#include "converter/scan/transfer_text.h"

#include "converter/scan/transfer_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "converter/texts/session_texts.h"
#include "support/char_set.h"
#include "support/text.h"
#include "tests/converter/on_asked_simd_path.h"

namespace converter {
namespace {

using TransferText = OnAskedSimdPath;

// Words and file names as the word rules give them, for texts of every
// length up to the limit, with the delimiters and path stops everywhere and
// words across the 64-byte blocks the masks are made of.
TEST_F(TransferText, WordsAndNamesAsTheWordRulesGiveThem) {
  const support::TCharSet delims(texts::kTransferDelims);
  const std::string alphabet =
      std::string(texts::kTransferDelims) + std::string(texts::kPathStops) + "\\-ab.,0";
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % (TTransferText::kMaxSize + 1), 'x');
    const int spread = 1 + static_cast<int>(random() % 8);
    for (char& c : text) {
      if (static_cast<int>(random() % 8) < spread) c = alphabet[random() % alphabet.size()];
    }
    // The text alone, and the text in memory that may be read past it (with
    // bytes after it that would be words of their own).
    const std::string memory = text + std::string(64, 'y');
    const std::string_view inMemory(memory.data(), text.size());
    TTransferText alone(text);
    TTransferText inPlace(inMemory, memory.data() + memory.size());
    for (int n = 1; n <= 4; ++n) {
      const std::string_view word =
          support::ExtractWordView(static_cast<std::uint16_t>(n), text, delims);
      const std::string name = support::FileNameOfPath(word);
      for (TTransferText* t : {&alone, &inPlace}) {
        ASSERT_EQ(t->Word(n), word) << round << " word " << n;
        ASSERT_EQ(t->FileNameOf(n), name) << round << " name " << n;
      }
    }
  }
}

// The masks mark the bytes a byte-by-byte test marks.
TEST_F(TransferText, MasksMarkEveryDelimiterAndPathStop) {
  const std::string alphabet =
      std::string(texts::kTransferDelims) + std::string(texts::kPathStops) + "ab" + '\0';
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    char block[64];
    for (char& c : block) {
      c = random() % 2 == 0 ? alphabet[random() % alphabet.size()]
                            : static_cast<char>(random() % 256);
    }
    TTransferMasks plain{0, 0};
    for (int k = 0; k < 64; ++k) {
      if (texts::kTransferDelims.find(block[k]) != std::string_view::npos)
        plain.delims |= std::uint64_t{1} << k;
      if (texts::kPathStops.find(block[k]) != std::string_view::npos)
        plain.stops |= std::uint64_t{1} << k;
    }
    const TTransferMasks m = TransferMasks(block);
    ASSERT_EQ(m.delims, plain.delims) << "round " << round;
    ASSERT_EQ(m.stops, plain.stops) << "round " << round;
  }
}

}  // namespace
}  // namespace converter
