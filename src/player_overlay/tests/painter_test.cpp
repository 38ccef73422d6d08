// The painter's passes against a fake stage, fake layers and held clocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "json/json.hpp"
#include "player_overlay/painter.hpp"
#include "powers/effect.hpp"
#include "stage_overlay/documents.hpp"
#include "test_support/held_clock.hpp"

namespace player_overlay {
namespace {

using namespace std::chrono_literals;

// A stage whose waits return at once, noting the timeout they were given.
struct FakeStage {
  std::uint64_t version = 0;
  stage::OverlayInput input;
  std::vector<std::optional<std::chrono::milliseconds>> timeouts;

  StageLink link() {
    return {.wait_change =
                [this](std::uint64_t, std::optional<std::chrono::milliseconds> timeout) {
                  timeouts.push_back(timeout);
                  return version;
                },
            .overlay_input = [this] { return input; }};
  }
  void touch() { ++version; }
};

json::Value camera(bool enabled, bool with_elements = true) {
  auto settings = stage_overlay::model::default_settings().camera;
  settings.enabled = enabled;
  if (!with_elements) settings.layout.elements.clear();
  return json::to_value(settings);
}

stage_battle::BattleState battle(double ends_at_ms, std::string avatar = "") {
  stage_battle::BattleState state;
  state.active = true;
  state.battle_id = "b1";
  state.ends_at_ms = ends_at_ms;
  for (const auto side : {stage_battle::Side::Left, stage_battle::Side::Right}) {
    stage_battle::Team team;
    team.side = side;
    team.host_id = side == stage_battle::Side::Left ? "h1" : "h2";
    team.name = "Team";
    team.score = 10;
    team.top.push_back({.id = "f", .name = "Fan", .avatar = avatar, .score = 5});
    state.teams.push_back(std::move(team));
  }
  return state;
}

class Painting : public ::testing::Test {
 protected:
  Painting() {
    layers_.show_present = [this] { return show_; };
    layers_.card_shown = [this](show_out::card::Slot slot, std::uint64_t) {
      return slot == show_out::card::Slot::Normal ? card_ : std::optional<show_out::card::Shown>();
    };
    layers_.card_paint = [](std::vector<std::uint8_t>& canvas, const show_out::card::Shown&, std::uint64_t) {
      if (canvas.empty()) canvas.assign(kCanvasBytes, 0);
      std::fill_n(canvas.begin(), 400, 0xFF);
    };
  }

  Painter& painter() {
    if (!painter_)
      painter_ = std::make_unique<Painter>(stage_.link(), layers_,
                                           clock_,
                                           lookup_, slot_);
    return *painter_;
  }
  // The monotonic and the wall time move on.
  void advance(std::chrono::milliseconds by) { clock_->advance(by); }
  // The paint pace's time moves on; the wall time stays (the same moment on the overlay).
  void advance_pace(std::chrono::milliseconds by) {
    const auto wall = clock_->wall();
    clock_->advance(by);
    clock_->set_wall(wall);
  }
  double wall_ms() const { return static_cast<double>(clock_->wall_ms()); }
  std::uint64_t seq() {
    std::lock_guard lock(slot_->mutex);
    return slot_->seq;
  }
  std::vector<std::uint8_t> picture() {
    std::lock_guard lock(slot_->mutex);
    return slot_->rgba;
  }

  FakeStage stage_;
  Layers layers_;
  bool show_ = false;
  std::optional<show_out::card::Shown> card_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::wait_for_test, base::Clock::Instant{},
      std::chrono::system_clock::time_point{std::chrono::milliseconds(1'700'000'000'000)});
  stage_overlay::PictureLookup lookup_;
  std::shared_ptr<player::compose::OverlaySlot> slot_ = std::make_shared<player::compose::OverlaySlot>();
  std::unique_ptr<Painter> painter_;
};

TEST_F(Painting, NothingEnabledPaintsOnceEmptyThenWaitsForAChange) {
  stage_.input.camera = camera(false);
  painter().pass();
  EXPECT_EQ(painter().paints(), 1u);
  EXPECT_EQ(seq(), 0u);
  EXPECT_TRUE(picture().empty());
  EXPECT_FALSE(painter().model());
  painter().pass();
  painter().pass();
  EXPECT_EQ(painter().paints(), 1u);
  EXPECT_FALSE(painter().wait());
  ASSERT_EQ(stage_.timeouts.size(), 3u);
  EXPECT_EQ(stage_.timeouts[1], 0ms);
  EXPECT_EQ(stage_.timeouts[2], std::nullopt);
}

TEST_F(Painting, ABattleCountdownRepaintsAtItsNextWholeSecondWhenNothingMoves) {
  stage_.input.camera = camera(true, false);
  stage_.input.battle = battle(wall_ms() + 5432.7);
  painter().pass();
  ASSERT_EQ(painter().paints(), 1u);
  ASSERT_TRUE(painter().model() && painter().model()->battle);
  painter().pass();
  EXPECT_EQ(painter().wait(), 433ms);
  advance(432ms);
  painter().pass();
  EXPECT_EQ(stage_.timeouts.back(), 433ms);
  EXPECT_EQ(painter().paints(), 1u);
  advance(1ms);
  painter().pass();
  EXPECT_EQ(painter().paints(), 2u);
  painter().pass();
  EXPECT_EQ(painter().wait(), 1000ms);  // 4,999.7 ms left
}

TEST_F(Painting, TheShowStartingAndStoppingRebuildsWithAndWithoutItsTheme) {
  stage_.input.camera = camera(true);
  const auto theme = [this] {
    const auto* value = painter().model()->layout.extra.find("theme");
    return value && value->is_string() ? std::string(*value->if_string()) : std::string();
  };
  painter().pass();
  ASSERT_TRUE(painter().model());
  EXPECT_NE(theme(), "rave");
  show_ = true;
  painter().pass();
  EXPECT_EQ(theme(), "rave");
  show_ = false;
  painter().pass();
  EXPECT_NE(theme(), "rave");
}

TEST_F(Painting, TheLastCardGoingPaintsOnceMoreAndEmptiesTheSlot) {
  stage_.input.camera = camera(false);
  card_ = show_out::card::Shown{.fade = 1, .set_ms = clock_->wall_ms()};
  painter().pass();
  EXPECT_EQ(seq(), 1u);
  EXPECT_EQ(picture().size(), kCanvasBytes);
  painter().pass();
  EXPECT_EQ(painter().wait(), 16'666'666ns);
  advance(17ms);
  painter().pass();  // the same picture again: not handed over
  EXPECT_EQ(painter().paints(), 2u);
  EXPECT_EQ(seq(), 1u);

  card_.reset();
  painter().pass();
  EXPECT_EQ(painter().paints(), 3u);
  EXPECT_EQ(seq(), 2u);
  EXPECT_TRUE(picture().empty());
  for (int i = 0; i < 3; ++i) {
    advance(100ms);
    painter().pass();
  }
  EXPECT_EQ(painter().paints(), 3u);
  EXPECT_FALSE(painter().wait());
}

TEST(ScreenEffect, EnvelopeOfAOneSecondPulse) {
  const powers::board::Pulse pulse{.start = 10'000, .ms = 1000};
  const std::vector<std::pair<std::uint64_t, float>> cases = {
      {9'999, 0.0f},                                          // before
      {10'000, 0.0f},                                         // rising from 0
      {10'075, 0.5f * (0.8f + 0.2f * std::cos(0.3f * 3.14159265f))},  // half way up
      {10'250, 0.6f},                                         // the beat's low
      {10'500, 1.0f},                                         // its high
      {10'800, 0.5f * (0.8f + 0.2f * std::cos(3.2f * 3.14159265f))},  // falling: 200 of 400 ms left
      {10'999, (0.8f + 0.2f * std::cos(3.996f * 3.14159265f)) / 400},
      {11'000, 0.0f},
      {12'000, 0.0f},
  };
  for (const auto& [now, strength] : cases) EXPECT_NEAR(powers::effect::pulse_opacity(pulse, now), strength, 1e-4) << now;
}

TEST(ScreenEffect, IsDrawnAtThePulseStrength) {
  const powers::effect::Picture white(kCanvasBytes, 255);
  const powers::board::Visual pulse = powers::board::Pulse{.start = 10'000, .ms = 1000};
  std::vector<std::uint8_t> canvas;
  const stage_overlay::PictureLookup none = [](std::string_view) { return std::nullopt; };
  draw(nullptr, &pulse, &white, 10'250, none, canvas);
  ASSERT_EQ(canvas.size(), kCanvasBytes);
  EXPECT_NEAR(canvas[0], 153, 1);  // 0.6 of full
  draw(nullptr, &pulse, &white, 11'000, none, canvas);
  EXPECT_TRUE(canvas.empty());
  draw(nullptr, &pulse, nullptr, 10'500, none, canvas);  // no effect picture: nothing shows
  EXPECT_TRUE(canvas.empty());
}

TEST_F(Painting, APictureArrivingIsDrawnOnTheNextPass) {
  const std::string avatar = "https://p16.tiktokcdn.com/avatar.png";
  std::vector<std::string> asked;
  bool arrived = false;
  lookup_ = [&](std::string_view link) -> std::optional<stage_overlay::draw::Image> {
    asked.emplace_back(link);
    if (!arrived || link != avatar) return std::nullopt;
    return stage_overlay::draw::Image::from_rgba(4, 4, std::vector<std::uint8_t>(64, 255));
  };
  stage_.input.camera = camera(true);
  stage_.input.battle = battle(wall_ms() + 60'000, avatar);
  painter().pass();
  EXPECT_NE(std::find(asked.begin(), asked.end(), avatar), asked.end());  // asked for before the first paint
  advance(400ms);  // past the elements' entrance
  painter().pass();
  const auto without = picture();
  ASSERT_FALSE(without.empty());
  const auto painted = seq();

  arrived = true;
  stage_.touch();  // what the cache does when the picture is in
  advance_pace(40ms);  // the same moment on the overlay, so only the picture differs
  painter().pass();
  EXPECT_GT(seq(), painted);
  EXPECT_NE(picture(), without);
}

TEST_F(Painting, AnEnabledCameraOverlayIsHandedOverOnlyWhenItsPictureChanges) {
  stage_.input.camera = camera(true);
  stage_.input.battle = battle(wall_ms() + 60'000);
  painter().pass();
  advance(400ms);  // past the elements' entrance
  painter().pass();
  const std::uint64_t shown = seq();
  ASSERT_FALSE(picture().empty());
  for (int i = 0; i < 5; ++i) {  // the same moment painted again
    advance_pace(1s);
    painter().pass();
  }
  EXPECT_GT(painter().paints(), 2u);
  EXPECT_EQ(seq(), shown);

  stage_.input.battle->teams[0].score = 900;  // the stage changes
  stage_.touch();
  advance_pace(1s);
  painter().pass();
  EXPECT_EQ(seq(), shown + 1);
}

TEST(Input, ReadsAnEnabledCameraLayoutOnTheOverlaysCanvas) {
  EXPECT_FALSE(input(json::Value(), std::nullopt, std::nullopt));
  EXPECT_FALSE(input(camera(false), std::nullopt, std::nullopt));
  EXPECT_FALSE(input(*json::parse(R"({"enabled":true,"layout":7})"), std::nullopt, std::nullopt));
  EXPECT_TRUE(camera_layout(camera(false)));

  const auto model = input(camera(true), battle(5.0), std::nullopt);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->layout.canvas.w, kWidth);
  EXPECT_EQ(model->layout.canvas.h, kHeight);
  ASSERT_TRUE(model->battle);
  EXPECT_EQ(model->battle->ends_at_ms, 5.0);
}

}  // namespace
}  // namespace player_overlay
