#include "io/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/simd_path.h"

namespace io {
namespace {

using support::TSimdPath;

// The block scans of the paths that this machine runs.
std::vector<std::pair<TSimdPath, TBreakBlockKernel>> Kernels() {
  std::vector<std::pair<TSimdPath, TBreakBlockKernel>> kernels;
  for (const TSimdPath path : support::kSimdPaths) {
    EXPECT_EQ(BreakBlockKernel(path) != nullptr, support::BuildHasSimdPath(path));
    if (support::HasSimdPath(path)) kernels.emplace_back(path, BreakBlockKernel(path));
  }
  EXPECT_EQ(RunBreakBlockKernel(), BreakBlockKernel(support::RunSimdPath()));
  return kernels;
}

// Every byte value at every place of the second of three blocks, among
// bytes that are no break, among breaks (a mask of every bit but one or
// two) and among breaks further on; high bytes with the low bits of a CR or
// an LF (0x8D, 0x8A) are none.
TEST(ByteScan, EveryBlockScanFindsThePortableBlocksAndMasks) {
  std::vector<std::string> texts;
  for (const char filler : {'a', '\0', '\x8d', '\x8a', '\r'}) {
    for (std::size_t at = 64; at < 128; ++at) {
      for (int value = 0; value < 256; ++value) {
        std::string text(192, filler);
        text[at] = static_cast<char>(value);
        texts.push_back(text);
        text[191] = '\n';
        texts.push_back(text);
      }
    }
  }
  std::mt19937 random(17);
  for (int round = 0; round < 2000; ++round) {
    std::string text(192, 'x');
    for (char& c : text) {
      const auto r = random() % 64;
      c = r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>(random() % 256);
    }
    texts.push_back(text);
  }
  const TBreakBlockKernel portable = BreakBlockKernel(TSimdPath::Portable);
  for (const auto& [path, kernel] : Kernels()) {
    for (const std::string& text : texts) {
      for (std::size_t blocks = 0; blocks <= 3; ++blocks) {
        const TBreakBlock expected = portable(text.data(), blocks);
        const TBreakBlock got = kernel(text.data(), blocks);
        ASSERT_EQ(got.block, expected.block) << SimdPathName(path) << " " << blocks;
        ASSERT_EQ(got.mask, expected.mask) << SimdPathName(path) << " " << blocks;
      }
    }
  }
}

// The first CR or LF at `from` or later in text[0, size), plainly.
std::size_t PlainNext(const std::string& text, std::size_t size, std::size_t from) {
  for (std::size_t k = from; k < size; ++k) {
    if (text[k] == '\r' || text[k] == '\n') return k;
  }
  return size;
}

// The scanner on every path finds what a plain search finds, asked for the
// next break after the last, for every place, and in steps that jump over
// blocks, also when the text is shortened in the middle of a scan. The
// texts end on the blocks' edges and next to them; bytes past a text's end
// are breaks that must not be found.
TEST(ByteScan, ScannerFindsWhatAPlainSearchFinds) {
  std::mt19937 random(29);
  std::vector<std::string> texts;
  for (const std::size_t size : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 200u, 1000u, 5000u}) {
    for (const int density : {0, 1, 8, 64}) {
      std::string text(size, 'a');
      for (char& c : text) {
        const auto r = static_cast<int>(random() % 512);
        c = r < density ? (r % 3 == 0 ? '\n' : '\r') : static_cast<char>(random() % 256);
        if (c == '\r' || c == '\n') c = r < density ? c : '\x8d';
      }
      texts.push_back(text);
    }
  }
  for (const auto& [path, kernel] : Kernels()) {
    for (const std::string& text : texts) {
      const std::string memory = text + std::string(64, '\n');
      TLineBreakScanner scanner(kernel);
      for (const std::size_t step : {0u, 1u, 7u, 64u, 100u, 1000u}) {
        for (const bool shorten : {false, true}) {
          std::size_t size = text.size();
          scanner.Reset(memory.data(), size);
          std::size_t from = 0;
          while (from <= size) {
            if (shorten && from >= text.size() / 2 && size == text.size()) {
              size = text.size() / 2 + text.size() / 8;
              scanner.Shorten(size);
            }
            const std::size_t got = scanner.Next(from);
            ASSERT_EQ(got, PlainNext(memory, size, from))
                << SimdPathName(path) << " size " << text.size() << " step " << step << " from "
                << from << (shorten ? " shortened" : "");
            from = step == 0 ? got + 1 : from + step;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace io
