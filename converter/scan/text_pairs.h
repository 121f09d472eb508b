// The byte pairs the line scan looks for, and where each text of a line
// class holds its pair: made from the texts (session_texts.h) when the
// program is compiled.
//
// The scan marks every place where one of at most eight byte pairs begins,
// and compares texts only there: a text is looked for where its pair
// stands, at the pair's offset in it. The pairs are chosen text by text, in
// the order of the classes' bits:
//   - a pair already chosen for an earlier text, where the text holds one
//     (the first place it does);
//   - else the first pair of the text that begins with a capital letter: a
//     capital followed by a small letter is rare in a log outside the
//     texts themselves;
//   - else the first pair that does not begin with a blank.
// A new pair's first byte is never one that an earlier pair begins with, so
// the first byte of a place tells which pair stands there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/texts/session_texts.h"

namespace converter::scan {

struct TBytePair {
  char first;
  char second;
};

// The longest text of a line class, in bytes.
consteval std::size_t LongestClassText() {
  std::size_t most = 0;
  for (std::size_t k = 0; k < kClassTexts.count; ++k) {
    if (kClassTexts.texts[k].text.size() > most) most = kClassTexts.texts[k].text.size();
  }
  return most;
}
inline constexpr std::size_t kLongestClassText = LongestClassText();

// A text of a line class as the kernels compare it: plain bytes.
struct TPlacedText {
  char bytes[kLongestClassText];
  std::size_t size;
  std::ptrdiff_t offset;  // where its pair begins in it
  std::uint16_t lineClass;
  std::size_t pair;  // into TTextPairs::pairs
};

struct TTextPairs {
  TBytePair pairs[8];
  std::size_t pairCount = 0;
  TPlacedText texts[16];  // those of pair 0, then of pair 1, ...
  std::size_t textCount = 0;
  // The texts of pair k are texts[from[k]] to texts[from[k + 1] - 1].
  std::size_t from[9];
  // The furthest a text begins before its pair, and ends after the pair's
  // first byte.
  std::ptrdiff_t before = 0;
  std::ptrdiff_t after = 0;
};

consteval bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

// Where in text the pair stands first, or npos.
consteval std::size_t PlaceOf(std::string_view text, const TBytePair& pair) {
  for (std::size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] == pair.first && text[at + 1] == pair.second) return at;
  }
  return std::string_view::npos;
}

consteval TTextPairs MakeTextPairs() {
  TTextPairs t{};
  std::size_t pairOf[16] = {};
  std::size_t placeOf[16] = {};
  const auto firstIsFree = [&t](char c) {
    for (std::size_t k = 0; k < t.pairCount; ++k) {
      if (t.pairs[k].first == c) return false;
    }
    return true;
  };
  for (std::size_t c = 0; c < kClassTexts.count; ++c) {
    const std::string_view text = kClassTexts.texts[c].text;
    std::size_t pair = t.pairCount;
    std::size_t place = std::string_view::npos;
    for (std::size_t k = 0; k < t.pairCount; ++k) {
      const std::size_t at = PlaceOf(text, t.pairs[k]);
      if (at < place) {
        place = at;
        pair = k;
      }
    }
    for (int pass = 0; pass < 2 && place == std::string_view::npos; ++pass) {
      for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        const char first = text[at];
        if ((pass == 0 ? IsCapital(first) : first != ' ') && firstIsFree(first)) {
          place = at;
          break;
        }
      }
    }
    if (place == std::string_view::npos) throw "a text of a line class holds no pair of its own";
    if (pair == t.pairCount) {
      if (t.pairCount == 8) throw "more than eight byte pairs";
      t.pairs[t.pairCount++] = {text[place], text[place + 1]};
    }
    pairOf[c] = pair;
    placeOf[c] = place;
  }
  // The texts grouped by their pair, each group in the order of the bits.
  for (std::size_t k = 0; k < t.pairCount; ++k) {
    t.from[k] = t.textCount;
    for (std::size_t c = 0; c < kClassTexts.count; ++c) {
      if (pairOf[c] != k) continue;
      const TSessionText& s = kClassTexts.texts[c];
      TPlacedText& p = t.texts[t.textCount++];
      for (std::size_t b = 0; b < s.text.size(); ++b) p.bytes[b] = s.text[b];
      p.size = s.text.size();
      p.offset = static_cast<std::ptrdiff_t>(placeOf[c]);
      p.lineClass = s.lineClass;
      p.pair = k;
      if (p.offset > t.before) t.before = p.offset;
      const auto after = static_cast<std::ptrdiff_t>(p.size) - p.offset;
      if (after > t.after) t.after = after;
    }
  }
  for (std::size_t k = t.pairCount; k < 9; ++k) t.from[k] = t.textCount;
  return t;
}
inline constexpr TTextPairs kTextPairs = MakeTextPairs();

// What the scan relies on.
consteval bool EveryTextHoldsItsPair() {
  for (std::size_t k = 0; k < kTextPairs.textCount; ++k) {
    const TPlacedText& p = kTextPairs.texts[k];
    const TBytePair& pair = kTextPairs.pairs[p.pair];
    if (p.offset < 0 || static_cast<std::size_t>(p.offset) + 2 > p.size ||
        p.bytes[p.offset] != pair.first || p.bytes[p.offset + 1] != pair.second) {
      return false;
    }
  }
  return true;
}
static_assert(EveryTextHoldsItsPair(), "every text holds its pair at its offset");

// A place's first byte tells its pair: TextsAt compares that pair's texts
// only.
consteval bool EachPairHasAFirstByteOfItsOwn() {
  for (std::size_t j = 0; j < kTextPairs.pairCount; ++j) {
    for (std::size_t k = j + 1; k < kTextPairs.pairCount; ++k) {
      if (kTextPairs.pairs[j].first == kTextPairs.pairs[k].first) return false;
    }
  }
  return true;
}
static_assert(EachPairHasAFirstByteOfItsOwn(), "no two pairs begin with the same byte");

consteval bool EveryClassTextIsPlaced() {
  std::uint32_t classes = 0;
  for (std::size_t k = 0; k < kTextPairs.textCount; ++k) classes |= kTextPairs.texts[k].lineClass;
  return kTextPairs.textCount == kClassTexts.count && classes == (1u << kClassTexts.count) - 1;
}
static_assert(EveryClassTextIsPlaced(), "every text of a line class is placed at a pair");

// The bounds the scan takes for the texts around a pair hold every text.
consteval bool BoundsHoldEveryText() {
  for (std::size_t k = 0; k < kTextPairs.textCount; ++k) {
    const TPlacedText& p = kTextPairs.texts[k];
    if (p.offset > kTextPairs.before ||
        static_cast<std::ptrdiff_t>(p.size) - p.offset > kTextPairs.after) {
      return false;
    }
  }
  return true;
}
static_assert(BoundsHoldEveryText(), "the bounds hold every text around its pair");

// No text of a line class holds a line break, so a text found around a
// pair lies wholly in the pair's line; and no pair holds a NUL, which pads
// the last block of a run.
consteval bool NoTextHoldsALineBreakOrAPairANul() {
  for (std::size_t k = 0; k < kTextPairs.textCount; ++k) {
    const TPlacedText& p = kTextPairs.texts[k];
    for (std::size_t b = 0; b < p.size; ++b) {
      if (p.bytes[b] == '\r' || p.bytes[b] == '\n') return false;
    }
  }
  for (std::size_t k = 0; k < kTextPairs.pairCount; ++k) {
    if (kTextPairs.pairs[k].first == '\0' || kTextPairs.pairs[k].second == '\0') return false;
  }
  return true;
}
static_assert(NoTextHoldsALineBreakOrAPairANul(), "no line break in a text, no NUL in a pair");

}  // namespace converter::scan
