// The set-up tests' pure parts: the sample battle, the newest clip and the
// picture comparison.
#include "tls_test/pieces.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "json/write_record.hpp"
#include "test_support/temp_dir.hpp"

namespace tls_test {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view kTeams =
    R"("teams":[{"side":"left","hostId":"tls-test-a","name":"Ava","avatar":"","score":1200.0,"top":[]},)"
    R"({"side":"right","hostId":"tls-test-b","name":"Leo","avatar":"","score":900.0,"top":[]}])";

TEST(Sample, OnlyTheActiveGiftBattleCarriesTheGift) {
  EXPECT_EQ(json::write(sample(TestKind::Gift, true, 1000)),
            R"({"active":true,"battleId":"tls-test","endsAtMs":61000.0,)" + std::string(kTeams) +
                R"(,"lastGift":{"user":"Ava","giftName":"Money Gun","icon":"","diamonds":500.0,"side":"left","atMs":1000.0}})");
  for (const auto& [kind, active] : {std::pair{TestKind::Gift, false}, std::pair{TestKind::Battle, true}})
    EXPECT_EQ(json::write(sample(kind, active, 1000)),
              R"({"active":)" + std::string(active ? "true" : "false") +
                  R"(,"battleId":"tls-test","endsAtMs":61000.0,)" + std::string(kTeams) + R"(,"lastGift":null})");
}

class NewestClip : public ::testing::Test {
 protected:
  fs::path clip(const std::string& name, std::optional<int> age_s) {
    const fs::path path = dir_.path() / name;
    std::ofstream(path) << name;
    if (age_s) fs::last_write_time(path, now_ - std::chrono::seconds(*age_s));
    return path;
  }
  // The folder's entries in the order it lists them.
  std::vector<fs::path> listed() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(dir_.path())) entries.push_back(entry.path());
    return entries;
  }

  test_support::TempDir dir_;
  const fs::file_time_type now_ = fs::file_time_type::clock::now();
};

TEST_F(NewestClip, TakesTheLatestLowerCaseMp4) {
  EXPECT_EQ(newest_clip(dir_.path()), std::nullopt);
  clip("newer.MP4", 1);
  clip("notes.txt", 0);
  EXPECT_EQ(newest_clip(dir_.path()), std::nullopt) << "capitals are no clip";
  clip("old.mp4", 100);
  const fs::path fresh = clip("fresh.mp4", 10);
  EXPECT_EQ(newest_clip(dir_.path()), fresh);
  EXPECT_EQ(newest_clip(dir_.path() / "absent"), std::nullopt);
}

TEST_F(NewestClip, AmongEqualTimesTheOneListedLaterWins) {
  clip("a.mp4", 5);
  clip("b.mp4", 5);
  clip("c.mp4", 5);
  EXPECT_EQ(newest_clip(dir_.path()), listed().back());
}

TEST_F(NewestClip, AnUnreadableTimeRanksLast) {
  const fs::path dated = clip("dated.mp4", 1000);
  // A link that leads nowhere has no time to read.
  fs::create_symlink(dir_.path() / "gone", dir_.path() / "broken.mp4");
  EXPECT_EQ(newest_clip(dir_.path()), dated);
  fs::remove(dated);
  EXPECT_EQ(newest_clip(dir_.path()), dir_.path() / "broken.mp4");
}

// Two 100 x 100 captures that differ in `pixels` pixels by `by` in every channel.
struct Pair {
  std::vector<std::uint8_t> before = std::vector<std::uint8_t>(100 * 100 * 4, 100);
  std::vector<std::uint8_t> after = before;
  Pair(int pixels, int by) {
    for (int p = 0; p < pixels; ++p)
      for (int c = 0; c < 3; ++c) after[static_cast<std::size_t>(p * 4 + c)] = static_cast<std::uint8_t>(100 + by);
  }
};

TEST(Changed, MoreThanHalfAPercentOfClearlyChangedPixels) {
  struct Case {
    int pixels, by;
    bool expected;
  };
  for (const Case c : {Case{50, 30, false}, Case{51, 30, true}, Case{10000, 24, false}, Case{10000, 25, true}}) {
    const Pair pair(c.pixels, c.by);
    EXPECT_EQ(changed(Capture{pair.before, 100, 100}, Capture{pair.after, 100, 100}), c.expected)
        << c.pixels << " pixels by " << c.by;
  }
  // Only the first three bytes of a pixel are colour.
  Pair alpha(0, 0);
  for (std::size_t at = 3; at < alpha.after.size(); at += 4) alpha.after[at] = 0;
  EXPECT_EQ(changed(Capture{alpha.before, 100, 100}, Capture{alpha.after, 100, 100}), false);
}

TEST(Changed, NullWithoutTwoCapturesOfOneSize) {
  const Pair pair(100, 100);
  const Capture full{pair.before, 100, 100};
  EXPECT_EQ(changed(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(changed(full, std::nullopt), std::nullopt);
  EXPECT_EQ(changed(full, Capture{pair.after, 50, 200}), std::nullopt);
  EXPECT_EQ(changed(full, Capture{std::span(pair.after).first(400), 100, 100}), std::nullopt);
  EXPECT_EQ(changed(Capture{{}, 0, 0}, Capture{{}, 0, 0}), std::nullopt);
}

}  // namespace
}  // namespace tls_test
