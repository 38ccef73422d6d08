// The show cameras as their callers meet them: the show output's cuts and
// events, and the compose loop's queries.
#include <gtest/gtest.h>

#include "framings.hpp"
#include "showcams/showcams.hpp"
#include "test_support/held_clock.hpp"

namespace showcams {
namespace {

using player::setup::CameraInfo;
using showdirector::types::CamInfo;
namespace event = showdirector::types::event;

using showcams_test::kAll;

// A show on a clock the test moves.
struct ShowFixture : ::testing::Test {
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
  Show show{clock};
};

TEST_F(ShowFixture, QueriesAnswerNoneUntilTheFirstChange) {
  EXPECT_FALSE(show.step(1920, 1080, std::nullopt));
  EXPECT_FALSE(show.on_air_device());
  EXPECT_EQ(show.on_air_framing(), kNoFraming);
  EXPECT_EQ(show.seq(), 0u);
  EXPECT_TRUE(show.warm().empty());
  EXPECT_TRUE(show.snapshot().empty());
}

TEST_F(ShowFixture, VirtualAndOwnCamerasAreLeftOut) {
  show.sync_devices({{"v", "OBS Virtual Camera"}, {"own", " zarnell zovuzo "}, {"desk", "Desk Cam"}});
  EXPECT_EQ(show.drain_events(), (std::vector<Event>{event::CamAdd{CamInfo{0, "Desk Cam", kAll}}}));
}

TEST_F(ShowFixture, ACutGoesOnAirAndStepsOnTheInjectedClock) {
  show.sync_devices({{"a", "Cam A"}, {"b", "Cam B"}});
  show.cut(1, Framing::Face);
  EXPECT_EQ(show.seq(), 1u);
  EXPECT_EQ(show.on_air_device(), "b");
  EXPECT_EQ(show.on_air_framing(), static_cast<std::uint8_t>(Framing::Face));
  EXPECT_EQ(show.warm(), (std::vector<std::string>{"a", "b"}));

  clock->advance(std::chrono::seconds(1));
  const framing::Sighting face{.has_box = true, .box = {960, 400, 200, 200}};
  const auto jumped = show.step(1920, 1080, face);
  ASSERT_TRUE(jumped);
  EXPECT_DOUBLE_EQ(jumped->h, 1000);

  // Past the sighting's life the crop heads back to the full height, by a
  // spring step as long as the clock moved (at most a quarter second).
  clock->advance(std::chrono::milliseconds(1600));
  const auto forgotten = show.step(1920, 1080, std::nullopt);
  ASSERT_TRUE(forgotten);
  EXPECT_GT(forgotten->h, 1000);
  EXPECT_LT(forgotten->h, 1080);
}

}  // namespace
}  // namespace showcams
