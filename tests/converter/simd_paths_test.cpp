#include "converter/scan/simd_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "converter/scan/text_pairs.h"
#include "converter/texts/session_texts.h"

namespace converter {
namespace {

using support::TSimdPath;

// The table has the kernels of exactly the paths of the build, and the run
// takes those of its path.
TEST(SimdPaths, TheTableHoldsThePathsOfTheBuild) {
  for (const TSimdPath path : support::kSimdPaths) {
    const TSimdKernels* kernels = KernelsOf(path);
    EXPECT_EQ(kernels != nullptr, support::BuildHasSimdPath(path)) << SimdPathName(path);
    if (kernels != nullptr) {
      EXPECT_NE(kernels->scanLines, nullptr);
      EXPECT_NE(kernels->transferMasks, nullptr);
    }
  }
  EXPECT_EQ(&RunKernels(), KernelsOf(support::RunSimdPath()));
}

// The paths besides the portable one that this machine runs, each with its
// kernels.
std::vector<std::pair<TSimdPath, const TSimdKernels*>> VectorPaths() {
  std::vector<std::pair<TSimdPath, const TSimdKernels*>> paths;
  for (const TSimdPath path : support::kSimdPaths) {
    if (path != TSimdPath::Portable && support::HasSimdPath(path)) {
      paths.emplace_back(path, KernelsOf(path));
    }
  }
  return paths;
}

// Texts whose lines every build must cut and classify as the portable one
// does: line breaks of every kind, byte pairs, whole texts, high bytes and
// NULs, at the edges of the 64-byte blocks and of the 4 KiB chunks, in runs
// that end on the edges and next to them.
std::vector<std::string> ScanInputs() {
  std::vector<std::string> pieces = {
      "\r", "\n", "\r\n", "\n\r", "\r\r", "\x80\xff\xfe", std::string(1, '\0')};
  for (std::size_t k = 0; k < scan::kTextPairs.pairCount; ++k) {
    pieces.push_back({scan::kTextPairs.pairs[k].first, scan::kTextPairs.pairs[k].second});
  }
  for (const TSessionText& t : texts::kSessionTexts) {
    if (t.lineClass != 0) pieces.emplace_back(t.text);
  }
  std::vector<std::string> inputs;
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 4095u,
                                 4096u, 4097u, 4160u, 8193u}) {
    for (const std::string& piece : pieces) {
      for (const std::size_t at :
           {std::size_t{0}, std::size_t{15}, std::size_t{31}, std::size_t{62}, std::size_t{63},
            std::size_t{64}, std::size_t{4095}, size - 1, size}) {
        if (at > size) continue;
        std::string run(size, 'a');
        run.replace(at, piece.size(), piece);
        inputs.push_back(run);
      }
    }
  }
  // Mixes of them and of every byte value, short and across chunks.
  std::mt19937 random(20240607);
  for (int round = 0; round < 400; ++round) {
    std::string run;
    const std::size_t size = random() % (round % 8 == 0 ? 9000 : 300);
    while (run.size() < size) {
      if (random() % 3 == 0) {
        run += static_cast<char>(random() % 256);
      } else {
        run += pieces[random() % pieces.size()];
      }
    }
    inputs.push_back(run);
  }
  return inputs;
}

TEST(SimdPaths, EveryLineScanCutsAndClassifiesAsThePortableOne) {
  const std::vector<std::string> inputs = ScanInputs();
  const auto portable = KernelsOf(TSimdPath::Portable)->scanLines;
  for (const auto& [path, kernels] : VectorPaths()) {
    for (const std::string& run : inputs) {
      std::vector<TLogLine> expected(run.size() + 1);
      std::vector<TLogLine> got(run.size() + 1);
      const std::size_t n = portable(run.data(), run.size(), expected.data());
      ASSERT_EQ(kernels->scanLines(run.data(), run.size(), got.data()), n)
          << SimdPathName(path) << " on " << testing::PrintToString(run);
      for (std::size_t k = 0; k < n; ++k) {
        ASSERT_EQ(got[k].text, expected[k].text) << SimdPathName(path) << " line " << k;
        ASSERT_EQ(got[k].size, expected[k].size) << SimdPathName(path) << " line " << k;
        ASSERT_EQ(got[k].classes, expected[k].classes)
            << SimdPathName(path) << " line " << k << " of " << testing::PrintToString(run);
      }
    }
  }
}

TEST(SimdPaths, EveryTransferMaskMarksAsThePortableOne) {
  const auto portable = KernelsOf(TSimdPath::Portable)->transferMasks;
  std::vector<std::string> blocks;
  // Every byte value at every place of a block, among plain bytes and among
  // delimiters.
  for (const char filler : {'a', ' '}) {
    for (int at = 0; at < 64; ++at) {
      for (int value = 0; value < 256; ++value) {
        std::string block(64, filler);
        block[static_cast<std::size_t>(at)] = static_cast<char>(value);
        blocks.push_back(block);
      }
    }
  }
  std::mt19937 random(5);
  for (int round = 0; round < 1000; ++round) {
    std::string block(64, ' ');
    for (char& c : block) c = static_cast<char>(random() % 256);
    blocks.push_back(block);
  }
  for (const auto& [path, kernels] : VectorPaths()) {
    for (const std::string& block : blocks) {
      const TTransferMasks expected = portable(block.data());
      const TTransferMasks got = kernels->transferMasks(block.data());
      ASSERT_EQ(got.delims, expected.delims)
          << SimdPathName(path) << " on " << testing::PrintToString(block);
      ASSERT_EQ(got.stops, expected.stops)
          << SimdPathName(path) << " on " << testing::PrintToString(block);
    }
  }
}

}  // namespace
}  // namespace converter
