#include "kelvostat/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/kelvostat/session_records.h"

namespace kelvostat {
namespace {

using record::THistRec;
using namespace test_records;

// The images in the order of their bytes: which records, however ordered.
std::vector<std::string> ByImage(const Records& records) {
  std::vector<std::string> images;
  for (const THistRec& rec : records) images.push_back(Images({rec}));
  std::sort(images.begin(), images.end());
  return images;
}

constexpr std::int32_t kNight1 = 1068336000;  // 2003-11-09
constexpr std::int32_t kNight2 = kNight1 + 86400;

TEST(AddToHistory, CountsWhatIsAddedAndWhatIsHeld) {
  const Records night1 = {Session(1, kNight1), Session(2, kNight1 + 60), Session(3, kNight1 + 60)};
  const Records night2 = {Session(1, kNight2), Session(4, kNight2 + 5)};
  // The first session of night 1 as a log cut while it was written.
  THistRec cut = night1[0];
  cut.Duration = 10;
  cut.BytesReceived = 40;
  THistRec otherFlags = night1[1];
  otherFlags.Flags = record::hfIncoming;
  struct Case {
    const char* name;
    Records held;
    Records offered;
    std::size_t added;
    std::size_t alreadyHeld;
    std::size_t near;
    Records want;
  };
  const Case cases[] = {
      {"into an empty history", {}, night1, 3, 0, 0, Sorted(night1)},
      {"nothing offered", night1, {}, 0, 0, 0, night1},
      {"a new night", night1, night2, 2, 0, 0, Sorted(Joined(night1, night2))},
      {"the same night again", night1, night1, 0, 3, 0, night1},
      {"both nights, one held", night1, Joined(night1, night2), 2, 3, 0,
       Sorted(Joined(night1, night2))},
      {"a record twice among the files", {}, Joined(night2, night2), 2, 2, 0, Sorted(night2)},
      {"held, and twice among the files", night2, Joined(night2, night2), 0, 4, 0, night2},
      {"a session cut short is added and counted",
       night1,
       {cut},
       1,
       0,
       1,
       Sorted(Joined(night1, {cut}))},
      {"one field apart is another record",
       night1,
       {otherFlags, night1[2]},
       1,
       1,
       1,
       Sorted(Joined(night1, {otherFlags}))},
      {"a near record twice is added once",
       night1,
       {cut, cut, night2[0]},
       2,
       1,
       1,
       Sorted(Joined(night1, {cut, night2[0]}))},
      // A history counted twice is kept as it is: merge --unique repairs it.
      {"held twice", Sorted(Joined(night1, night1)), night1, 0, 3, 0,
       Sorted(Joined(night1, night1))},
      {"held twice, a new night", Sorted(Joined(night1, night1)), night2, 2, 0, 0,
       Sorted(Joined(Sorted(Joined(night1, night1)), night2))},
  };
  for (const Case& c : cases) {
    const HistoryAddition result = AddToHistory(c.held, c.offered);
    EXPECT_EQ(result.Added, c.added) << c.name;
    EXPECT_EQ(result.AlreadyHeld, c.alreadyHeld) << c.name;
    EXPECT_EQ(result.NearDuplicates, c.near) << c.name;
    EXPECT_EQ(Images(result.Records), Images(c.want)) << c.name;
  }
}

TEST(AddToHistory, NearRecordsSpanTheirStartTimes) {
  const Records held = {Session(1, kNight1), Session(2, kNight2), Session(3, kNight2 + 99)};
  const Records offered = {Session(2, kNight2, 7), Session(1, kNight1, 7), Session(3, kNight1, 7)};
  const HistoryAddition result = AddToHistory(held, offered);
  EXPECT_EQ(result.Added, 3u);
  EXPECT_EQ(result.NearDuplicates, 2u);
  EXPECT_EQ(result.FirstNearStart, kNight1);
  EXPECT_EQ(result.LastNearStart, kNight2);
}

// Records of equal keys stand as the converter's sort leaves them when the
// held records come first and the added ones after them in the order they
// were offered, whichever of them were already held: many sessions of one
// start and address, told apart by their bytes, against the plain rule.
TEST(AddToHistory, AgreesWithThePlainRuleOnRecordsOfSharedKeys) {
  std::mt19937 random(5);
  const auto some = [&random](std::size_t count) {
    Records records;
    for (std::size_t k = 0; k < count; ++k) {
      records.push_back(Session(static_cast<std::uint16_t>(random() % 3),
                                kNight1 + static_cast<std::int32_t>(random() % 4),
                                static_cast<std::int32_t>(random() % 12)));
    }
    return records;
  };
  for (int round = 0; round < 20; ++round) {
    const Records held = Sorted(some(300));
    const Records offered = some(300);
    Records added;
    std::size_t near = 0;
    for (std::size_t k = 0; k < offered.size(); ++k) {
      const auto same = [&](const THistRec& r) {
        return std::memcmp(&r, &offered[k], sizeof r) == 0;
      };
      const bool before =
          std::any_of(held.begin(), held.end(), same) ||
          std::any_of(offered.begin(), offered.begin() + static_cast<std::ptrdiff_t>(k), same);
      if (before) continue;
      added.push_back(offered[k]);
      const bool sameSession = std::any_of(held.begin(), held.end(), [&](const THistRec& r) {
        return r.Node == offered[k].Node && r.StartTime == offered[k].StartTime;
      });
      if (sameSession) ++near;
    }
    const HistoryAddition result = AddToHistory(held, offered);
    EXPECT_EQ(result.Added, added.size());
    EXPECT_EQ(result.AlreadyHeld, offered.size() - added.size());
    EXPECT_EQ(result.NearDuplicates, near);
    EXPECT_EQ(Images(result.Records), Images(Sorted(Joined(held, added)))) << round;
  }
}

TEST(KeepEachOnce, KeepsTheFirstOfEachImageInItsPlace) {
  const THistRec a = Session(1, kNight1);
  const THistRec b = Session(1, kNight1, 5);  // a's session, other bytes
  const THistRec c = Session(2, kNight2);
  EXPECT_EQ(Images(KeepEachOnce({a, b, a, c, b, a})), Images({a, b, c}));
  EXPECT_EQ(Images(KeepEachOnce({c, c})), Images({c}));
  EXPECT_TRUE(KeepEachOnce({}).empty());
  // Kept once in the converter's order, the records of a history and a
  // night are what adding the night gives; a history counted twice holds
  // each of its records once again.
  const Records night1 = Sorted({a, b, Session(3, kNight1 + 1)});
  const Records night2 = {c, b, Session(4, kNight2)};
  const HistoryAddition once = AddToHistory(night1, night2);
  EXPECT_EQ(Images(Sorted(KeepEachOnce(Joined(night1, night2)))), Images(once.Records));
  const Records twice = Sorted(Joined(once.Records, night2));
  EXPECT_EQ(twice.size(), 8u);
  EXPECT_EQ(ByImage(KeepEachOnce(twice)), ByImage(once.Records));
}

TEST(LockFileName, BesideTheOutputWithinTheLongestName) {
  EXPECT_EQ(LockFileName("ip.bin"), "ip.bin.lock");
  const std::string dir = std::string("stat") + platform::kDirSeparator;
  EXPECT_EQ(LockFileName(dir + "ip.bin"), dir + "ip.bin.lock");
  // The longest name the directory takes, which on Windows the length of
  // its full path bounds as well.
  const std::size_t limit = std::min<std::size_t>(platform::NameLengthLimit("stat"), 300);
  const std::string longest(limit - 5, 'a');
  EXPECT_EQ(LockFileName(dir + longest), dir + longest + ".lock");
  EXPECT_EQ(LockFileName(dir + longest + "bcdef"), dir + longest + ".lock");
}

}  // namespace
}  // namespace kelvostat
