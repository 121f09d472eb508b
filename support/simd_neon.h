// NEON's vectors, as the kernels written once for every instruction set use
// them (simd_sse2.h), on little-endian ARM: 64-bit ARM, which always has
// NEON, and 32-bit ARM, whose kernel files alone are built for NEON and are
// called only where the processor has it (simd_path.h).
//
// A NEON register holds 16 bytes, but NEON has no instruction that gathers
// the top bits of a vector's bytes into a number, as SSE2's movemask does:
// gathering them takes a few pairwise additions, and gathering those of four
// registers at once costs little more than those of one. A vector here is
// therefore four registers, the 64 bytes of a whole block, and Bits gives
// the 64 bits of a block in one gather. Included only by the NEON kernel
// files: code built for one instruction set must never stand in for
// another's.
#pragma once

#if !defined(__ARM_NEON)
#error "a NEON kernel file is built for NEON"
#endif
#if defined(__ARM_BIG_ENDIAN)
#error "the NEON kernels gather their bits for little-endian ARM"
#endif

#include <arm_neon.h>

#include <cstdint>

namespace support::simd {

struct TNeon {
  // Bytes 16k to 16k + 15 of the block in val[k].
  using TVector = uint8x16x4_t;
  static constexpr int kBytes = 64;

  static TVector Load(const char* p) noexcept {
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    return {{vld1q_u8(b), vld1q_u8(b + 16), vld1q_u8(b + 32), vld1q_u8(b + 48)}};
  }
  static TVector Splat(char c) noexcept {
    const uint8x16_t v = vdupq_n_u8(static_cast<std::uint8_t>(c));
    return {{v, v, v, v}};
  }
  static TVector Zero() noexcept { return Splat('\0'); }
  // 0xFF where the bytes are the same, 0 elsewhere.
  static TVector Equal(TVector a, TVector b) noexcept {
    return {{vceqq_u8(a.val[0], b.val[0]), vceqq_u8(a.val[1], b.val[1]),
             vceqq_u8(a.val[2], b.val[2]), vceqq_u8(a.val[3], b.val[3])}};
  }
  static TVector Or(TVector a, TVector b) noexcept {
    return {{vorrq_u8(a.val[0], b.val[0]), vorrq_u8(a.val[1], b.val[1]),
             vorrq_u8(a.val[2], b.val[2]), vorrq_u8(a.val[3], b.val[3])}};
  }
  static TVector And(TVector a, TVector b) noexcept {
    return {{vandq_u8(a.val[0], b.val[0]), vandq_u8(a.val[1], b.val[1]),
             vandq_u8(a.val[2], b.val[2]), vandq_u8(a.val[3], b.val[3])}};
  }
  // Each byte's low and high four bits, as a byte.
  static TVector LowNibbles(TVector v) noexcept {
    const uint8x16_t low = vdupq_n_u8(15);
    return {{vandq_u8(v.val[0], low), vandq_u8(v.val[1], low), vandq_u8(v.val[2], low),
             vandq_u8(v.val[3], low)}};
  }
  static TVector HighNibbles(TVector v) noexcept {
    return {{vshrq_n_u8(v.val[0], 4), vshrq_n_u8(v.val[1], 4), vshrq_n_u8(v.val[2], 4),
             vshrq_n_u8(v.val[3], 4)}};
  }

  // A table of 16 bytes, and each byte of `index` (0 to 15) looked up in it:
  // one lookup of 16 bytes on 64-bit ARM, two of 8 on 32-bit ARM.
#if defined(__aarch64__)
  using TTable = uint8x16_t;
  static TTable Table(const std::uint8_t (&t)[16]) noexcept {
    return vld1q_u8(t);
  }
  static uint8x16_t Lookup16(TTable table, uint8x16_t index) noexcept {
    return vqtbl1q_u8(table, index);
  }
#else
  using TTable = uint8x8x2_t;
  static TTable Table(const std::uint8_t (&t)[16]) noexcept {
    return {{vld1_u8(t), vld1_u8(t + 8)}};
  }
  static uint8x16_t Lookup16(TTable table, uint8x16_t index) noexcept {
    return vcombine_u8(vtbl2_u8(table, vget_low_u8(index)), vtbl2_u8(table, vget_high_u8(index)));
  }
#endif
  static TVector Lookup(TTable table, TVector index) noexcept {
    return {{Lookup16(table, index.val[0]), Lookup16(table, index.val[1]),
             Lookup16(table, index.val[2]), Lookup16(table, index.val[3])}};
  }

  // The top bit of each byte, byte k as bit k, of a vector whose every byte
  // is 0xFF or 0, as Equal and the Or and And of its results give them.
  // Each byte keeps the bit of its place in its eight (1, 2, 4, ... 128),
  // and three rounds of pairwise sums add up the eights into the bytes of
  // the mask: the sums of distinct bits never carry.
  static std::uint64_t Bits(TVector v) noexcept {
    const uint8x16_t places = vreinterpretq_u8_u64(vdupq_n_u64(0x8040201008040201u));
    const uint8x16_t b0 = vandq_u8(v.val[0], places);
    const uint8x16_t b1 = vandq_u8(v.val[1], places);
    const uint8x16_t b2 = vandq_u8(v.val[2], places);
    const uint8x16_t b3 = vandq_u8(v.val[3], places);
#if defined(__aarch64__)
    const uint8x16_t fours = vpaddq_u8(vpaddq_u8(b0, b1), vpaddq_u8(b2, b3));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(fours, fours)), 0);
#else
    const uint8x8_t twos0 = vpadd_u8(vget_low_u8(b0), vget_high_u8(b0));
    const uint8x8_t twos1 = vpadd_u8(vget_low_u8(b1), vget_high_u8(b1));
    const uint8x8_t twos2 = vpadd_u8(vget_low_u8(b2), vget_high_u8(b2));
    const uint8x8_t twos3 = vpadd_u8(vget_low_u8(b3), vget_high_u8(b3));
    const uint8x8_t eights = vpadd_u8(vpadd_u8(twos0, twos1), vpadd_u8(twos2, twos3));
    return vget_lane_u64(vreinterpret_u64_u8(eights), 0);
#endif
  }
};

}  // namespace support::simd
