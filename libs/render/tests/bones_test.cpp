// A frame's pose: the frame step and the band-driven clip clock, the
// player's clip change, binding drivers with their warning and carried
// springs, the mix clip, and the look-at, reach and sway drivers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "render/detail/anim/bones.hpp"
#include "test_support/float_specials.hpp"
#include "test_support/log_lines.hpp"

namespace {

namespace anim = render::anim;
namespace math = render::frame::math;
using AnimVec3 = anim::Vec3;
using core::bones::Anim;
using core::bones::BoneDriver;
using core::bones::Drive;
using core::features::MusicFrame;
using core::features::Signal;

using test_support::kNaN;
// Factor from degrees to radians: the drivers' limits are given in degrees, while rotation_vector
// and axis_angle work in radians.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// Both vectors are taken by value and moved in. The key at an index pairs a time with the value at
// the same index, and linear interpolation between keys is what lets the tests read "walk"
// directly: at 1.5 s the root is at x = 1.5.
anim::Channel channel(std::size_t node, anim::Property property, std::vector<float> times,
                      std::vector<anim::Vec4> values) {
  return {std::move(times), std::move(values), node, property, anim::Interpolation::Linear};
}

// "root" at the origin; "spine" one up; "head" half a unit above the spine;
// "hand_r" one unit along +x from the root. Every joint's inverse bind is
// the identity. Clip "walk" moves the root along +x one unit a second for
// 2 s; clip "reach" holds the hand at x = 2.
anim::Skeleton figure() {
  anim::Skeleton s;
  s.names = {"root", "spine", "head", "hand_r"};
  // Parents are indices into names. The hand hangs from the root, not from the spine, so a driver
  // on the spine turns the head with it but leaves the hand where it is; the reach cases rely on
  // that fixed target.
  s.parents = {std::nullopt, 0, 1, 0};
  s.rest.resize(4);
  // Rest translations are relative to the parent, so the head stands at 1 + 0.5 = 1.5 above the
  // root in world space.
  s.rest[1].translation = {0, 1, 0};
  s.rest[2].translation = {0, 0.5f, 0};
  s.rest[3].translation = {1, 0, 0};
  // Parents come before their children here. A node added to the figure should go in after its
  // parent, as the larger skeleton in the rebinding test does.
  s.order = {0, 1, 2, 3};
  s.joints = {0, 1, 2, 3};
  s.inverse_binds.assign(4, math::kIdentity);
  s.clips.push_back({"walk", {channel(0, anim::Property::Translation, {0, 2}, {{0, 0, 0, 0}, {2, 0, 0, 0}})}, 2});
  // A single key holds its value whatever the clip time is, so mixing this clip in gives the same
  // hand position at any moment and the expected values depend on the weight alone.
  s.clips.push_back({"reach", {channel(3, anim::Property::Translation, {0}, {{2, 0, 0, 0}})}, 1});
  return s;
}

// A NaN beat stands for music whose beat is unknown. That is the default here, so a test that
// wants a beat has to pass one; the sway test uses both kinds.
MusicFrame bones_music_at(float time, float beat = kNaN) {
  MusicFrame m;
  m.time_s = time;
  m.beat = beat;
  return m;
}

// The src path is part of the expected text in the warning test, so changing it here changes those
// lines too.
core::scene::Model model_with(std::optional<Anim> anim) {
  core::scene::Model model;
  model.src = "heroes/a.glb";
  model.anim = std::move(anim);
  return model;
}

// A driver whose spring settles within one 0.1 s step.
BoneDriver quick(std::string bone, Drive drive) {
  // By the numbers of the spring test, a smooth of 0.25 s gives ω = 8, that is 2 / smooth. With
  // 0.001 ω is 2000, and after 0.1 s the part still missing is (1 + 200) e^(-200), far below the
  // tolerances used. Fields not set here keep BoneDriver's defaults, among them a limit of 30
  // degrees.
  BoneDriver d;
  d.bone = std::move(bone);
  d.drive = drive;
  d.smooth = 0.001f;
  return d;
}

// The rotation vector (axis × angle) of a unit quaternion.
AnimVec3 rotation_vector(anim::Quat q) {
  // q and -q are the same rotation. Taking the one with w >= 0 keeps the angle within half a turn,
  // so a small turn cannot come back as nearly a full one the other way round.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  const AnimVec3 axis{q.x, q.y, q.z};
  const float s = math::length(axis);
  // Without a turn there is no axis, and the division by s below would be by zero.
  if (s < 1e-9f) return {};
  // s is the sine of the half angle, so atan2 gives the half angle, and dividing by s brings the
  // axis to unit length. A quarter turn about +Y has y = w = 0.7071: 2 × atan2(0.7071, 0.7071) =
  // 1.571, giving (0, 1.571, 0).
  return axis * (2.0f * std::atan2(s, q.w) / s);
}

// What lasts from one frame to the next: the rig with its clock and springs, and the player with
// its clip and fade. Calling run again on the same Posed continues the sequence; a fresh one makes
// the next frame a first call, which has no time step.
struct Posed {
  anim::Rig rig;
  anim::Player player;
  anim::Pose out;
};

// Poses `figure()` once per time in `times`, the camera at `camera`.
void run(Posed& p, const anim::Skeleton& s, const core::scene::Model& model, std::vector<MusicFrame> frames,
         std::optional<std::size_t> clip = std::nullopt, float speed = 1.0f, AnimVec3 camera = {0, 1, 5}) {
  // The frames share one rig and player, so their order matters, and out keeps just the last
  // frame's pose. A clip of nullopt means that no clip plays.
  for (const MusicFrame& m : frames) anim::pose(p.rig, p.player, s, model, clip, speed, m, camera, p.out);
}

// The clock is read in two ways, from the rig and from the root's x, which equals the clip time
// because "walk" moves one unit a second.
TEST(BonesPose, TheFrameStepIsCappedAndNeverNegativeAndDrivesTheBandClock) {
  Anim anim;
  anim.speed_band = Signal::Energy;
  // Tempo and beat are filled in on purpose: a clip timed by beats instead of by the band clock
  // would land on another x.
  const auto at = [](float time, float energy = 0.5f) {
    MusicFrame m = bones_music_at(time, 3.0f);
    m.tempo_bpm = 120;
    m.energy = energy;
    return m;
  };
  // The expected clocks fit step × speed × (1 + level): 0.05 × 1 × 1.5 = 0.075, and with the level
  // held to 1, 0.1 × 1 × 2 = 0.2. In the backwards case the step from 1 to 0.5 counts as 0, yet
  // 0.5 becomes the new reference, so the next frame adds 0.05 × 1.5 = 0.075.
  const struct {
    std::string name;
    std::vector<MusicFrame> frames;
    float speed;
    float clock;
  } cases[] = {
      {"the first call has no step", {at(7)}, 1, 0},
      {"1.5 x speed at gain 1 and level 0.5", {at(0), at(0.05f)}, 1, 0.075f},
      {"twice the speed", {at(0), at(0.05f)}, 2, 0.15f},
      {"a pause counts as 0.1 s", {at(0), at(5)}, 1, 0.15f},
      {"time going backwards counts as 0", {at(1), at(0.5f), at(0.55f)}, 1, 0.075f},
      {"a level above 1 is held to 1", {at(0), at(0.1f, 3)}, 1, 0.2f},
      {"a negative speed stops the clock", {at(0), at(0.05f)}, -1, 0},
  };
  const anim::Skeleton s = figure();
  for (const auto& c : cases) {
    Posed p;
    run(p, s, model_with(anim), c.frames, 0, c.speed);
    EXPECT_NEAR(p.rig.clock, c.clock, 1e-6f) << c.name;
    // The clip runs on that clock in seconds although a tempo and a beat are known.
    ASSERT_EQ(p.out.size(), 4u) << c.name;
    EXPECT_NEAR(p.out[0].translation.x, c.clock, 1e-5f) << c.name;
  }

  // A single frame is enough here: the clip time is 0.75 × 2 = 1.5, taken from the music time
  // itself and not summed up from steps.
  Posed plain;
  MusicFrame m = at(0.75f);
  m.tempo_bpm = 0;
  run(plain, s, model_with(std::nullopt), {m}, 0, 2);
  EXPECT_FLOAT_EQ(plain.out[0].translation.x, 1.5f) << "without an Anim the music time times the speed";
  EXPECT_FLOAT_EQ(plain.rig.clock, 0) << "the rig's clock runs only with a speed band";
}

// Three calls per case: the first clip at time 1, the second clip also at time 1, then time 1.5.
// With a fade of 1 s the last call is half way through a change made by the second.
TEST(BonesPose, ThePlayerStartsWithoutAFadeAndFadesOutAStoppedClip) {
  const anim::Skeleton s = figure();
  Anim anim;
  anim.fade = 1.0f;
  // The clip time is the music time, not the time since the start, so "walk" gives x = 1.5 at 1.5
  // s although it began at 1. Half faded against the rest pose, or against "reach", which leaves
  // the root at 0, that is 0.75. In the row with the same clip switched_at stays 0: the first call
  // sets a clip without recording a change.
  const struct {
    std::string name;
    std::optional<std::size_t> first, second;
    std::optional<std::size_t> current, previous;
    float switched_at;
    float x;  // the root at time 1.5, half way through a fade started at 1
  } cases[] = {
      {"starting a clip shows it at once", std::nullopt, 0, 0, std::nullopt, 1, 1.5f},
      {"stopping a clip fades to the rest pose", 0, std::nullopt, std::nullopt, 0, 1, 0.75f},
      {"the same clip changes nothing", 0, 0, 0, std::nullopt, 0, 1.5f},
      {"another clip fades from the first", 1, 0, 0, 1, 1, 0.75f},
  };
  for (const auto& c : cases) {
    Posed p;
    run(p, s, model_with(anim), {bones_music_at(1)}, c.first);
    if (c.first == std::nullopt) {
      EXPECT_FALSE(p.player.previous) << c.name << ": the first call never cross-fades";
    }
    // The time is the same as in the first call, so a change is recorded at exactly 1.
    run(p, s, model_with(anim), {bones_music_at(1)}, c.second);
    EXPECT_EQ(p.player.current, c.current) << c.name;
    EXPECT_EQ(p.player.previous, c.previous) << c.name;
    EXPECT_FLOAT_EQ(p.player.switched_at, c.switched_at) << c.name;
    EXPECT_EQ(p.player.fade, std::optional<float>(1.0f)) << c.name;
    run(p, s, model_with(anim), {bones_music_at(1.5f)}, c.second);
    EXPECT_NEAR(p.out[0].translation.x, c.x, 1e-5f) << c.name;
  }

  // The fade is set beforehand so that the check can tell a cleared value from one that was empty
  // from the start.
  Posed without;
  without.player.fade = 4.0f;
  run(without, s, model_with(std::nullopt), {bones_music_at(0)}, 0);
  EXPECT_FALSE(without.player.fade) << "without an Anim the fade is cleared";
}

TEST(BonesDrive, LookAtAndReachTurnTowardTheirTargetWithinTheAngleLimit) {
  const anim::Skeleton s = figure();
  // The camera 60 degrees from the spine's world +Z, about the spine's +Y.
  const AnimVec3 camera{5 * std::sin(60 * kDegree), 1, 5 * std::cos(60 * kDegree)};
  // In the first row the target is 60 degrees away and max_deg is 90, yet 45 is expected: a
  // ceiling of 45 degrees holds besides max_deg. It applies after the amount, since the second row
  // gives 60 × 0.5 = 30 and not 45 × 0.5. For the hand the direction is (1, -1, 0): 135 degrees
  // from +Y, cut to 45 about -Z, but just 45 from -Y, about +Z.
  const struct {
    std::string name;
    Drive drive;
    std::string target;
    float max_deg;
    std::optional<std::array<float, 3>> aim;
    float amount;
    AnimVec3 want;  // the spine's rotation vector
  } cases[] = {
      {"look_at the camera needs no node named camera", Drive::LookAt, "camera", 90, {}, 1, {0, 45 * kDegree, 0}},
      {"within the limit", Drive::LookAt, "camera", 60.5f, {}, 0.5f, {0, 30 * kDegree, 0}},
      {"max_deg 30", Drive::LookAt, "camera", 30, {}, 1, {0, 30 * kDegree, 0}},
      {"max_deg below 0 holds the bone still", Drive::LookAt, "camera", -5, {}, 1, {}},
      // The hand lies along +x from the spine's head, one down: reach turns +Y toward it.
      {"reach a node", Drive::Reach, "hand_r", 45, {}, 1, {0, 0, -45 * kDegree}},
      {"reach aims along its aim", Drive::Reach, "hand_r", 45, std::array<float, 3>{0, -1, 0}, 1,
       {0, 0, 45 * kDegree}},
      {"a zero aim gives no turn", Drive::LookAt, "camera", 45, std::array<float, 3>{0, 0, 0}, 1, {}},
  };
  for (const auto& c : cases) {
    BoneDriver d = quick("spine", c.drive);
    d.target = c.target;
    d.max_deg = c.max_deg;
    d.aim = c.aim;
    d.amount = c.amount;
    Anim anim;
    anim.bones = {d};
    Posed p;
    run(p, s, model_with(anim), {bones_music_at(0)}, std::nullopt, 1, camera);
    // A spring moves by the time step, and the first call has none. Each driver test therefore
    // needs an earlier frame before the one it measures.
    EXPECT_EQ(p.out[1].rotation, s.rest[1].rotation) << c.name << ": the first call does not move a driver";
    // One step of 0.1 s brings the spring of a quick driver to its target, so the angle can be
    // compared with the full turn.
    run(p, s, model_with(anim), {bones_music_at(0.1f)}, std::nullopt, 1, camera);
    const AnimVec3 got = rotation_vector(p.out[1].rotation);
    EXPECT_NEAR(got.x, c.want.x, 2e-4f) << c.name;
    EXPECT_NEAR(got.y, c.want.y, 2e-4f) << c.name;
    EXPECT_NEAR(got.z, c.want.z, 2e-4f) << c.name;
  }
}

TEST(BonesDrive, TheTurnIsExpressedInTheParentsFrame) {
  // A copy that can be changed, unlike the const figures elsewhere, because the spine's rest
  // rotation is replaced below.
  anim::Skeleton s = figure();
  // The spine leans a quarter about +X: the head above it sits at (0, 1, 0.5)
  // and its own forward (rest-facing +Z) is its local +Y.
  s.rest[1].rotation = math::axis_angle({1, 0, 0}, 90 * kDegree);
  Anim anim;
  anim.bones = {quick("head", Drive::LookAt)};
  const AnimVec3 camera = AnimVec3{0, 1, 0.5f} + AnimVec3{std::sin(20 * kDegree), 0, std::cos(20 * kDegree)} * 5;
  Posed p;
  run(p, s, model_with(anim), {bones_music_at(0), bones_music_at(0.1f)}, std::nullopt, 1, camera);
  // 20 degrees about world +Y is 20 degrees about the spine's -Z.
  const AnimVec3 got = rotation_vector(p.out[2].rotation);
  // The head's own rest rotation is the identity, so its local rotation is the turn alone. A turn
  // left in world axes would show up as +20 degrees about Y here.
  EXPECT_LT(math::length(got - AnimVec3{0, 0, -20 * kDegree}), 2e-4f) << got.x << " " << got.y << " " << got.z;
}

TEST(BonesDrive, TwoDriversOnOneBoneComposeButAimFromThePoseBeforeDrivers) {
  const anim::Skeleton s = figure();
  const AnimVec3 camera{5 * std::sin(20 * kDegree), 1, 5 * std::cos(20 * kDegree)};
  Anim anim;
  // Had the second driver aimed from the pose the first one left, it would already face the camera
  // and add nothing, and the sum would be 20 instead of 40. Each turn of 20 stays under the
  // default limit of 30.
  anim.bones = {quick("spine", Drive::LookAt), quick("spine", Drive::LookAt)};
  Posed p;
  run(p, s, model_with(anim), {bones_music_at(0), bones_music_at(0.1f)}, std::nullopt, 1, camera);
  EXPECT_NEAR(rotation_vector(p.out[1].rotation).y, 40 * kDegree, 2e-4f)
      << "each aims 20 degrees from the undriven pose; the second turns on top of the first";
}

TEST(BonesDrive, SwaySwingsOnePeriodEveryRateBeats) {
  const anim::Skeleton s = figure();
  // The phase is 2π × beat / rate_beats: beat 1 of 4 is a quarter period with sine 1, beat 3 gives
  // -1. Without a beat the time counts at two beats a second, so 0.5 s is beat 1 and 1.5 s is beat
  // 3.
  const struct {
    std::string name;
    float beat, time;
    float swing;  // sin of the phase
  } cases[] = {
      {"a quarter period", 1, 0, 1},
      {"half a period", 2, 0, 0},
      {"three quarters", 3, 0, -1},
      {"no beat: two beats a second, a quarter period at 0.5 s", kNaN, 0.5f, 1},
      {"no beat at 1.5 s", kNaN, 1.5f, -1},
  };
  for (const auto& c : cases) {
    BoneDriver d = quick("spine", Drive::Sway);
    d.axis = {0, 0, 2};
    d.rate_beats = 4;
    Anim anim;
    anim.bones = {d};
    Posed p;
    // The earlier frame, 0.1 s before, is there to give the spring its step; for time 0 it lies at
    // -0.1. The known beat is the same in both frames, so the target does not move between them.
    run(p, s, model_with(anim), {bones_music_at(c.time - 0.1f, c.beat), bones_music_at(c.time, c.beat)});
    const AnimVec3 got = rotation_vector(p.out[1].rotation);
    EXPECT_NEAR(got.z, c.swing * 8 * kDegree, 2e-4f) << c.name;
    EXPECT_NEAR(got.x, 0, 1e-6f) << c.name;
  }
}

// The first half checks the easing against the closed form, the second the band with a spring
// quick enough to drop out of the result.
TEST(BonesDrive, TheSpringEasesAndABandScalesTheTurn) {
  const anim::Skeleton s = figure();
  const AnimVec3 camera{5 * std::sin(20 * kDegree), 1, 5 * std::cos(20 * kDegree)};
  BoneDriver d = quick("spine", Drive::LookAt);
  // Slow enough that one step of 0.1 s covers just a part of the way: ω dt = 0.8 gives 1 - 1.8 ×
  // 0.4493 = 0.191, about 3.8 of the 20 degrees.
  d.smooth = 0.25f;
  Anim anim;
  anim.bones = {d};
  Posed p;
  run(p, s, model_with(anim), {bones_music_at(0), bones_music_at(0.1f)}, std::nullopt, 1, camera);
  // ω = 8, one 0.1 s step from rest: 1 - (1 + ω dt) e^(-ω dt) of the way.
  const float share = 1 - (1 + 0.8f) * std::exp(-0.8f);
  EXPECT_NEAR(rotation_vector(p.out[1].rotation).y, 20 * kDegree * share, 1e-4f);

  d = quick("spine", Drive::LookAt);
  d.band = Signal::Kick;
  anim.bones = {d};
  // A new Posed, so that the eased spring of the first half does not carry over. The kick of 0.25
  // scales the 20 degrees to 5.
  Posed banded;
  MusicFrame m = bones_music_at(0.1f);
  m.kick = 0.25f;
  run(banded, s, model_with(anim), {bones_music_at(0), m}, std::nullopt, 1, camera);
  EXPECT_NEAR(rotation_vector(banded.out[1].rotation).y, 5 * kDegree, 2e-4f);
}

// Springs are carried by the pair of bone and drive, not by position in the list: after a swap the
// state has to move with its driver, and changing either half of the pair starts that driver from
// rest.
TEST(BonesBind, EditingADriverKeepsTheSpringsOfDriversOnTheSameBoneAndDrive) {
  const anim::Skeleton s = figure();
  Anim anim;
  anim.bones = {quick("spine", Drive::LookAt), quick("head", Drive::Sway)};
  const struct {
    std::string name;
    void (*edit)(Anim&);
    bool first_kept, second_kept;
  } cases[] = {
      {"amount", [](Anim& a) { a.bones[0].amount = 0.5f; }, true, true},
      {"smooth", [](Anim& a) { a.bones[1].smooth = 2; }, true, true},
      {"the drivers swapped", [](Anim& a) { std::swap(a.bones[0], a.bones[1]); }, true, true},
      {"the bone renamed", [](Anim& a) { a.bones[0].bone = "hand_r"; }, false, true},
      {"the drive changed", [](Anim& a) { a.bones[1].drive = Drive::Reach; }, true, false},
  };
  for (const auto& c : cases) {
    anim::Rig rig;
    rig.bind(anim, s, "a.glb");
    // Marks the two states differently, one by value and one by velocity, so that a state carried
    // to the wrong driver would be noticed.
    rig.driver_state[0].value = {1, 2, 3};
    rig.driver_state[1].velocity = {4, 5, 6};
    Anim edited = anim;
    c.edit(edited);
    rig.bind(edited, s, "a.glb");
    ASSERT_EQ(rig.driver_state.size(), 2u) << c.name;
    ASSERT_EQ(rig.bound_anim, edited) << c.name;
    // Finds where the driver that was at index i stands after the edit and returns its state
    // there; a default state if the edited list has no driver with that bone and drive.
    const auto state_of = [&](std::size_t i) {
      for (std::size_t k = 0; k < 2; ++k)
        if (edited.bones[k].bone == anim.bones[i].bone && edited.bones[k].drive == anim.bones[i].drive)
          return rig.driver_state[k];
      return anim::DriverState{};
    };
    EXPECT_EQ(state_of(0).value, (c.first_kept ? AnimVec3{1, 2, 3} : AnimVec3{})) << c.name;
    EXPECT_EQ(state_of(1).velocity, (c.second_kept ? AnimVec3{4, 5, 6} : AnimVec3{})) << c.name;
  }
}

// One line gathers what is missing, in the order of the drivers and whatever the order of the
// skeleton. A found bone is not named although its target is missing, as with the head and "nose".
TEST(BonesBind, WhatTheModelLacksIsReportedOnceInDriverOrderWithTheClipLast) {
  const anim::Skeleton s = figure();
  BoneDriver neck = quick("neck", Drive::LookAt);
  neck.target = "hand_l";
  BoneDriver head_at_nose = quick("head", Drive::Reach);
  head_at_nose.target = "nose";
  // A sway turns about its own axis and aims at nothing, so its unknown target must not appear in
  // the warning.
  BoneDriver sway_tail = quick("tail", Drive::Sway);
  sway_tail.target = "ignored for a sway";
  const auto with = [](std::vector<BoneDriver> drivers, std::optional<std::string> mix) {
    Anim a;
    a.bones = std::move(drivers);
    // Without a name the mix stays unset, so no clip is looked up and none can be reported.
    if (mix) a.mix = core::bones::ClipMix{*mix};
    return a;
  };
  const struct {
    std::string name;
    Anim anim;
    std::string line;
  } cases[] = {
      {"bone and target", with({neck}, std::nullopt),
       "anim heroes/a.glb: no bone neck, target hand_l in the model; ignored\n"},
      {"the clip last", with({sway_tail, head_at_nose}, "dance"),
       "anim heroes/a.glb: no bone tail, target nose, clip dance in the model; ignored\n"},
      {"everything found", with({quick("head", Drive::LookAt)}, "reach"), ""},
  };
  for (const auto& c : cases) {
    Posed p;
    // Starts a capture for this case. Three frames follow and one line is expected, which shows
    // that the warning comes with the binding and not with each pose.
    test_support::capture_log();
    run(p, s, model_with(c.anim), {bones_music_at(0), bones_music_at(0.1f), bones_music_at(0.2f)});
    EXPECT_EQ(test_support::captured_log(), c.line) << c.name;
  }

  // The drivers the model has keep working beside a missing one.
  Anim mixed = with({neck, quick("spine", Drive::LookAt)}, std::nullopt);
  Posed p;
  test_support::capture_log();
  // The camera lies along +X from the spine, 90 degrees from its +Z, so the working driver stops
  // at the default limit of 30 degrees.
  run(p, s, model_with(mixed), {bones_music_at(0), bones_music_at(0.1f)}, std::nullopt, 1, {5, 1, 0});
  (void)test_support::captured_log();
  EXPECT_NEAR(rotation_vector(p.out[1].rotation).y, 30 * kDegree, 2e-4f);
}

TEST(BonesBind, OnlyTheAnimAndTheNodeCountTriggerARebinding) {
  const anim::Skeleton s = figure();
  anim::Skeleton renamed = s;
  renamed.names = {"a", "b", "c", "d"};
  anim::Skeleton larger = s;
  // The per-node lists grow together, since they share one index. The joints and inverse binds
  // stay as they were: the new node is no joint.
  larger.names.push_back("tail");
  larger.parents.push_back(0);
  larger.rest.emplace_back();
  larger.order.push_back(4);
  Anim anim;
  anim.bones = {quick("head", Drive::LookAt)};
  const struct {
    std::string name;
    const anim::Skeleton* second;
  } cases[] = {
      {"another skeleton of as many nodes", &renamed},
      {"a skeleton of another node count", &larger},
  };
  for (const auto& c : cases) {
    anim::Rig rig;
    rig.bind(anim, s, "a.glb");
    // No node has this index, so finding it afterwards means that the old binding was left in
    // place.
    rig.bound[0].bone = 99;  // marks the first binding
    test_support::capture_log();
    rig.bind(anim, *c.second, "a.glb");
    (void)test_support::captured_log();
    const bool rebound = c.second->names.size() != s.names.size();
    // A new binding finds "head" at index 2. The renamed skeleton has no "head" at all, yet the
    // old binding stays, because names are not compared.
    EXPECT_EQ(rig.bound[0].bone, rebound ? 2u : 99u) << c.name;
    EXPECT_EQ(rig.bound_nodes, c.second->names.size()) << c.name;
  }
}

TEST(BonesMix, TheMixWeightIsLimitedAndFollowsItsBand) {
  const anim::Skeleton s = figure();
  // The hand goes from 1 to 2, so hand_x is 1 + the effective weight. The bar signal is the
  // fraction above the next lower whole number: 7.25 gives 0.25 and -0.25 gives 0.75, where
  // cutting toward zero would give a negative level.
  const struct {
    std::string name;
    float weight;
    std::optional<Signal> band;
    float kick, bar;
    float hand_x;  // the hand moves from 1 toward the clip's 2
  } cases[] = {
      {"weight 0.3 at kick level 2 (limited to 1)", 0.3f, Signal::Kick, 2, 0, 1.3f},
      {"no band", 0.3f, std::nullopt, 0, 0, 1.3f},
      {"half the kick", 0.5f, Signal::Kick, 0.5f, 0, 1.25f},
      {"a weight above 1", 2, std::nullopt, 0, 0, 2},
      {"a silent band mixes nothing", 0.3f, Signal::Kick, 0, 0, 1},
      {"bar: the position in the bar", 1, Signal::Bar, 0, 7.25f, 1.25f},
      {"bar before 0", 1, Signal::Bar, 0, -0.25f, 1.75f},
  };
  for (const auto& c : cases) {
    Anim anim;
    anim.mix = core::bones::ClipMix{"reach", c.weight, c.band};
    MusicFrame m = bones_music_at(0.5f);
    m.kick = c.kick;
    m.bar = c.bar;
    Posed p;
    // One frame is enough: the mix takes its level from the current frame and has no spring.
    // "walk" puts the root at 0.5, and with a weight of 0.3 it moves back to 0.5 × 0.7 = 0.35.
    run(p, s, model_with(anim), {m}, 0);
    EXPECT_NEAR(p.out[3].translation.x, c.hand_x, 1e-5f) << c.name;
    EXPECT_NEAR(p.out[0].translation.x, 0.5f * (2 - c.hand_x), 1e-5f)
        << c.name << ": the mix clip holds the root at rest, so the playing clip's root moves toward it";
  }
}

TEST(BonesPose, JointMatricesFollowTheMixAndADriver) {
  const anim::Skeleton s = figure();
  Anim anim;
  anim.mix = core::bones::ClipMix{"reach", 0.5f, std::nullopt};
  anim.bones = {quick("spine", Drive::LookAt)};
  Posed p;
  run(p, s, model_with(anim), {bones_music_at(0), bones_music_at(0.1f)}, std::nullopt, 1, {5, 1, 0});
  std::vector<anim::Mat4> joints;
  s.joint_matrices(p.out, joints);
  ASSERT_EQ(joints.size(), 4u);
  const auto near = [](AnimVec3 a, AnimVec3 b) { return math::length(a - b) < 1e-5f; };
  // The inverse binds are the identity, so a joint matrix is the node's world matrix and can be
  // checked with plain points.
  EXPECT_TRUE(near(math::transform_point(joints[3], {0, 0, 0}), {1.5f, 0, 0})) << "the hand half way to x = 2";
  // The spine turned 30 degrees (its limit) about +Y: the head above it turns with it.
  EXPECT_TRUE(near(math::transform_point(joints[2], {0, 0, 1}), {std::sin(30 * kDegree), 1.5f, std::cos(30 * kDegree)}));
}

TEST(BonesHelpers, AimRotWorldAndMixPose) {
  const float quarter = std::numbers::pi_v<float> / 2;
  // The result is a rotation vector from one direction to the other, scaled by the weight. The
  // lengths 2, 3 and 4 show that just the directions count, and a zero vector, having none, gives
  // no turn.
  const struct {
    std::string name;
    AnimVec3 from, to;
    float weight;
    AnimVec3 want;
  } aims[] = {
      {"x to y", {2, 0, 0}, {0, 3, 0}, 1, {0, 0, quarter}},
      {"half the weight", {1, 0, 0}, {0, 1, 0}, 0.5f, {0, 0, quarter / 2}},
      {"the same direction", {1, 0, 0}, {4, 0, 0}, 1, {}},
      {"a zero direction", {0, 0, 0}, {0, 1, 0}, 1, {}},
  };
  for (const auto& c : aims) {
    const AnimVec3 got = anim::aim_rot(c.from, c.to, c.weight);
    EXPECT_LT(math::length(got - c.want), 1e-5f) << c.name;
  }
  // Opposite vectors have a zero cross product and many equally good axes, so the test compares
  // the angle and leaves the axis open.
  EXPECT_NEAR(math::length(anim::aim_rot({1, 0, 0}, {-1, 0, 0}, 1)), std::numbers::pi_v<float>, 1e-3f)
      << "opposite directions: a half turn";

  anim::Skeleton s = figure();
  anim::Pose pose = s.rest;
  pose[0].rotation = math::axis_angle({0, 0, 1}, quarter);
  pose[0].scale = {2, 2, 2};
  // The pose is cut to three nodes, so the hand takes its rest translation while still following
  // the posed root: (1, 0, 0) scaled to (2, 0, 0), then turned a quarter about +Z to (0, 2, 0).
  const auto w = anim::world(s, std::span(pose).first(3));
  ASSERT_EQ(w.size(), 4u);
  EXPECT_LT(math::length(w[1].translation - AnimVec3{-2, 0, 0}), 1e-5f) << "the parent's scale, then its rotation";
  EXPECT_LT(math::length(w[3].translation - AnimVec3{0, 2, 0}), 1e-5f) << "a node past the pose takes its rest";
  // The head has no scale of its own; the root's reaches it through the spine.
  EXPECT_EQ(w[2].scale, (AnimVec3{2, 2, 2}));

  anim::Pose a = s.rest, b = s.rest;
  b[0].translation = {4, 0, 0};
  b[0].scale = {3, 1, 1};
  b[0].rotation = math::axis_angle({0, 1, 0}, quarter);
  // A weight of -1 applied as it stands would push the root to x = -4.
  anim::mix_pose(a, b, -1);
  EXPECT_EQ(a[0].translation, (AnimVec3{0, 0, 0})) << "a weight of 0 or less changes nothing";
  // The second pose has one node, so the first alone is mixed. At 0.25 the translation is 4 × 0.25
  // = 1, the scale 1 + 2 × 0.25 = 1.5 and the rotation a quarter of 90 degrees.
  anim::mix_pose(a, std::span(b).first(1), 0.25f);
  EXPECT_LT(math::length(a[0].translation - AnimVec3{1, 0, 0}), 1e-6f);
  EXPECT_LT(math::length(a[0].scale - AnimVec3{1.5f, 1, 1}), 1e-6f);
  EXPECT_NEAR(rotation_vector(a[0].rotation).y, quarter / 4, 1e-5f);
  EXPECT_EQ(a[1].translation, s.rest[1].translation) << "past the mix's length";
}

}  // namespace
