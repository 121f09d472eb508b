#include "support/simd_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace support {
namespace {

TSimdPath Widest() {
  TSimdPath widest = TSimdPath::Portable;
  for (const TSimdPath path : kSimdPaths) {
    if (HasSimdPath(path)) widest = path;
  }
  return widest;
}

// A path the processor runs is one the build has; the portable one is
// always there, and the run takes the path its request gives.
TEST(SimdPath, ThePathsOfTheBuildAndTheProcessor) {
  EXPECT_TRUE(BuildHasSimdPath(TSimdPath::Portable));
  EXPECT_TRUE(HasSimdPath(TSimdPath::Portable));
  for (const TSimdPath path : kSimdPaths) {
    if (HasSimdPath(path)) {
      EXPECT_TRUE(BuildHasSimdPath(path)) << SimdPathName(path);
    }
    EXPECT_EQ(kSimdPaths[SimdPathIndex(path)], path);
  }
  EXPECT_EQ(RunSimdPath(), PathFor(RunSimdRequest()));
#if defined(__x86_64__)
  EXPECT_TRUE(HasSimdPath(TSimdPath::Sse2)) << "every x86-64 has SSE2";
#endif
#if defined(__aarch64__) && defined(__GNUC__)
  EXPECT_TRUE(HasSimdPath(TSimdPath::Neon)) << "every 64-bit ARM has NEON";
#endif
}

// NEON is ARM's alone: a build for another processor has no NEON kernels,
// and its processor is none that runs them. On 32-bit ARM the path is there
// where the build has it and the processor says it runs it (or the whole
// build is for NEON).
TEST(SimdPath, NeonOnArmAlone) {
#if !defined(__arm__) && !defined(__aarch64__)
  EXPECT_FALSE(BuildHasSimdPath(TSimdPath::Neon));
  EXPECT_FALSE(HasSimdPath(TSimdPath::Neon));
  EXPECT_FALSE(platform::ProcessorHasNeon());
#elif defined(__aarch64__)
  EXPECT_TRUE(platform::ProcessorHasNeon());
#elif defined(__ARM_NEON)
  EXPECT_EQ(HasSimdPath(TSimdPath::Neon), BuildHasSimdPath(TSimdPath::Neon));
#else
  EXPECT_EQ(HasSimdPath(TSimdPath::Neon),
            BuildHasSimdPath(TSimdPath::Neon) && platform::ProcessorHasNeon());
#endif
  EXPECT_EQ(SimdPathName(TSimdPath::Neon), "neon");
}

// KELVO_SIMD's values: a path's name exactly, or nothing; anything else, and
// a path this machine lacks, leaves the run on the widest path with a note.
TEST(SimdPath, AskedPathOrTheWidestWithANote) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    const TSimdRequest r = ParseSimdRequest(value);
    EXPECT_EQ(r.kind, TSimdRequest::None);
    EXPECT_EQ(PathFor(r), Widest());
    EXPECT_EQ(SimdRequestNote(r), "");
  }
  const std::string widest(SimdPathName(Widest()));
  for (const char* value : {"AVX2", "avx512", "sse2 ", "auto"}) {
    const TSimdRequest r = ParseSimdRequest(value);
    EXPECT_EQ(r.kind, TSimdRequest::Unknown) << value;
    EXPECT_EQ(PathFor(r), Widest()) << value;
    EXPECT_EQ(SimdRequestNote(r), "KELVO_SIMD=" + std::string(value) +
                                      " names no path (portable, sse2, avx2, neon); taking " +
                                      widest);
  }
  for (const TSimdPath path : kSimdPaths) {
    const std::string name(SimdPathName(path));
    const TSimdRequest r = ParseSimdRequest(name.c_str());
    ASSERT_EQ(r.kind, TSimdRequest::Path) << name;
    EXPECT_EQ(r.path, path);
    if (HasSimdPath(path)) {
      EXPECT_EQ(PathFor(r), path);
      EXPECT_EQ(SimdRequestNote(r), "");
    } else {
      EXPECT_EQ(PathFor(r), Widest());
      EXPECT_EQ(SimdRequestNote(r), "KELVO_SIMD=" + name + ": this build or processor has no " +
                                        name + "; taking " + widest);
    }
  }
}

}  // namespace
}  // namespace support
