// The advisory lock, on each system's own calls: two openings of one lock
// file within a process exclude each other as two processes do (flock binds
// an open file, LockFileEx a handle), so one test program shows the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

class LockDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("kelvo-lock-" + std::to_string(random()) + "-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(LockDir, OneHolderAtATimeAndTheFileIsLeftAsItWas) {
  // A missing lock file is made, empty; one that is there keeps its bytes.
  for (const bool present : {false, true}) {
    const std::string name = Path(present ? "present.lock" : "missing.lock");
    if (present) std::ofstream(name, std::ios::binary) << "kept";
    {
      auto first = platform::FileLock::TryToTake(name);
      ASSERT_NE(first, nullptr) << name;
      EXPECT_EQ(platform::FileLock::TryToTake(name), nullptr) << name;
      EXPECT_EQ(platform::FileLock::TryToTake(name), nullptr) << name;
    }
    auto again = platform::FileLock::TryToTake(name);
    EXPECT_NE(again, nullptr) << name;
    again.reset();
    ASSERT_TRUE(fs::is_regular_file(name));
    EXPECT_EQ(ReadFile(name), present ? "kept" : "");
  }
  // Each lock file is its own.
  const auto a = platform::FileLock::TryToTake(Path("a.lock"));
  const auto b = platform::FileLock::TryToTake(Path("b.lock"));
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
}

TEST_F(LockDir, TheSecondTakerWaitsUntilTheFirstLetsGo) {
  const std::string name = Path("history.bin.lock");
  auto held = std::make_unique<platform::FileLock>(name);
  std::atomic<bool> taken{false};
  std::atomic<bool> released{false};
  bool takenAfterRelease = false;
  std::thread second([&] {
    platform::FileLock lock(name);
    takenAfterRelease = released.load();
    taken = true;
  });
  // However long the first holds it, the second does not have it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken.load());
  released = true;
  held.reset();
  second.join();
  EXPECT_TRUE(taken.load());
  EXPECT_TRUE(takenAfterRelease);
}

TEST_F(LockDir, ALockFileThatCannotBeMadeOrIsNoPlainFileIsAnError) {
  fs::create_directory(dir_ / "dir.lock");
  for (const std::string& name : {Path("dir.lock"), Path("no-such-dir/x.lock")}) {
    EXPECT_THROW(platform::FileLock lock(name), platform::EOSError) << name;
    EXPECT_THROW(platform::FileLock::TryToTake(name), platform::EOSError) << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
}

}  // namespace
