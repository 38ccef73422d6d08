// A battle report through the stage with fake neighbours: its limits, the
// podcast drop, the hold of a live battle, the late gift and the show mode's
// scene.
#include "stage/battle_report.hpp"

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

#include "json/read.hpp"
#include "stage_fixture.hpp"
#include "test_support/held_clock.hpp"

namespace stage {
namespace {

// Milliseconds since 1970. A double holds whole numbers of this size exactly, so offsets as small
// as 1 ms are not rounded away.
constexpr double kNow = 1'700'000'000'000;

// Calls the report function with recording hooks and a clock the tests set, so each rule about
// time is checked without waiting.
class BattleReport : public StageTest {
 protected:
  // A battle of `teams` teams with `fans` fans each, ending at `ends`, with a
  // Rose (id 5655) on a picture host given at `gift_at`.
  static stage_battle::BattleState battle(bool active, double ends = kNow + 10'000, std::size_t teams = 2, std::size_t fans = 1,
                            std::optional<double> gift_at = std::nullopt) {
    stage_battle::BattleState b;
    b.active = active;
    b.battle_id = "b1";
    b.ends_at_ms = ends;
    b.teams.resize(teams);
    for (stage_battle::Team& team : b.teams) team.top.resize(fans);
    stage_battle::Gift gift;
    gift.user = "ann";
    gift.gift_name = "Rose";
    gift.icon = "https://p16.tiktokcdn.com/rose.png";
    gift.at_ms = gift_at;
    b.last_gift = gift;
    return b;
  }

  std::expected<bool, api::ApiError> report(stage_battle::BattleState b, bool test, double now = kNow) {
    // The clock is set anew for each report, so a test moves time forwards or back through `now`.
    // The explicit cast is needed because a fractional duration does not convert to the system
    // clock's whole ticks by itself.
    const std::chrono::duration<double, std::milli> since_1970(now);
    clock_->set_wall(std::chrono::system_clock::time_point{
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since_1970)});
    return stage_battle(*stage_, std::move(b), test, hooks_);
  }

  // The battle line the renderer would get, read back.
  std::optional<stage_battle::BattleState> line() const {
    // Empty until a first line is sent. Reading the text back checks what the renderer receives,
    // which can differ from the stored battle.
    const auto text = stage_->output().last_battle();
    if (!text) return std::nullopt;
    const auto value = json::parse(*text);
    return json::read<stage_battle::Reported<stage_battle::BattleState>>(*value->if_object()->find("battle")).value();
  }

  std::shared_ptr<Stage> stage_ = open();
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::shared_ptr<showmode::Current> show_mode_ = std::make_shared<showmode::Current>();
  std::vector<bool> put_on_;
  std::vector<std::string> noted_;
  std::vector<std::uint64_t> downloads_;
  // Must stay below the clock and the show mode: members are initialised in order, and the hooks
  // copy both pointers.
  BattleHooks hooks_{
      .download = [this](std::uint64_t id, std::optional<std::string>) { downloads_.push_back(id); },
      .note_gifter = [this](const stage_battle::Gift& gift) { noted_.push_back(gift.user); },
      .show_mode = show_mode_,
      .put_on = [this](bool in_battle) { put_on_.push_back(in_battle); },
      .clock = clock_,
  };
};

TEST_F(BattleReport, TooLargeChangesNothing) {
  // One team more than the limit of 4, then one fan more than the limit of 10 per team.
  for (const auto& [teams, fans] : {std::pair<std::size_t, std::size_t>{5, 1}, {2, 11}}) {
    const auto taken = report(battle(true, kNow, teams, fans), false);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message, kBattleTooLarge);
  }
  EXPECT_FALSE(stage_->output().last_battle());
  EXPECT_FALSE(stage_->battle());
  EXPECT_TRUE(noted_.empty());
  // Exactly 4 teams with 10 fans each still passes.
  EXPECT_TRUE(report(battle(true, kNow, 4, 10), false).value());
}

TEST_F(BattleReport, LiveReportsNoteTheGifterAndTheThresholdTestReportsDoNot) {
  ASSERT_TRUE(stage_->change(parse(R"({"gifts":{"streamFrom":1000}})")));
  EXPECT_TRUE(report(battle(false), true).value());
  // A test report gets no threshold even though the settings hold one, and its gifter is not
  // noted.
  EXPECT_FALSE(stage_->battle()->last_gift->big_from);
  EXPECT_TRUE(noted_.empty());
  EXPECT_TRUE(report(battle(false), false).value());
  EXPECT_EQ(stage_->battle()->last_gift->big_from, 1000);
  EXPECT_EQ(line()->last_gift->big_from, 1000);
  EXPECT_EQ(noted_, std::vector<std::string>{"ann"});
  EXPECT_EQ(downloads_, std::vector<std::uint64_t>{5655});  // one download for both reports
}

TEST_F(BattleReport, PodcastModeDropsTheGiftOfLiveBattlesOnly) {
  // The mode removes the gift from live reports, in the stored battle and in the line alike; a
  // test battle keeps its gift.
  showmode::set_current(*show_mode_, showmode::Mode::Podcast);
  EXPECT_TRUE(report(battle(false), true).value());
  EXPECT_TRUE(stage_->battle()->last_gift);
  EXPECT_TRUE(report(battle(false), false).value());
  EXPECT_FALSE(stage_->battle()->last_gift);
  EXPECT_FALSE(line()->last_gift);
}

TEST_F(BattleReport, ALiveBattleHoldsTheStageAgainstTestBattles) {
  // The battle ends after 10,000 ms, but the hold lasts at least 60,000 ms, so the later time
  // counts.
  EXPECT_TRUE(report(battle(true, kNow + 10'000), false).value());
  stage_battle::BattleState test = battle(false);
  test.battle_id = "test";
  // One millisecond before the hold ends. The refusal is the value false, not an error, and the
  // live battle stays in place.
  EXPECT_FALSE(report(test, true, kNow + 59'999).value());
  EXPECT_EQ(stage_->battle()->battle_id, "b1");
  EXPECT_EQ(line()->battle_id, "b1");
  EXPECT_TRUE(report(test, true, kNow + 60'000).value());
  EXPECT_EQ(stage_->battle()->battle_id, "test");

  // A later end time holds longer; an inactive live report ends the hold at once.
  EXPECT_TRUE(report(battle(true, kNow + 120'000), false).value());
  // The battle's end at 120,000 ms now lies beyond the minimum hold, so a test battle at 100,000
  // ms is still refused.
  EXPECT_FALSE(report(test, true, kNow + 100'000).value());
  EXPECT_TRUE(report(battle(false), false).value());
  // Accepted at the very time the long hold was set, because the inactive report reset it to 0.
  EXPECT_TRUE(report(test, true).value());
}

TEST_F(BattleReport, ALateGiftReachesOnlyTheClassicStyle) {
  for (const char* style : {"classic", "flat"}) {
    ASSERT_TRUE(stage_->change(parse(std::string(R"({"monitor":{"battleStyle":")") + style + R"("}})")));
    // The battle ends at kNow and the gift comes 5 ms later. The stored battle drops it in both
    // styles; the line still carries it in the classic one.
    EXPECT_TRUE(report(battle(false, kNow, 2, 1, kNow + 5), false).value());
    EXPECT_FALSE(stage_->battle()->last_gift) << style;
    EXPECT_EQ(line()->last_gift.has_value(), std::string(style) == "classic") << style;
  }
  // Not late: at the end, or while the show output runs.
  EXPECT_TRUE(report(battle(false, kNow, 2, 1, kNow), false).value());
  // A gift at the exact end time still belongs to the battle. The style is "flat" by now, so it is
  // not the classic exception that keeps it.
  EXPECT_TRUE(stage_->battle()->last_gift);
  ShowOutputView show;
  show.running = [] { return true; };
  stage_->keep_show_output(show);
  // The same gift, 5 ms late, is kept once the show output runs, even in the flat style.
  EXPECT_TRUE(report(battle(false, kNow, 2, 1, kNow + 5), false).value());
  EXPECT_TRUE(line()->last_gift);
}

TEST_F(BattleReport, BattleModeSceneChangesOncePerChange) {
  showmode::set_current(*show_mode_, showmode::Mode::Battle);
  EXPECT_TRUE(report(battle(true), true).value());
  EXPECT_FALSE(show_mode_->in_battle.load());  // a test battle never changes it
  report(battle(true), false);
  // A repeat of the same state, which must not call put_on again.
  report(battle(true), false);
  EXPECT_TRUE(show_mode_->in_battle.load());
  report(battle(false), false);
  EXPECT_EQ(put_on_, (std::vector<bool>{true, false}));
  showmode::set_current(*show_mode_, showmode::Mode::Solo);
  report(battle(true), false);
  // Outside battle mode the scene is left alone, so the count stays at 2, but the in_battle flag
  // still follows the live report.
  EXPECT_EQ(put_on_.size(), 2u);
  EXPECT_TRUE(show_mode_->in_battle.load());
}

TEST_F(BattleReport, TheLineShowsADownloadedPicture) {
  std::filesystem::create_directories(stage_->gifts().dir());
  // The file's presence is what counts: the content is not a real picture, and no download is
  // started for a gift that has one.
  std::ofstream(stage_->gifts().file_of(5655)) << "png";
  EXPECT_TRUE(report(battle(true), false).value());
  EXPECT_EQ(line()->last_gift->icon, stage_->gifts().file_of(5655).string());
  // Only the line gets the local path; the stored battle keeps the reported address.
  EXPECT_EQ(stage_->battle()->last_gift->icon, "https://p16.tiktokcdn.com/rose.png");
  EXPECT_TRUE(downloads_.empty());
}

TEST_F(BattleReport, TheOverlayInputShowsTheLocalPictureAndAClipOnlyWhileAShowRuns) {
  std::filesystem::create_directories(stage_->gifts().dir());
  std::ofstream(stage_->gifts().file_of(5655)) << "png";
  stage_battle::BattleState b = battle(true);
  // Reported as true on purpose: the overlay input must work the flag out itself, so it reads
  // false while no show runs.
  b.last_gift->clip = true;
  EXPECT_TRUE(report(b, false).value());
  const OverlayInput idle = stage_->overlay_input();
  EXPECT_EQ(idle.battle->last_gift->icon, stage_->gifts().file_of(5655).string());
  EXPECT_FALSE(idle.battle->last_gift->clip);
  EXPECT_TRUE(idle.camera.is_object());

  ShowOutputView show;
  show.running = [] { return true; };
  // Both conditions are needed: a running show and a clip under the gift's name.
  show.has_clip = [](std::string_view name) { return name == "Rose"; };
  stage_->keep_show_output(show);
  // No new report was sent: the flag is worked out at each call from the current show output.
  EXPECT_TRUE(stage_->overlay_input().battle->last_gift->clip);
}

}  // namespace
}  // namespace stage
