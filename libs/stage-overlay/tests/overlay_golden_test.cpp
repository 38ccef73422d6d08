// Whole overlay frames: goldens of the default layouts with the sample
// battle, and a walk through a battle's entrance, a gift and a score change
// written as PNG frames a person can step through.
#include <gtest/gtest.h>

#include <string>

#include "overlay_fixture.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/render.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay {
namespace {

constexpr std::uint64_t kT0 = testing::kClock;
constexpr double kNowMs = static_cast<double>(kT0);

struct Moment {
  const char* name;
  model::BattleState battle;
  std::uint64_t now;
};

// The sample battle with its gift long over.
model::BattleState at_rest() {
  model::BattleState b = model::BattleState::sample(kT0);
  b.last_gift->at_ms = kNowMs - 20000;
  return b;
}

model::BattleState entering() {
  model::BattleState b = at_rest();
  motion::carry_motion(nullptr, b, kNowMs - 150);
  return b;
}

model::BattleState small_gift() {
  model::BattleState b = at_rest();
  b.last_gift->diamonds = 99;
  b.last_gift->at_ms = kNowMs - 200;
  return b;
}

class CameraGolden : public testing::FreshCaches, public ::testing::WithParamInterface<Moment> {};

TEST_P(CameraGolden, SampleBattle) {
  const Moment& m = GetParam();
  const auto l = testing::camera_layout(270, 480);
  std::vector<std::uint8_t> pixels(270 * 480 * 4);
  ASSERT_TRUE(render(l, m.battle, m.now, pixels));
  EXPECT_TRUE(test_support::matches_golden(std::string("overlay-camera-") + m.name, 270, 480, pixels));
}

INSTANTIATE_TEST_SUITE_P(Moments, CameraGolden,
                         ::testing::Values(Moment{"rest", at_rest(), kT0}, Moment{"entering", entering(), kT0},
                                           Moment{"gift", small_gift(), kT0},
                                           Moment{"big-gift", model::BattleState::sample(kT0), kT0}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::erase(name, '-');
                           return name;
                         });

TEST_F(CameraGolden, MonitorLayoutAtRest) {
  model::OverlayLayout l = model::default_settings().monitor.layout;
  l.canvas.w = 480;
  l.canvas.h = 270;
  std::vector<std::uint8_t> pixels(480 * 270 * 4);
  ASSERT_TRUE(render(l, at_rest(), kT0, pixels));
  EXPECT_TRUE(test_support::matches_golden("overlay-monitor-rest", 480, 270, pixels));
}

// A battle from its first frame: the entrance, a gift, and a score change,
// painted every 40 ms. Each part moves at its start and has settled by its
// end (100 ms past a whole second, so the timer shows the same text for a
// while), after which the picture stays the same.
TEST_F(CameraGolden, AWholeBattleSettlesFrameByFrame) {
  const auto l = testing::camera_layout(270, 480);
  const auto folder = testing::output_folder("overlay-battle");
  std::vector<std::uint8_t> pixels(270 * 480 * 4);
  int written = 0;
  const auto play = [&](const model::BattleState& battle, std::uint64_t from, std::uint64_t span, const char* part) {
    EXPECT_TRUE(is_animating(l, battle, from)) << part;
    for (std::uint64_t t = from; t < from + span; t += 40) {
      ASSERT_TRUE(render(l, battle, t, pixels));
      testing::write_png(folder / (std::to_string(1000 + written++) + "-" + part + ".png"), 270, 480, pixels);
    }
    const std::uint64_t end = from + span;
    EXPECT_FALSE(is_animating(l, battle, end)) << part;
    ASSERT_TRUE(render(l, battle, end, pixels));
    const std::vector<std::uint8_t> settled = pixels;
    ASSERT_TRUE(render(l, battle, end + 400, pixels));
    EXPECT_EQ(pixels, settled) << part;
  };

  model::BattleState battle = at_rest();
  battle.last_gift.reset();
  motion::carry_motion(nullptr, battle, kNowMs);
  play(battle, kT0, 1100, "entrance");

  model::BattleState gift = battle;
  gift.last_gift = testing::gift(99, kNowMs + 2000);
  motion::carry_motion(&battle, gift, kNowMs + 2000);
  play(gift, kT0 + 2000, 5100, "gift");

  model::BattleState scored = gift;
  scored.teams[1].score += 5000;
  motion::carry_motion(&gift, scored, kNowMs + 8000);
  play(scored, kT0 + 8000, 1100, "score");
  EXPECT_GT(written, 150);
}

}  // namespace
}  // namespace stage_overlay
