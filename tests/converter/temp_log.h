// A test whose log is a file of its own in the temporary directory, written
// by the test and removed after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace converter {

class TempLogTest : public testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }

  // Makes the log hold `text` alone; its path.
  const std::string& Write(const std::string& text) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    return path_;
  }

 private:
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("kelvo-parts-" + std::to_string(std::random_device()()) + ".log"))
                          .string();
};

// A line that closes a session, after which a part may start.
inline constexpr const char* kClosing = "  09 Nov 2003 10:00:00 Session aborted";

}  // namespace converter
