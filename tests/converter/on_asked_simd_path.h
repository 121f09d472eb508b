// A fixture for the tests that run on the path KELVO_SIMD asks for (the
// widest one when it asks for none); CI runs every unit test once per path.
// A path the build or the processor lacks would leave them on another one,
// so they are skipped with the run's note.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/simd_path.h"

namespace converter {

class OnAskedSimdPath : public testing::Test {
 protected:
  void SetUp() override {
    const std::string note = support::SimdRequestNote(support::RunSimdRequest());
    if (!note.empty()) GTEST_SKIP() << note;
  }
};

}  // namespace converter
