// The gift intake of a battle's last gift: which link the icon keeps, when a
// missing picture is reported, and when its download starts.
#include "gift_images/store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace gift_images {
namespace {

constexpr const char* kCdnIcon = "https://p16-webcast.tiktokcdn.com/rose.png";

struct Started {
  std::uint64_t id;
  std::optional<std::string> url;
  bool operator==(const Started&) const = default;
};

class Intake : public ::testing::Test {
 protected:
  stage_battle::Gift gift(std::string name, std::string icon, std::uint64_t id = 0) {
    stage_battle::Gift g;
    g.gift_name = std::move(name);
    g.icon = std::move(icon);
    g.gift_id = id;
    return g;
  }
  // The icon after the intake, with the report lines written meanwhile.
  std::string ensure(stage_battle::Gift g, std::string* report = nullptr) {
    test_support::capture_log();
    store_.ensure(g, spawn_);
    const std::string written = test_support::captured_log();
    if (report) *report = written;
    return g.icon;
  }
  void picture(std::uint64_t id) {
    std::filesystem::create_directories(store_.dir());
    std::ofstream(store_.file_of(id)) << "png";
  }

  test_support::TempDir dir_;
  GiftImages store_{dir_ / "gifts"};
  std::vector<Started> started_;
  Spawn spawn_ = [this](std::uint64_t id, std::optional<std::string> url) { started_.push_back({id, std::move(url)}); };
};

TEST(GiftId, GivenIdElseWellKnownNameElseZero) {
  struct Case {
    std::uint64_t given;
    std::string name;
    std::uint64_t id;
  };
  const std::vector<Case> cases = {
      {0, "  rOSE ", 5655},
      {9, "Rose", 9},
      {42, "Rose", 42},
      {0, "Roses", 0},
      {0, "money gun", 7168},
      {0, "\u00a0 mOnEy GuN\t", 7168},  // Unicode white space around it
      {0, "MoneyGun", 0},
      {0, "R\u00f3se", 0},  // only ASCII letters are compared without case
      {0, "R\u00c9SE", 0},
      {0, "Galaxy", 11046},
      {0, "", 0},
  };
  for (const Case& c : cases) {
    stage_battle::Gift gift;
    gift.gift_id = c.given;
    gift.gift_name = c.name;
    EXPECT_EQ(id_of(gift), c.id) << c.name;
  }
  EXPECT_EQ(known_ids(), (std::vector<std::uint64_t>{5655, 5487, 5879, 5586, 7168, 11046, 6369}));
}

TEST(Learn, OnlyAllowedHttpsLinksOfRealIds) {
  test_support::TempDir dir;
  GiftImages store(dir / "gifts");
  const std::vector<std::pair<std::uint64_t, std::string>> refused = {
      {0, kCdnIcon},
      {1, "http://p16-webcast.tiktokcdn.com/rose.png"},
      {2, "https://p16-webcast.tiktokcdn.com:8443/rose.png"},
      {3, "https://user@p16-webcast.tiktokcdn.com/rose.png"},
      {4, "https://eviltiktokcdn.com/rose.png"},
      {5, ""},
  };
  for (const auto& [id, url] : refused) {
    store.learn(id, url);
    EXPECT_EQ(store.learned(id), std::nullopt) << url;
  }
  store.learn(6, kCdnIcon);
  store.learn(6, "https://zarnell.app/six.png");
  EXPECT_EQ(store.learned(6), "https://zarnell.app/six.png");
}

TEST(Learn, AtTheBoundAKnownIdIsReplacedAndANewOneEmptiesTheRest) {
  test_support::TempDir dir;
  GiftImages store(dir / "gifts");
  const auto url = [](std::uint64_t id) { return "https://zarnell.app/" + std::to_string(id) + ".png"; };
  for (std::uint64_t id = 1; id <= kKeptEntries; ++id) store.learn(id, url(id));
  store.learn(7, url(7000));
  EXPECT_EQ(store.learned(7), url(7000));
  EXPECT_EQ(store.learned(1000), url(1000));
  store.learn(1001, url(1001));
  EXPECT_EQ(store.learned(1001), url(1001));
  EXPECT_EQ(store.learned(7), std::nullopt);
  EXPECT_EQ(store.learned(1000), std::nullopt);
}

TEST_F(Intake, IconHostsAndLearnedLinks) {
  // An unknown gift on a picture host: kept, nothing reported or fetched.
  std::string report;
  EXPECT_EQ(ensure(gift("Mystery", kCdnIcon), &report), kCdnIcon);
  EXPECT_EQ(report, "");
  EXPECT_TRUE(started_.empty());

  // A known id learns its link and fetches with it; an icon elsewhere later
  // takes the learned link.
  EXPECT_EQ(ensure(gift("Rose", kCdnIcon)), kCdnIcon);
  EXPECT_EQ(started_, (std::vector<Started>{{5655, kCdnIcon}}));
  EXPECT_EQ(ensure(gift("Rose", "https://elsewhere.example/rose.png")), kCdnIcon);
  for (const char* off_host : {"http://p16-webcast.tiktokcdn.com/a.png", "https://p16-webcast.tiktokcdn.com:8443/a.png",
                               "/local/file.img", ""})
    EXPECT_EQ(ensure(gift("Mystery", off_host), &report), "") << off_host;
}

TEST_F(Intake, MissingPictureIsReportedOncePerKey) {
  std::string report;
  ensure(gift("Odd \"one\"\\\n", "https://elsewhere.example/x.png"), &report);
  EXPECT_EQ(report, "stage gift 0 \"Odd \\\"one\\\"\\\\\\n\": no picture, drawing the gem\n");
  ensure(gift("Odd \"one\"\\\n", ""), &report);
  EXPECT_EQ(report, "");
  ensure(gift("", "", 42), &report);
  EXPECT_EQ(report, "stage gift 42 \"\": no picture, drawing the gem\n");
  EXPECT_EQ(started_, (std::vector<Started>{{42, std::nullopt}}));  // by id, through the web service

  // 999 keys are kept; the set is emptied once it holds 1000, and the first key is reported again.
  for (int i = 0; i < 997; ++i) ensure(gift("gift " + std::to_string(i), ""));
  ensure(gift("Odd \"one\"\\\n", ""), &report);
  EXPECT_EQ(report, "");
  ensure(gift("one more", ""), &report);
  EXPECT_NE(report, "");
  ensure(gift("Odd \"one\"\\\n", ""), &report);
  EXPECT_NE(report, "");
}

TEST_F(Intake, OneDownloadPerIdAtATimeAndNoneForAStoredPicture) {
  ensure(gift("Rose", ""));
  ensure(gift("Rose", ""));
  EXPECT_EQ(started_.size(), 1u);
  store_.done(5655);
  ensure(gift("Rose", ""));
  EXPECT_EQ(started_.size(), 2u);

  picture(5487);
  std::string report;
  ensure(gift("Finger Heart", ""), &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(started_.size(), 2u);
  const stage_battle::Gift shown = store_.for_stage(gift("finger heart", kCdnIcon));
  EXPECT_EQ(shown.icon, store_.file_of(5487).string());
  EXPECT_EQ(store_.for_stage(gift("Lion", kCdnIcon)).icon, kCdnIcon);
}

}  // namespace
}  // namespace gift_images
