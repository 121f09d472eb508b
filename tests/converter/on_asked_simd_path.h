// A fixture for the tests of the line scan and the transfer masks, which run
// on the path KELVO_SIMD asks for (the widest one when it asks for none); CI
// runs them once per path. A path the build or the processor lacks would
// leave them on another one, so they are skipped with the run's note.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "converter/scan/simd_paths.h"

namespace converter {

class OnAskedSimdPath : public testing::Test {
 protected:
  void SetUp() override {
    const std::string note = SimdRequestNote(RunSimdRequest());
    if (!note.empty()) GTEST_SKIP() << note;
  }
};

}  // namespace converter
