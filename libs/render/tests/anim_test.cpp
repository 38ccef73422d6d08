// Sampling channels, the clip time rule, the player's cross-fade, blending
// an extra clip over a pose, and joint matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/detail/anim/anim.hpp"
#include "test_support/float_specials.hpp"

namespace {

namespace anim = render::anim;
using anim::Channel;
using anim::Interpolation;
using anim::Property;
using anim::Vec4;

using test_support::kNaN;

// The defaults describe a linear translation track on node 0, so a case spells out just what it
// varies. Channel itself takes the node before the property and the interpolation.
Channel channel(std::vector<float> times, std::vector<Vec4> values, Interpolation interpolation = Interpolation::Linear,
                Property property = Property::Translation, std::size_t node = 0) {
  return Channel{std::move(times), std::move(values), node, property, interpolation};
}

void expect_vec4(const Vec4& got, const Vec4& want, const std::string& label) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << label << " [" << i << "]";
}

TEST(ChannelSample, KeysSegmentsAndTheThreeInterpolations) {
  // Half the square root of 2, the sine and cosine of 45 degrees: half way through a half turn
  // about y is a quarter turn, whose quaternion is (0, h, 0, h). The short way row negates that
  // same quaternion, which is the same rotation, so its half way point is 45 degrees, with the
  // sine and cosine of 22.5 degrees, not a path round the far side.
  const float h = std::sqrt(0.5f);
  const struct {
    std::string name;
    Channel channel;
    float time;
    Vec4 want;
  } cases[] = {
      {"no keys", channel({}, {}), 1, {0, 0, 0, 0}},
      {"one key", channel({5}, {{1, 2, 3, 0}}), -100, {1, 2, 3, 0}},
      {"before the first", channel({1, 2}, {{1, 0, 0, 0}, {2, 0, 0, 0}}), 0, {1, 0, 0, 0}},
      {"not a number", channel({1, 2}, {{1, 0, 0, 0}, {2, 0, 0, 0}}), kNaN, {1, 0, 0, 0}},
      {"after the last", channel({1, 2}, {{1, 0, 0, 0}, {2, 0, 0, 0}}), 9, {2, 0, 0, 0}},
      {"on a key", channel({0, 1, 2}, {{0, 0, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}}), 1, {4, 0, 0, 0}},
      {"linear between keys", channel({0, 1, 2}, {{0, 0, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}}), 1.25f, {5, 0, 0, 0}},
      {"two keys at one time", channel({0, 1, 1, 2}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}), 1,
       {2, 0, 0, 0}},
      {"step", channel({0, 1, 2}, {{0, 0, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}}, Interpolation::Step), 1.9f, {4, 0, 0, 0}},
      {"slerp half way", channel({0, 1}, {{0, 0, 0, 1}, {0, 1, 0, 0}}, Interpolation::Linear, Property::Rotation), 0.5f,
       {0, h, 0, h}},
      {"slerp the short way", channel({0, 1}, {{0, 0, 0, 1}, {0, -h, 0, -h}}, Interpolation::Linear, Property::Rotation),
       0.5f, {0, std::sin(0.3926991f), 0, std::cos(0.3926991f)}},
      // In-tangent, value, out-tangent per key.
      {"cubic at the first key",
       channel({0, 1}, {{9, 9, 9, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 0}, {9, 9, 9, 0}},
               Interpolation::CubicSpline),
       0, {1, 0, 0, 0}},
      {"cubic at the last key",
       channel({0, 1}, {{9, 9, 9, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 0}, {9, 9, 9, 0}},
               Interpolation::CubicSpline),
       1, {3, 0, 0, 0}},
      // Flat tangents: (2s^3 - 3s^2 + 1) * 1 + (-2s^3 + 3s^2) * 3 at s = 0.5.
      {"cubic half way",
       channel({0, 1}, {{9, 9, 9, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 0, 0, 0}, {9, 9, 9, 0}},
               Interpolation::CubicSpline),
       0.5f, {2, 0, 0, 0}},
      {"cubic rotation normalised",
       channel({0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 0, 0}},
               Interpolation::CubicSpline, Property::Rotation),
       0.5f, {0, 0, 0, 1}},
      {"cubic rotation of zero length",
       channel({0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
               Interpolation::CubicSpline, Property::Rotation),
       0.5f, {0, 0, 0, 0}},
  };
  // The zero-length rotation row must come back as zeros: dividing by its length would give NaN
  // and fail the comparison.
  for (const auto& c : cases) expect_vec4(c.channel.sample(c.time), c.want, c.name);
}

// With a usable beat and tempo the clip is fitted to n whole beats, and the time is the beat's
// share of n times the duration: beat 5 of 4 is a quarter of 2 s, 0.5, and beat -1 wraps to three
// quarters, 1.5. Otherwise the clock loops over the duration: 5.5 gives 1.5, and -0.5 also wraps
// up to 1.5.
TEST(ClipTime, BeatLockedOrLoopingInSeconds) {
  const struct {
    std::string name;
    float duration, clock, beat, tempo, speed, want;
  } cases[] = {
      // 2 s at 120 bpm spans n = 4 beats.
      {"beat 5 of 4-beat clip", 2, 0, 5, 120, 1, 0.5f},
      {"beat -1", 2, 0, -1, 120, 1, 1.5f},
      // 2.1 s is 4.2 beats, n = 4: beat 2 is half way; at speed 0.5, 8.4 beats round to 8.
      {"4.2 beats round to 4", 2.1f, 0, 2, 120, 1, 1.05f},
      {"8.4 beats round to 8", 2.1f, 0, 2, 120, 0.5f, 0.525f},
      {"tempo 0 loops the clock", 2, 5.5f, 1, 0, 1, 1.5f},
      {"no beat loops the clock", 2, -0.5f, kNaN, 120, 1, 1.5f},
      {"infinite beat", 2, 3, std::numeric_limits<float>::infinity(), 120, 2, 0},
      {"duration 0", 0, 5, 3, 120, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(anim::clip_time(c.duration, c.clock, c.beat, c.tempo, c.speed), c.want, 1e-5f) << c.name;
}

// Two nodes, node 1 the child of node 0, one unit up; clip 0 moves node 0
// from x = 0 to x = 2 over 2 s, clip 1 holds node 0 at z = 4.
anim::Skeleton two_nodes() {
  anim::Skeleton s;
  s.names = {"root", "tip"};
  s.parents = {std::nullopt, 0};
  s.rest = {{}, {{}, {0, 1, 0}, {1, 1, 1}}};
  s.order = {0, 1};
  s.joints = {0, 1};
  s.inverse_binds = {render::frame::math::kIdentity, render::frame::math::kIdentity};
  s.clips = {anim::Clip{"slide", {channel({0, 2}, {{0, 0, 0, 0}, {2, 0, 0, 0}})}, 2},
             anim::Clip{"hold", {channel({0}, {{0, 0, 4, 0}}), channel({0}, {{5, 0, 0, 0}}, Interpolation::Linear,
                                                                         Property::Translation, 7)},
                        1}};
  return s;
}

TEST(SampleClip, TheRestPoseWithTheClipsChannelsOverIt) {
  const anim::Skeleton s = two_nodes();
  // Three entries for a skeleton of two, so the size check below fails if old entries are left
  // behind.
  anim::Pose pose{{}, {}, {}};  // replaced whole
  // The NaN beat, here and in the calls below, makes the clip follow the clock, so a clock of 1
  // reads clip 0 at 1 s, where x is 1.
  anim::sample_clip(s, std::nullopt, 1, kNaN, 0, 1, pose);
  ASSERT_EQ(pose.size(), 2u);
  EXPECT_EQ(pose[1].translation, (anim::Vec3{0, 1, 0}));
  anim::sample_clip(s, 9, 1, kNaN, 0, 1, pose);
  EXPECT_EQ(pose[0].translation, (anim::Vec3{0, 0, 0})) << "an unknown clip is the rest pose";
  anim::sample_clip(s, 0, 1, kNaN, 0, 1, pose);
  EXPECT_EQ(pose[0].translation, (anim::Vec3{1, 0, 0}));
  // The x of 1 from the call before must be gone: each sample starts again from the rest pose, and
  // this clip's single key sets z to 4 at whatever time it is read.
  anim::sample_clip(s, 1, 0.5f, kNaN, 0, 1, pose);
  EXPECT_EQ(pose[0].translation, (anim::Vec3{0, 0, 4})) << "node 7's channel is skipped";
}

TEST(Player, CrossFadesFromThePreviousClipOverTheFadeLength) {
  const anim::Skeleton s = two_nodes();
  // One pose serves all the rows, so a row also fails if something of the row before is left in
  // it.
  anim::Pose pose;
  // A player lists its clip, the previous clip, the fade length if one is set, and the clock at
  // the switch. Half way, 0.15 s into 0.3 s, the weight is 0.5: x is 1.15 * 0.5 and z is 4 * 0.5.
  // Fading into no clip, 0.25 s into 1 s leaves the old clip three quarters, so z is 3.
  const struct {
    std::string name;
    anim::Player player;
    float clock;
    float want_x, want_z;
  } cases[] = {
      // Clip 1 (z = 4) fades out while clip 0 (x = clock) comes in.
      {"at the switch the old clip has full weight", {0, 1, std::nullopt, 1.0f, true}, 1.0f, 0, 4},
      {"half way through the default 0.3 s", {0, 1, std::nullopt, 1.0f, true}, 1.15f, 1.15f * 0.5f, 2},
      {"after the fade", {0, 1, std::nullopt, 1.0f, true}, 1.3f, 1.3f, 0},
      {"a fade of 0 lasts 0.001 s", {0, 1, 0.0f, 1.0f, true}, 1.0005f, 1.0005f * 0.5f, 2},
      {"into no clip: towards the rest pose", {std::nullopt, 1, 1.0f, 0.0f, true}, 0.25f, 0, 3},
      {"no previous clip", {0, std::nullopt, std::nullopt, 0.0f, true}, 0.5f, 0.5f, 0},
  };
  for (const auto& c : cases) {
    c.player.pose(s, pose, c.clock, kNaN, 0, 1);
    ASSERT_EQ(pose.size(), 2u) << c.name;
    // Looser than elsewhere because of the 0.001 s fade: near 1 a float clock can be off by 6e-8,
    // which over 0.001 s shifts the weight by 6e-5 and z by about 2.4e-4.
    EXPECT_NEAR(pose[0].translation.x, c.want_x, 1e-3f) << c.name;
    EXPECT_NEAR(pose[0].translation.z, c.want_z, 1e-3f) << c.name;
  }
}

TEST(BlendFrom, WeightOneIsTheClipAloneAndZeroChangesNothing) {
  anim::Skeleton s = two_nodes();
  // Has no translation channel, so any translation the blend brings in comes from the rest pose.
  // The quaternion has length 2 to show that it is normalised.
  s.clips.push_back(anim::Clip{"turn", {channel({0}, {{0, 0, 0, 2}}, Interpolation::Linear, Property::Rotation)}, 1});
  anim::Pose pose = s.rest;
  // Moved well away from both the rest pose and the clip, so that a blend that does nothing and
  // one that takes over fully give different results.
  pose[0].translation = {9, 9, 9};
  pose[0].rotation = {0, 1, 0, 0};
  const anim::Pose before = pose;
  // The last argument is the weight. Zero and below must leave the pose exactly as it was, hence
  // the comparison without a tolerance.
  anim::blend_from(s, s.clips[2], 4, pose, 1, 0, 120, 0);
  anim::blend_from(s, s.clips[2], 4, pose, 1, 0, 120, -1);
  EXPECT_EQ(pose[0].translation, before[0].translation);
  EXPECT_EQ(pose[0].rotation, before[0].rotation);

  anim::blend_from(s, s.clips[2], 4, pose, 1, 0, 120, 1);
  EXPECT_EQ(pose[0].translation, (anim::Vec3{0, 0, 0}));
  EXPECT_EQ(pose[0].rotation, (anim::Quat{0, 0, 0, 1})) << "the clip's rotation, normalised";

  // Stretched over 4 beats at 120 bpm a 2 s clip plays at speed 1: beat 1 is a quarter in.
  anim::Pose half = s.rest;
  // Beat 1 of 4 is 0.5 s into the clip, where x is 0.5. Half weight over a rest x of 0 leaves
  // 0.25.
  anim::blend_from(s, s.clips[0], 4, half, 1, 0, 120, 0.5f);
  EXPECT_NEAR(half[0].translation.x, 0.25f, 1e-5f);
}

TEST(JointMatrices, WorldTimesInverseBindForTheShorterList) {
  anim::Skeleton s = two_nodes();
  // The doubling makes the root's part visible: the tip, one unit up at rest, must land at y = 2.
  s.root = render::frame::math::compose({0, 0, 0}, {}, {2, 2, 2});
  std::vector<anim::Mat4> out{render::frame::math::kIdentity, {}, {}};  // refilled
  s.joint_matrices({}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(render::frame::math::transform_point(out[1], {0, 0, 0}), (anim::Vec3{0, 2, 0}))
      << "an empty pose takes the rest: root x parent x child";

  anim::Pose pose = s.rest;
  pose[0].translation = {1, 0, 0};
  // Leaves two joints but one inverse bind, so just the first joint gets a matrix: node 0 at x =
  // 1, doubled to 2.
  s.inverse_binds.pop_back();
  s.joint_matrices(pose, out);
  ASSERT_EQ(out.size(), 1u) << "fewer inverse binds than joints";
  EXPECT_EQ(render::frame::math::transform_point(out[0], {0, 0, 0}), (anim::Vec3{2, 0, 0}));
  // The output follows the joint list, not the node numbers: slot 0 now holds node 1. Its parent's
  // x of 1 and its own y of 1 are both doubled, giving (2, 2, 0).
  s.joints = {1};
  s.inverse_binds.push_back(render::frame::math::kIdentity);
  s.joint_matrices(pose, out);
  ASSERT_EQ(out.size(), 1u) << "fewer joints than inverse binds";
  EXPECT_EQ(render::frame::math::transform_point(out[0], {0, 0, 0}), (anim::Vec3{2, 2, 0}));
}

}  // namespace
