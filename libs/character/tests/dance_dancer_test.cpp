// Dancing bodies: legs, scale and ground of a body; a dancer's time, its
// bar-start blend and its foot lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "character/dance/play.hpp"
#include "dance_fixture.hpp"
#include "near.hpp"

namespace {

using namespace character_test;
namespace play = character::dance::play;
namespace plan = character::dance::plan;
namespace skin = character::skin;
namespace math = character::math;
using play::Body;
using play::Dancer;

// Builds bodies from a ten-bone skeleton and a small generated pack, then checks the matrices a
// dancer produces at chosen times. Helper evaluate makes a fresh Dancer per call, so its result
// cannot lean on earlier frames. The foot tests first find a bar with moment, mark contact frames
// around it with plant, and then compare the locked pose with the free one. Times given to eval
// count beats, four to a bar, while spb is in seconds.
constexpr float spb = 0.5f;  // 120 beats a minute
// Beat length in milliseconds sits in the low 16 bits, energy from bit 16 and tempo class from bit
// 24. The 500 ms agree with spb, so the two have to change together.
constexpr plan::BarIn kSteadyBar = 500 | 120 << 16 | 1 << 24;
const auto steady_music = [](std::uint32_t) { return kSteadyBar; };

// Turns a failed create into an exception, so a test that needs a valid body stops with the error
// text instead of dereferencing an empty result.
Body make_body(const dance::Library& library, bool symmetric = true) {
  auto body = Body::create(legged_skeleton(symmetric), library);
  if (!body) throw std::runtime_error(body.error());
  return *std::move(body);
}

// The default seed equals the one moment plans with. A test that marks contacts through moment
// must keep that seed and steady_music, or the dancer may play a different segment at the time it
// returned.
std::vector<Mat4> evaluate(const dance::Library& library, const Body& body, double time, bool foot_lock = true,
                           std::uint32_t seed = 3) {
  Dancer dancer(library, body, seed);
  dancer.foot_lock = foot_lock;
  std::vector<Mat4> out(body.skeleton.size());
  dancer.eval(library, body, steady_music, out, time, spb);
  return out;
}

TEST(DanceBody, EveryLegBoneMustBeThere) {
  const dance::Library library = read_pack(legged_pack());
  struct Row {
    std::vector<std::string> missing;
    std::string error;
  };
  // One bone is reported even when two are missing: the left leg is checked before the right, and
  // each leg from thigh down to ball. So calf_r is named before ball_r, and ball_l before foot_r.
  const Row rows[] = {
      {{"ball_r", "calf_r"}, "skeleton has no calf_r"},
      {{"thigh_l"}, "skeleton has no thigh_l"},
      {{"ball_l", "foot_r"}, "skeleton has no ball_l"},
  };
  for (const Row& row : rows) {
    auto bones = legged_bones(true);
    // Renaming keeps the bone count and the parent indices intact, so the lookup by name is what
    // fails.
    for (auto& bone : bones)
      if (std::ranges::find(row.missing, bone.name) != row.missing.end()) bone.name += "_gone";
    const auto body = Body::create(skin::Skeleton(bones), library);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error(), row.error);
  }
  const Body body = make_body(library);
  // The indices follow the order in legged_bones: pelvis 0, spine 1, then the four left leg bones
  // and the four right ones.
  EXPECT_EQ(body.left_leg, (play::Leg{2, 3, 4, 5}));
  EXPECT_EQ(body.right_leg, (play::Leg{6, 7, 8, 9}));
}

TEST(DanceBody, HipHeightScalesThePacksMotion) {
  struct Row {
    const char* name;
    std::optional<float> thigh_y;
    float hip;
  };
  // The left thigh's rest height is used, but not below 0.1, so a thigh at 0.05 gives 0.1. A
  // skeleton without that bone falls back to 1.
  const Row rows[] = {{"as modelled", 0.95f, 0.95f}, {"too low", 0.05f, 0.1f}, {"no left thigh", std::nullopt, 1}};
  for (const Row& row : rows) {
    auto bones = legged_bones(true);
    if (row.thigh_y)
      bones[2].head.y = *row.thigh_y;
    else
      bones[2].name = "hip";
    EXPECT_FLOAT_EQ(play::hip_height(skin::Skeleton(bones)), row.hip) << row.name;
  }
  PackFile file = legged_pack();
  file.hip_height = 1.9f;
  // Scale is the body's hip height over the pack's: 0.95 / 1.9 = 0.5.
  EXPECT_FLOAT_EQ(make_body(read_pack(file)).scale, 0.5f);
}

TEST(DanceBody, GroundLiftsPlantedFeetOntoTheFloor) {
  // Nothing turns and the root is held 0.9 m up: planted balls are 0.9 m
  // (scaled) above their rest height, so the ground is -0.9 x scale.
  PackFile file = legged_pack();
  file.animated.clear();
  file.rotations.clear();
  // A w of 32767 with zero x, y and z is the identity turn in 16-bit form, so each bone keeps its
  // rest rotation.
  for (auto& q : file.default_pose) q = {0, 0, 0, 32767};
  const Body lifted = make_body(read_pack(file));
  EXPECT_NEAR(lifted.ground, -0.9f * lifted.scale, 1e-5f);

  // 950 contact frames: every second one is sampled (at most 512), here
  // exactly those with the root held up.
  std::ranges::fill(file.contacts, 1);
  std::vector<std::int16_t> height(file.frames());
  // Even frames are raised by 900 mm and odd ones stay at 0. With 950 contact frames and a limit
  // of 512 the stride is 2, giving 475 samples, all on raised frames; sampling any odd frame would
  // show up in the result.
  for (std::size_t f = 0; f < height.size(); f += 2) height[f] = 900;
  file.root[1] = delta_code(height, file.take_frames());
  const Body sampled = make_body(read_pack(file));
  EXPECT_NEAR(sampled.ground, -0.9f * sampled.scale, 1e-5f);

  std::ranges::fill(file.contacts, 0);
  EXPECT_EQ(make_body(read_pack(file)).ground, 0.0f) << "without contacts";
}

TEST(Dancer, TimeBeforeTheStartOrNotANumberIsTheStart) {
  const dance::Library library = read_pack(legged_pack());
  const Body body = make_body(library);
  const auto start = evaluate(library, body, 0);
  for (const double time : {std::numeric_limits<double>::quiet_NaN(), -3.0, -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(evaluate(library, body, time), start) << time;
  // Guards the loop above: if the pose did not depend on time at all, the comparisons with the
  // start would pass for nothing.
  EXPECT_NE(evaluate(library, body, 0.5), start);
}

TEST(Dancer, ABarStartsWhereThePreviousSegmentEnded) {
  const dance::Library library = read_pack(legged_pack());
  const Body body = make_body(library);
  Dancer dancer(library, body, 3);
  // Foot lock would shift the legs after blending, and the rotations could then no longer be
  // compared with the recorded ones.
  dancer.foot_lock = false;
  std::vector<Mat4> out(body.skeleton.size());
  // Beat 4.0 is the very start of bar 1, where the blend must still show the end of bar 0 in full.
  // The call also fills the planner's ring, read below as plans[0] and plans[1].
  dancer.eval(library, body, steady_music, out, 4.0, spb);

  // The previous segment's end: its pose and where its root lands.
  const plan::BarPlan before = dancer.planner.plans[0];
  skin::SkeletonPose end{std::vector<Quat>(body.skeleton.size()), {}};
  const Mat4 placed_before = play::anchor(library, body, before, end);
  // One node past the segment's last step is still inside its take, because the planner picks
  // segments that leave a further beat.
  const dance::FrameAt at = library.frame_at(static_cast<double>(before.start) + before.count);
  const dance::Take& take = library.takes[at.take];
  Vec3 root;
  library.sample(take.frame_start, take.frames, at.mirrored ? &body.mirror : nullptr, root, end.rotations, at.frame);
  // The recorded root is in the pack's size: it is scaled to the body first, and the ground
  // offset, already in body units, is added to the height afterwards.
  root = {root.x * body.scale, root.y * body.scale + body.ground, root.z * body.scale};
  for (std::size_t i = 0; i < body.skeleton.size(); ++i)
    EXPECT_TRUE(same_turn(dancer.pose.rotations[i], end.rotations[i])) << body.skeleton.names[i];
  // The pelvis sits 1 m above the root on the turning axis.
  EXPECT_TRUE(near(out[0].translation(), Mat4::transform_point(placed_before, root) + Vec3{0, 1, 0}, 1e-4f));

  // 0.6 s into the bar the blend is over; 0.3 s in it is not.
  const plan::BarPlan current = dancer.planner.plans[1];
  std::vector<Mat4> unblended(out.size());
  // Copies serve as correctly sized work buffers for base, leaving the dancer's own poses alone.
  skin::SkeletonPose pose = dancer.pose, blend = dancer.blend_pose;
  for (const auto& [seconds, blended] : {std::pair{0.6f, false}, std::pair{0.3f, true}}) {
    // Dividing by spb turns seconds into beats: 0.6 s is beat 5.2 and 0.3 s is beat 4.6, both
    // within bar 1. Once the blend is over the match has to be exact.
    dancer.eval(library, body, steady_music, out, 4.0 + seconds / spb, spb);
    play::base(library, body, current, nullptr, pose, blend, seconds / spb, spb, unblended);
    EXPECT_EQ(out != unblended, blended) << seconds << " s";
  }
}

// Finds a bar whose segment is mirrored (or not) and the frame of its take
// two beats in.
struct Moment {
  double time;
  std::size_t take;
  // Relative to the take's first frame, not to the whole library.
  std::int64_t frame;
};

Moment moment(const dance::Library& library, bool mirrored) {
  plan::Planner planner(library, 3);
  for (std::uint32_t bar = 1; bar < 200; ++bar) {
    const plan::BarPlan p = planner.bar(library, bar, steady_music);
    // Nodes from beats.size() upwards are the mirrored twins of the beats.
    if ((p.start >= library.beats.size()) != mirrored) continue;
    // The segment's nodes are spread over the four beats of a bar, so two beats in is half of
    // count: node 4 of 8, or node 1 of 2.
    const dance::FrameAt at = library.frame_at(p.start + 2.0 * p.count * 0.25);
    return {4.0 * bar + 2, at.take, std::lround(at.frame)};
  }
  throw std::runtime_error("no such bar");
}

// Clears all contacts first, so the marked frames are the sole ones. Both ends are included: -12
// to 6 marks 19 frames. The range must stay inside the take, as it is not clipped.
void plant(dance::Library& library, const Moment& m, std::uint8_t bits, std::int64_t from, std::int64_t to) {
  std::ranges::fill(library.contacts, 0);
  for (std::int64_t f = m.frame + from; f <= m.frame + to; ++f)
    library.contacts[library.takes[m.take].frame_start + f] = bits;
}

bool leg_moved(const std::vector<Mat4>& locked, const std::vector<Mat4>& free, const play::Leg& leg) {
  return locked[leg.thigh] != free[leg.thigh] || locked[leg.foot] != free[leg.foot];
}

TEST(Dancer, APlantedBallStaysWhereItsContactBegan) {
  dance::Library library = read_pack(legged_pack());
  const Body body = make_body(library);
  const Moment m = moment(library, false);
  // The contact goes on for 6 frames past the moment so that the foot is still planted at the
  // latest time tested, 0.1 beat on.
  plant(library, m, 1, -12, 6);
  std::optional<Vec3> ball;
  for (const double later : {0.0, 0.05, 0.1}) {
    const auto out = evaluate(library, body, m.time + later);
    if (ball) {
      EXPECT_TRUE(near(out[body.left_leg.ball].translation(), *ball, 1e-4f)) << later;
    }
    ball = out[body.left_leg.ball].translation();
  }
  // Without the lock the ball must drift by more than 1 mm, or the loop would prove nothing.
  const auto free = evaluate(library, body, m.time + 0.1, false);
  EXPECT_FALSE(near(free[body.left_leg.ball].translation(), *ball, 1e-3f)) << "the recording moves the ball";
}

TEST(Dancer, ALiftedFootLetsGoOverThreeFrames) {
  dance::Library library = read_pack(legged_pack());
  const Body body = make_body(library);
  const Moment m = moment(library, false);
  const play::Leg& leg = body.left_leg;
  // The pull falls by a quarter per frame since the last contact: 0.75 after one, 0.5 after two,
  // and nothing after four.
  for (const auto& [lifted, pull] : {std::pair{2, 0.5f}, std::pair{1, 0.75f}, std::pair{4, 0.0f}}) {
    plant(library, m, 1, -12, -lifted);
    Dancer dancer(library, body, 3);
    std::vector<Mat4> locked(body.skeleton.size());
    dancer.eval(library, body, steady_music, locked, m.time, spb);
    const auto free = evaluate(library, body, m.time, false);
    if (pull == 0) {
      EXPECT_EQ(locked, free) << "free four frames after lifting";
      continue;
    }
    // The foot is shifted by the pulled share of the gap between the free ball and the held one.
    // The held position is read from the dancer's scratch, so it must be taken before that dancer
    // evaluates again.
    const Vec3 target = free[leg.foot].translation() +
                        (dancer.scratch[leg.ball].translation() - free[leg.ball].translation()) * pull;
    EXPECT_TRUE(near(locked[leg.foot].translation(), target, 1e-4f)) << "lifted " << lifted;
    EXPECT_FALSE(leg_moved(locked, free, body.right_leg));
  }
}

TEST(Dancer, AMirroredSegmentPlantsTheRecordingsOtherFoot) {
  dance::Library library = read_pack(legged_pack());
  const Body body = make_body(library);
  for (const bool mirrored : {false, true}) {
    const Moment m = moment(library, mirrored);
    plant(library, m, 2, -12, 0);  // the recording's right foot
    const auto locked = evaluate(library, body, m.time);
    const auto free = evaluate(library, body, m.time, false);
    // Bit 2 marks the recording's right foot; mirroring hands its motion to the body's left leg,
    // so the lock has to follow it there and leave the other leg untouched.
    EXPECT_EQ(leg_moved(locked, free, body.left_leg), mirrored);
    EXPECT_EQ(leg_moved(locked, free, body.right_leg), !mirrored);
  }
}

}  // namespace
