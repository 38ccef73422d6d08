// The gift intake of a battle's last gift: which link the icon keeps, when a
// missing picture is reported, and when its download starts.
#include "gift_images/store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "testing/temp_dir.hpp"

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
  stage::Gift gift(std::string name, std::string icon, std::uint64_t id = 0) {
    stage::Gift g;
    g.gift_name = std::move(name);
    g.icon = std::move(icon);
    g.gift_id = id;
    return g;
  }
  // The icon after the intake, with the report lines written meanwhile.
  std::string ensure(stage::Gift g, std::string* report = nullptr) {
    ::testing::internal::CaptureStderr();
    store_.ensure(g, spawn_);
    const std::string written = ::testing::internal::GetCapturedStderr();
    if (report) *report = written;
    return g.icon;
  }
  void picture(std::uint64_t id) {
    std::filesystem::create_directories(store_.dir());
    std::ofstream(store_.file_of(id)) << "png";
  }

  zz_testing::TempDir dir_;
  GiftImages store_{dir_ / "gifts"};
  std::vector<Started> started_;
  Spawn spawn_ = [this](std::uint64_t id, std::optional<std::string> url) { started_.push_back({id, std::move(url)}); };
};

TEST(GiftId, GivenIdElseWellKnownNameElseZero) {
  stage::Gift gift;
  gift.gift_name = "  rOSE ";
  EXPECT_EQ(id_of(gift), 5655u);
  gift.gift_id = 9;
  EXPECT_EQ(id_of(gift), 9u);
  gift.gift_id = 0;
  gift.gift_name = "Roses";
  EXPECT_EQ(id_of(gift), 0u);
  gift.gift_name = "money gun";
  EXPECT_EQ(id_of(gift), 7168u);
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
  const stage::Gift shown = store_.for_stage(gift("finger heart", kCdnIcon));
  EXPECT_EQ(shown.icon, store_.file_of(5487).string());
  EXPECT_EQ(store_.for_stage(gift("Lion", kCdnIcon)).icon, kCdnIcon);
}

}  // namespace
}  // namespace gift_images
