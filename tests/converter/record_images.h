// A sink that keeps the records it takes as their file images, so that a
// difference between two runs shows every field.
#pragma once

#include <string>
#include <vector>

#include "converter/rules/session_parser.h"
#include "record/hist_rec.h"

namespace converter {

struct TImages final : TSessionSink {
  std::vector<std::string> images;
  void Take(const record::THistRec& rec) override {
    unsigned char image[record::kHistRecSize];
    record::EncodeHistRec(rec, image);
    images.emplace_back(reinterpret_cast<const char*>(image), sizeof image);
  }
};

}  // namespace converter
