#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "converter/scan/line_class.h"
#include "converter/scan/line_scan.h"
#include "converter/scan/text_pairs.h"
#include "converter/texts/session_texts.h"
#include "tests/converter/on_asked_simd_path.h"

namespace converter {
namespace {

struct TExpected {
  std::string line;
  std::uint16_t classes;
};

// The lines as the line reader cuts them, each with the texts a plain
// search finds in it.
std::vector<TExpected> Expected(const std::string& run) {
  std::vector<TExpected> lines;
  std::size_t at = 0;
  do {
    std::size_t end = at;
    while (end < run.size() && run[end] != '\r' && run[end] != '\n') ++end;
    TExpected e{run.substr(at, end - at), 0};
    for (const TSessionText& t : texts::kSessionTexts) {
      if (t.lineClass != 0 && e.line.find(t.text) != std::string::npos) e.classes |= t.lineClass;
    }
    lines.push_back(e);
    at = end;
    if (at < run.size())
      at += run[at] == '\r' && at + 1 < run.size() && run[at + 1] == '\n' ? 2u : 1u;
  } while (at < run.size());
  return lines;
}

void ExpectScansAgree(const std::string& run) {
  const std::vector<TExpected> expected = Expected(run);
  std::vector<TLogLine> out(run.size() + 1);
  const std::size_t n = ScanLines(run.data(), run.size(), out.data());
  ASSERT_EQ(n, expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_EQ(std::string_view(out[i].text, out[i].size), expected[i].line) << "line " << i;
    ASSERT_EQ(out[i].classes, expected[i].classes) << "line " << i;
  }
}

using LineScan = OnAskedSimdPath;

TEST_F(LineScan, TerminatorsAsTheLineReaderCutsThem) {
  // Bytes after the last terminator are one more line; a run that ends with
  // one has none after it; an empty run is one empty line.
  for (const std::string run :
       {"", "a", "a\r\n", "a\r\nb", "\n\r", "\r\r\n\n", "a\rb\nc\r\nd", "\r", "\n", "x\r\n\r\n"}) {
    ExpectScansAgree(run);
  }
  // A CR LF across two blocks and across the scan's chunks of 4 KiB, a CR
  // that ends a block and the run, runs of whole blocks.
  for (const std::size_t before : {62u, 63u, 64u, 127u, 4095u, 4096u, 8191u}) {
    const std::string a(before, 'a');
    for (const std::string& run : {a + "\r\nb", a + "\r", a + "\n", a + "\r\n", a + "b"}) {
      ExpectScansAgree(run);
    }
  }
  // Runs where every byte ends a line or every other byte begins a pair,
  // for more than one chunk.
  ExpectScansAgree(std::string(9000, '\n'));
  ExpectScansAgree(std::string(9000, '\r'));
  std::string pairs;
  while (pairs.size() < 9000) pairs += "Se";
  ExpectScansAgree(pairs);
  ExpectScansAgree(pairs + "\n" + pairs);
  std::vector<TLogLine> out(4);
  EXPECT_EQ(ScanLines("a\r\nb\r\n", 6, out.data()), 2u);
  EXPECT_EQ(ScanLines("", 0, out.data()), 1u);
  EXPECT_EQ(out[0].size, 0u);
}

// Generated runs: every text whole, cut short and in the wrong case, the
// byte pairs the scan looks for on their own, CRs and LFs in every order,
// NULs and high bytes, at every place of the 64-byte blocks and across them.
TEST_F(LineScan, FindsWhatAPlainSearchFinds) {
  std::mt19937 random(20031109);
  const std::vector<std::string> pieces = [] {
    std::vector<std::string> p;
    for (const TSessionText& t : texts::kSessionTexts) {
      if (t.lineClass == 0) continue;
      p.emplace_back(t.text);
      p.emplace_back(t.text.substr(0, t.text.size() - 1));
      p.emplace_back(t.text.substr(1));
      std::string lower(t.text);
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      p.push_back(lower);
    }
    for (std::size_t k = 0; k < scan::kTextPairs.pairCount; ++k) {
      p.push_back({scan::kTextPairs.pairs[k].first, scan::kTextPairs.pairs[k].second});
    }
    for (const char* s : {"\r", "\n", "\r\n", "\n\r", "\xff\x80", "  ", "x", "'"}) {
      p.emplace_back(s);
    }
    p.emplace_back(std::string(1, '\0'));
    return p;
  }();
  for (int round = 0; round < 3000; ++round) {
    std::string run;
    // Every tenth run is long enough to cross a chunk or more.
    const int parts = static_cast<int>(random() % (round % 10 == 0 ? 400 : 40));
    for (int k = 0; k < parts; ++k) {
      if (random() % 4 == 0) {
        run.append(random() % 70, static_cast<char>('a' + random() % 26));
      } else {
        run += pieces[random() % pieces.size()];
      }
    }
    ExpectScansAgree(run);
    if (HasFailure()) {
      ADD_FAILURE() << "round " << round;
      return;
    }
  }
}

TEST_F(LineScan, ClassifyLineAgreesWithTheScan) {
  const std::string line = "  09 Nov 2003 15:22:01 Sending 'A' Sent A Part of 'x' Received";
  std::vector<TLogLine> out(line.size() + 1);
  ASSERT_EQ(ScanLines(line.data(), line.size(), out.data()), 1u);
  EXPECT_EQ(out[0].classes, ClassifyLine(line));
  EXPECT_EQ(out[0].classes, lcSending | lcSent | lcPartOf);
}

}  // namespace
}  // namespace converter
