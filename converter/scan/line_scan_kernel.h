// The scan of line_scan.h, written once for every instruction set: only the
// block masks differ. Included by the files that build one scan each; each
// instantiates these templates with a tag type of its own, local to that
// file, so that code built for one instruction set never stands in for
// another's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "converter/scan/line_scan.h"
#include "converter/scan/text_pairs.h"

namespace converter::scan {

// Every text of TLineClass holds one of these byte pairs at a known offset
// (text_pairs.h). The block scans mark where a pair begins; TextsAt then
// tells which texts stand there.
inline constexpr std::size_t kPairCount = kTextPairs.pairCount;
inline constexpr const TBytePair (&kPairs)[8] = kTextPairs.pairs;

// For each byte, the pairs it begins (first) or ends (second), as bits.
struct TPairTables {
  std::uint8_t first[256];
  std::uint8_t second[256];
};

consteval TPairTables MakePairTables() {
  TPairTables t{};
  for (std::size_t k = 0; k < kPairCount; ++k) {
    t.first[static_cast<unsigned char>(kPairs[k].first)] |= static_cast<std::uint8_t>(1 << k);
    t.second[static_cast<unsigned char>(kPairs[k].second)] |= static_cast<std::uint8_t>(1 << k);
  }
  return t;
}
inline constexpr TPairTables kPairTables = MakePairTables();

// Which pairs a byte can begin or end, by its low and its high half: a
// byte begins pair k when both halves' entries hold bit k. Each bit is one
// pair's, so the halves find exactly the pairs' bytes.
struct TNibbleTables {
  std::uint8_t firstLow[16], firstHigh[16], secondLow[16], secondHigh[16];
};

consteval TNibbleTables MakeNibbleTables() {
  TNibbleTables t{};
  for (std::size_t k = 0; k < kPairCount; ++k) {
    const auto bit = static_cast<std::uint8_t>(1 << k);
    const auto first = static_cast<unsigned char>(kPairs[k].first);
    const auto second = static_cast<unsigned char>(kPairs[k].second);
    t.firstLow[first & 15] |= bit;
    t.firstHigh[first >> 4] |= bit;
    t.secondLow[second & 15] |= bit;
    t.secondHigh[second >> 4] |= bit;
  }
  return t;
}
inline constexpr TNibbleTables kNibbles = MakeNibbleTables();

// The masks of one block: CRs, LFs, and the places where a pair begins.
struct TBlockMasks {
  std::uint64_t cr;
  std::uint64_t lf;
  std::uint64_t pairs;
};

// The masks of the n bytes at p, byte by byte (n <= 64). A pair needs its
// second byte inside the n + 1 bytes that `next` says may be read.
template <class Isa>
TBlockMasks PortableMasks(const char* p, std::size_t n, bool next) noexcept {
  TBlockMasks m{0, 0, 0};
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(p[k]);
    m.cr |= std::uint64_t{c == '\r'} << k;
    m.lf |= std::uint64_t{c == '\n'} << k;
    if (kPairTables.first[c] != 0 && (k + 1 < n || next) &&
        (kPairTables.first[c] & kPairTables.second[static_cast<unsigned char>(p[k + 1])]) != 0) {
      m.pairs |= std::uint64_t{1} << k;
    }
  }
  return m;
}

// Whether text k of kTextPairs stands around p, its pair at p, inside
// [begin, end); with `bounded` false the caller knows that every text
// around p lies inside. Its last byte is compared first: where its pair
// stands on its own, that one mostly differs. Plain bytes and memcmp only:
// nothing here may call an inline function that other files build too.
template <class Isa, bool bounded, std::size_t k>
bool TextAt(const char* begin, const char* end, const char* p) noexcept {
  constexpr const TPlacedText& t = kTextPairs.texts[k];
  constexpr auto size = static_cast<std::ptrdiff_t>(t.size);
  if (bounded && !(p - begin >= t.offset && end - p + t.offset >= size)) return false;
  const char* const at = p - t.offset;
  return at[size - 1] == t.bytes[size - 1] && std::memcmp(at, t.bytes, t.size) == 0;
}

// The classes of pair j's texts that stand around p.
template <class Isa, bool bounded, std::size_t j, std::size_t... k>
std::uint16_t PairTextsAt(const char* begin, const char* end, const char* p,
                          std::index_sequence<k...>) noexcept {
  constexpr std::size_t from = kTextPairs.from[j];
  return static_cast<std::uint16_t>(
      (0 | ... |
       (TextAt<Isa, bounded, from + k>(begin, end, p) ? kTextPairs.texts[from + k].lineClass : 0)));
}

// The texts of TLineClass that stand around the pair beginning at p, within
// [begin, end): those of the pair that p's byte begins. No text holds a CR
// or an LF, so a text found here lies wholly in the line that holds p.
template <class Isa, bool bounded, std::size_t... j>
std::uint16_t TextsAtIn(const char* begin, const char* end, const char* p,
                        std::index_sequence<j...>) noexcept {
  std::uint16_t bits = 0;
  (void)((p[0] == kPairs[j].first &&
          (bits = PairTextsAt<Isa, bounded, j>(
               begin, end, p,
               std::make_index_sequence<kTextPairs.from[j + 1] - kTextPairs.from[j]>()),
           true)) ||
         ...);
  return bits;
}

template <class Isa, bool bounded>
[[gnu::noinline]] std::uint16_t TextsAtIn(const char* begin, const char* end,
                                          const char* p) noexcept {
  return TextsAtIn<Isa, bounded>(begin, end, p, std::make_index_sequence<kPairCount>());
}

// The texts begin at most this far before their pair and end at most this
// far after its first byte.
inline constexpr std::ptrdiff_t kTextsBefore = kTextPairs.before;
inline constexpr std::ptrdiff_t kTextsAfter = kTextPairs.after;

template <class Isa>
std::uint16_t TextsAt(const char* begin, const char* end, const char* p) noexcept {
  if (p - begin >= kTextsBefore && end - p >= kTextsAfter) {
    return TextsAtIn<Isa, false>(begin, end, p);
  }
  return TextsAtIn<Isa, true>(begin, end, p);
}

// The next bytes of the read buffer are asked for while these are scanned.
inline constexpr std::ptrdiff_t kPrefetchAhead = 2048;

// The scan works a chunk of this many bytes at a time: first the block
// masks of the whole chunk give the places of its line ends and of its
// pairs, then the texts are compared at those places and the lines written
// out. Keeping the two apart leaves the block loop without a branch that
// depends on where lines end or pairs stand, which the processor cannot
// foresee.
inline constexpr std::size_t kChunkBytes = 4096;

// The line a pair stands in, counted from the chunk's first, and where the
// pair begins in the chunk.
struct TCandidate {
  std::uint16_t at;
  std::uint16_t line;
};

// Hands emit(k, place) the place of the k-th bit of `bits`. The first two
// are handed over whether or not they are there (place 63 then, and the
// lists have room for two more), so a block with no more than two costs no
// branch on their number.
template <class Isa, class Emit>
inline void AppendPlaces(std::uint64_t bits, Emit&& emit) noexcept {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  emit(0, __builtin_ctzll(bits | kTop));
  bits &= bits - 1;
  emit(1, __builtin_ctzll(bits | kTop));
  bits &= bits - 1;
  for (int k = 2; bits != 0; bits &= bits - 1) emit(k++, __builtin_ctzll(bits));
}

// The scan itself. Isa::Masks(p) gives the masks of the 64 bytes at p, and
// may read the byte after them.
template <class Isa>
std::size_t ScanLinesWith(const char* text, std::size_t size, TLogLine* out) noexcept {
  const char* const end = text + size;
  const char* lineStart = text;
  std::uint16_t classes = 0;  // of the line begun in an earlier chunk
  TLogLine* line = out;
  std::uint64_t crCarry = 0;  // the block before ended with a CR

  std::uint16_t ends[kChunkBytes + 2];
  TCandidate candidates[kChunkBytes + 2];
  std::uint16_t lineClasses[kChunkBytes + 1];

  for (const char* chunk = text; chunk < end; chunk += kChunkBytes) {
    const auto bytes = static_cast<std::size_t>(end - chunk) < kChunkBytes
                           ? static_cast<std::size_t>(end - chunk)
                           : kChunkBytes;
    std::size_t endCount = 0;
    std::size_t candidateCount = 0;
    for (std::size_t at = 0; at < bytes; at += 64) {
      const char* const b = chunk + at;
      TBlockMasks m;
      if (end - b > 64) {
        if (end - b > kPrefetchAhead) __builtin_prefetch(b + kPrefetchAhead);
        m = Isa::Masks(b);
      } else {
        // The last block, from a copy with zeros after it: no zero is a line
        // break or a byte of a pair.
        char last[128] = {};
        std::memcpy(last, b, static_cast<std::size_t>(end - b));
        m = Isa::Masks(last);
      }
      // An LF right after a CR belongs to that CR's line end.
      const std::uint64_t blockEnds = m.cr | (m.lf & ~((m.cr << 1) | crCarry));
      crCarry = m.cr >> 63;
      const auto firstLine = static_cast<std::uint16_t>(endCount);
      AppendPlaces<Isa>(blockEnds, [&](int k, int place) {
        ends[endCount + static_cast<std::size_t>(k)] =
            static_cast<std::uint16_t>(at + static_cast<std::size_t>(place));
      });
      AppendPlaces<Isa>(m.pairs, [&](int k, int place) {
        const std::uint64_t before = blockEnds & ((std::uint64_t{1} << place) - 1);
        candidates[candidateCount + static_cast<std::size_t>(k)] = {
            static_cast<std::uint16_t>(at + static_cast<std::size_t>(place)),
            static_cast<std::uint16_t>(firstLine + __builtin_popcountll(before))};
      });
      endCount += static_cast<std::size_t>(__builtin_popcountll(blockEnds));
      candidateCount += static_cast<std::size_t>(__builtin_popcountll(m.pairs));
    }

    lineClasses[0] = classes;
    std::memset(lineClasses + 1, 0, endCount * sizeof lineClasses[0]);
    for (std::size_t k = 0; k < candidateCount; ++k) {
      lineClasses[candidates[k].line] |= TextsAt<Isa>(text, end, chunk + candidates[k].at);
    }
    for (std::size_t k = 0; k < endCount; ++k) {
      const char* const lineEnd = chunk + ends[k];
      *line++ = {lineStart, static_cast<std::size_t>(lineEnd - lineStart), lineClasses[k]};
      // A CR's LF may be the next chunk's first byte.
      const bool crLf = *lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n';
      lineStart = lineEnd + 1 + (crLf ? 1 : 0);
    }
    classes = lineClasses[endCount];
  }
  if (lineStart < end || size == 0) {
    *line++ = {lineStart, static_cast<std::size_t>(end - lineStart), classes};
  }
  return static_cast<std::size_t>(line - out);
}

}  // namespace converter::scan
