// The lid closure of a pair of eyes: the blink's shape and speed limits, the
// rhythm's rate limits and seeds, the gaze-jump and camera-lock blinks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/detail/cine/prep/eye_blink.hpp"

namespace {

namespace prep = render::cine::prep;
using core::eyes::EyesLook;
using prep::GazeShift;

// The rate is in blinks per minute, so 60 gives slots of one second, and a rate of 0 turns the
// rhythm off.
EyesLook look_with(float rate, float speed = 1.0f, std::uint64_t seed = 7) {
  EyesLook look;
  look.blink_rate = rate;
  look.blink_speed = speed;
  look.seed = seed;
  return look;
}

// The rhythm's closure every 10 ms over `seconds`.
std::vector<float> sweep(const EyesLook& look, float seconds = 30.0f) {
  std::vector<float> out;
  // An empty gaze shift and no lock leave the rhythm as the sole source of blinks. Every sweep
  // adds up the same float steps, so two sweeps can be compared exactly.
  for (float t = 0.0f; t < seconds; t += 0.01f) out.push_back(prep::eye_blink_at(look, {}, false, t, 0.0f));
  return out;
}

// A jump time (from 1 s on) whose hash says blink, or not.
float jump_time(const EyesLook& look, bool blinks) {
  // Mirrors the rule for jump blinks: a hash of the seed and the jump's frame at 60 frames per
  // second, with a blink below 0.7. The seed, stream number and threshold must match the code
  // under test. The search has no upper bound and ends at the first frame that fits.
  for (int frame = 60;; ++frame)
    if ((prep::hash01(look.seed, 61, static_cast<std::uint64_t>(frame)) < 0.7f) == blinks)
      return static_cast<float>(frame) / 60.0f;
}

TEST(EyeBlinkTest, TheShapeClosesHoldsAndOpensWithinItsSpeedLimits) {
  struct Case {
    float speed, x, closure;
  };
  // At speed 1 the lids are half closed at 0.05 s, shut at 0.115 s, half open at 0.22 s and open
  // by 0.31 s. Speed is held within 0.2 to 5: a speed of 0.1 stretches the blink to 0.31 / 0.2 =
  // 1.55 s, and 10 shortens it to 0.31 / 5 = 0.062 s.
  const Case cases[] = {{1.0f, 0.05f, 0.5f},   {1.0f, 0.115f, 1.0f},  {1.0f, 0.22f, 0.5f},  {1.0f, 0.0f, 0.0f},
                        {1.0f, 0.31f, 0.0f},   {0.1f, 1.55f, 0.0f},  {10.0f, 0.062f, 0.0f},
                        {0.1f, 0.25f, 0.5f},   {10.0f, 0.01f, 0.5f},  {0.2f, -1.0f, 0.0f}};
  for (const Case& c : cases) {
    const EyesLook look = look_with(12.0f, c.speed);
    EXPECT_NEAR(prep::blink_shape(look, c.x), c.closure, 1e-4f) << c.speed << " at " << c.x;
  }
  // Just before the end the lids are still closing the last bit.
  EXPECT_GT(prep::blink_shape(look_with(12.0f, 0.1f), 1.54f), 0.0f);
  EXPECT_GT(prep::blink_shape(look_with(12.0f, 10.0f), 0.0615f), 0.0f);
  EXPECT_EQ(prep::blink_shape(look_with(12.0f, 10.0f), 0.0621f), 0.0f);
}

TEST(EyeBlinkTest, RatesOutsideTheirRangeActAsItsEnds) {
  struct Case {
    float rate, acts_as;
  };
  for (const Case c : {Case{120.0f, 60.0f}, Case{0.5f, 1.0f}}) {
    // One blink per minute means slots of 60 s, so the default 30 s sweep could miss it; 120 s
    // spans two slots.
    const std::vector<float> closures = sweep(look_with(c.rate), 120.0f);
    EXPECT_EQ(closures, sweep(look_with(c.acts_as), 120.0f)) << c.rate;
    // Two sweeps with no blink at all would also be equal, so a nearly full closure must be seen.
    float most = 0.0f;
    for (float v : closures) most = std::max(most, v);
    EXPECT_GT(most, 0.9f) << c.rate;
  }
}

TEST(EyeBlinkTest, OffMeansOpenWhateverHappens) {
  EyesLook look = look_with(60.0f);
  look.blink = false;
  look.lock_blink = 1.0f;
  // The jump is one that would blink, so rhythm, jump and lock all ask for a blink and the switch
  // has to overrule each of them.
  const float jump = jump_time(look, true);
  for (float t = 0.0f; t < 10.0f; t += 0.01f)
    ASSERT_EQ(prep::eye_blink_at(look, {true, jump, 40.0f}, true, t, jump), 0.0f) << t;
}

TEST(EyeBlinkTest, WithoutARhythmAJumpOrALockStillBlinks) {
  EyesLook look = look_with(0.0f);
  look.lock_blink = 1.0f;
  const float jump = jump_time(look, true);
  EXPECT_EQ(prep::eye_blink_at(look, {}, false, jump + 0.115f, 0.0f), 0.0f);
  EXPECT_NEAR(prep::eye_blink_at(look, {true, jump, 30.0f}, false, jump + 0.115f, 0.0f), 1.0f, 1e-5f);
  // The lock blink starts 30 ms before the lock time.
  EXPECT_NEAR(prep::eye_blink_at(look, {}, true, 5.0f + 0.085f, 5.0f), 1.0f, 1e-5f);
  // The blink began at 4.97 s, so 5.02 s is 0.05 s into it, where the lids are half closed.
  EXPECT_NEAR(prep::eye_blink_at(look, {}, true, 5.0f + 0.02f, 5.0f), 0.5f, 1e-4f);
  look.lock_blink = 0.0f;
  EXPECT_EQ(prep::eye_blink_at(look, {}, true, 5.0f + 0.085f, 5.0f), 0.0f);
}

TEST(EyeBlinkTest, OnlyJumpsAboveTwelveDegreesBlinkAndOnlyWhenTheirHashSaysSo) {
  const EyesLook look = look_with(0.0f);
  struct Case {
    float size;
    bool hash_blinks, blinks;
  };
  // The limit is strict: a jump of exactly 12 degrees stays open even with a willing hash, and a
  // large jump cannot overrule an unwilling one.
  const Case cases[] = {{12.0f, true, false}, {12.5f, true, true}, {12.5f, false, false}, {40.0f, false, false}};
  for (const Case& c : cases) {
    const float jump = jump_time(look, c.hash_blinks);
    const float closure = prep::eye_blink_at(look, {true, jump, c.size}, false, jump + 0.115f, 0.0f);
    EXPECT_EQ(closure > 0.5f, c.blinks) << c.size << " " << c.hash_blinks;
  }
}

TEST(EyeBlinkTest, EqualSeedsBlinkTogetherAndOthersApart) {
  EXPECT_EQ(sweep(look_with(20.0f, 1.0f, 3)), sweep(look_with(20.0f, 1.0f, 3)));
  EXPECT_NE(sweep(look_with(20.0f, 1.0f, 3)), sweep(look_with(20.0f, 1.0f, 4)));
}

TEST(EyeBlinkTest, AtTimeZeroTheSlotBeforeShowsItsTail) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    EyesLook look = look_with(60.0f, 0.2f, seed);
    // Without double blinks the slot holds a single blink, whose start can be worked out below.
    look.double_blink = 0.0f;
    // The slot number -1 wraps to the largest unsigned value, and the hash must be fed that same
    // value.
    const std::uint64_t before = static_cast<std::uint64_t>(std::int64_t{-1});
    // The blink starts 0.2 to 0.8 s into its slot, so between 0.8 and 0.2 s before time zero. At
    // speed 0.2 it lasts 1.55 s and is still under way at zero; code that skipped negative slots
    // would show open eyes there.
    const float start = -1.0f + 0.2f + 0.6f * prep::hash01(seed, 51, before);
    const float tail = prep::blink_shape(look, -start);
    EXPECT_GT(tail, 0.0f);
    EXPECT_GE(prep::eye_blink_at(look, {}, false, 0.0f, 0.0f), tail) << seed;
  }
}

}  // namespace
