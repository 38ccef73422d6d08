// Locating node positions in the recordings, sampling takes and mirroring
// poses left for right.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "character/dance/library.hpp"
#include "character/dance/mirror.hpp"
#include "dance_fixture.hpp"
#include "near.hpp"

namespace {

using namespace character_test;
using character::dance::FrameAt;
using character::dance::Mirror;
namespace skin = character::skin;
namespace math = character::math;

// Checks three stages that turn a node position into a pose: frame_at finds the take, frame and
// side, sample interpolates root and rotations there, and Mirror swaps left with right. Some tests
// read a generated pack, while others build a tiny library or a skeleton of bare names by hand, so
// that one rule can be seen alone. Mirroring is checked first where rest axes are symmetric and
// its corrections vanish, then where they are not.
skin::Skeleton named(const std::vector<std::string>& names) {
  std::vector<character::format::Bone> bones;
  for (const std::string& name : names) bones.push_back({name, 0xFFFF, {}, {}, 0.1f});
  return skin::Skeleton(bones);
}

TEST(DanceSampling, FrameAtPlacesNodePositionsInTheTakes) {
  const dance::Library library = read_pack(legged_pack());  // beats 0-19, 20-31, 32-41
  const std::size_t b = library.beats.size();
  // The rows below use literal beat numbers, which hold for exactly 42 beats in takes of 20, 12
  // and 10.
  ASSERT_EQ(b, 42u);
  // Valid for beats that have a successor in the same take; after a take's last beat the next
  // entry belongs to another recording.
  const auto between = [&](std::size_t beat, float fraction) {
    return library.beats[beat].frame + fraction * (library.beats[beat + 1].frame - library.beats[beat].frame);
  };
  struct Row {
    const char* name;
    double position;
    FrameAt expected;
  };
  // The whole part picks the beat and is clamped, while the fraction is taken before clamping. So
  // -0.25 floors to -1 with fraction 0.75 and lands three quarters into beat 0. Position 44.5 is
  // 42 + 2.5, the mirrored beat 2, and 89 lies past the last node, 83, so it ends on beat 41
  // mirrored.
  const Row rows[] = {
      {"half-way through beat 2, mirrored", static_cast<double>(b) + 2.5, {0, between(2, 0.5f), true}},
      {"a take's last beat does not move on", 19.9, {0, library.beats[19].frame, false}},
      {"the first beat of the second take", 20.25, {1, between(20, 0.25f), false}},
      {"negative positions keep their fraction", -0.25, {0, between(0, 0.75f), false}},
      {"past the node range: the last beat mirrored", 2.0 * static_cast<double>(b) + 5, {2, library.beats[41].frame, true}},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), {0, library.beats[0].frame, false}},
      {"infinity", std::numeric_limits<double>::infinity(), {2, library.beats[41].frame, true}},
  };
  for (const Row& row : rows) {
    const FrameAt at = library.frame_at(row.position);
    EXPECT_EQ(at.take, row.expected.take) << row.name;
    EXPECT_FLOAT_EQ(at.frame, row.expected.frame) << row.name;
    EXPECT_EQ(at.mirrored, row.expected.mirrored) << row.name;
  }
}

TEST(DanceSampling, SampleInterpolatesWithinTheTake) {
  const dance::Library library = read_pack(legged_pack());
  const dance::Take& take = library.takes[1];
  std::array<Quat, 10> rotations;
  Vec3 root;

  // Half a frame past the last: the last frame, not the next take's first.
  library.sample(take.frame_start, take.frames, nullptr, root, rotations, static_cast<float>(take.frames) - 0.5f);
  // Take 1 covers library frames 400 to 699, so the request for 299.5 must stay on 699 and not mix
  // in frame 700, where take 2 begins.
  const std::size_t last = take.frame_start + take.frames - 1;
  EXPECT_EQ(root, library.roots[last]);
  // Sampled rotations come out at unit length, so the stored one is normalised before the
  // comparison.
  for (std::size_t j = 0; j < rotations.size(); ++j)
    EXPECT_TRUE(same_turn(rotations[j], math::normalise(library.rotation(last, j)), 1e-6f)) << j;

  // Half-way between two frames: the root half-way.
  library.sample(take.frame_start, take.frames, nullptr, root, rotations, 10.5f);
  const Vec3 a = library.roots[take.frame_start + 10], b = library.roots[take.frame_start + 11];
  EXPECT_FLOAT_EQ(root.x, a.x + (b.x - a.x) * 0.5f);
  EXPECT_FLOAT_EQ(root.z, a.z + (b.z - a.z) * 0.5f);

  // Fewer rotations than bones: only those are written.
  std::array<Quat, 2> two{Quat{1, 0, 0, 0}, Quat{1, 0, 0, 0}};
  // The second element is a marker that differs from the identity; a write past the one-element
  // span would change it.
  library.sample(take.frame_start, take.frames, nullptr, root, std::span<Quat>(two).first(1), 3);
  EXPECT_EQ(two[1], (Quat{1, 0, 0, 0}));
}

TEST(DanceSampling, OppositeSignsOfOneTurnBlendToThatTurn) {
  // q and -q are the same rotation: blending them must not pass through zero.
  const Quat q = math::normalise({0.3f, 0.4f, -0.2f, 0.8f});
  dance::Library library;
  // Two frames starting at 0 are enough for a sample at 0.5; no beats are needed, since sample is
  // given the frame range directly.
  library.takes = {{"t", 0, 2, 0, 10, 500, 0}};
  library.roots = {{0, 0, 0}, {2, 4, 6}};
  library.bones = 1;
  library.default_pose = {Quat{}};
  // One track for the single bone, with q at frame 0 and -q at frame 1. A plain average of the two
  // would be zero, which has no direction to normalise.
  library.tracks = {{q, {-q.x, -q.y, -q.z, -q.w}}};
  std::array<Quat, 1> out;
  Vec3 root;
  library.sample(0, 2, nullptr, root, out, 0.5f);
  EXPECT_TRUE(same_turn(out[0], q, 1e-6f));
  EXPECT_EQ(root, (Vec3{1, 2, 3}));
}

TEST(DanceMirror, PartnersPairTheLowerCaseSideEndings) {
  struct Row {
    std::vector<std::string> names;
    std::vector<std::size_t> partners;
  };
  // A bone without a counterpart, like toe_l, is its own partner, and upper-case endings do not
  // count as sides. Names are looked up by first match, so with duplicates the pairing is not
  // mutual: the second spine maps to 0, and both hand_l bones map to hand_r, which maps back to
  // the first.
  const Row rows[] = {
      {{"thigh_l", "thigh_r", "spine", "toe_l"}, {1, 0, 2, 3}},
      {{"x", "_l", "_r"}, {0, 2, 1}},
      {{"spine", "spine", "arm_L", "arm_R"}, {0, 0, 2, 3}},
      {{"hand_r", "hand_l", "hand_l"}, {1, 0, 0}},
  };
  for (const Row& row : rows) EXPECT_EQ(Mirror(named(row.names)).partner, row.partners) << row.names[0];
}

TEST(DanceMirror, ASymmetricSkeletonSwapsSidesAndReflects) {
  const skin::Skeleton skeleton = legged_skeleton(true);
  const Mirror mirror(skeleton);
  for (std::size_t j = 0; j < skeleton.size(); ++j) {
    // The corrections before and after the reflection make up for rest axes that differ between
    // partners; here they agree, so both are the identity.
    EXPECT_TRUE(same_turn(mirror.pre[j], Quat{}, 1e-6f)) << j;
    EXPECT_TRUE(same_turn(mirror.post[j], Quat{}, 1e-6f)) << j;
  }

  std::vector<Quat> pose(skeleton.size());
  Vec3 root{0.25f, 1, -2};
  mirror.apply(root, pose);
  EXPECT_EQ(root, (Vec3{-0.25f, 1, -2}));
  for (const Quat& q : pose) EXPECT_EQ(q, Quat{});

  Vec3 zero{};
  mirror.apply(zero, pose);
  EXPECT_TRUE(std::signbit(zero.x)) << "the sign bit is flipped, so 0 becomes -0";

  // The left thigh turned about y and about x: the right thigh turns the
  // other way about y and the same way about x, and the left one is at rest.
  const std::size_t thigh_l = *skeleton.find("thigh_l"), thigh_r = *skeleton.find("thigh_r");
  // Reflecting across the x = 0 plane reverses turns about y and z and keeps those about x, hence
  // the sign for each axis.
  for (const auto& [axis, sign] : {std::pair{Vec3{0, 1, 0}, -1.0f}, std::pair{Vec3{1, 0, 0}, 1.0f}}) {
    std::vector<Quat> rotations(skeleton.size());
    rotations[thigh_l] = turn(axis, 0.7f);
    mirror.apply(root, rotations);
    EXPECT_TRUE(same_turn(rotations[thigh_r], turn(axis, sign * 0.7f)));
    // The swap goes both ways: the left thigh receives the right one's former rotation, which was
    // the identity.
    EXPECT_TRUE(same_turn(rotations[thigh_l], Quat{}));
  }
}

TEST(DanceMirror, AnAsymmetricRestPoseStillMirrorsTheMotion) {
  // Whatever the rest axes, a mirrored bone turns away from its rest as its
  // partner does, seen in the mirror: G'_j W_j^-1 = reflect(G_p W_p^-1).
  const skin::Skeleton skeleton = legged_skeleton(false);
  const Mirror mirror(skeleton);
  skin::SkeletonPose pose{std::vector<Quat>(skeleton.size()), {}};
  for (std::size_t j = 0; j < skeleton.size(); ++j) {
    const Vec3 axis{1, static_cast<float>(j % 3), 0.5f};
    // The axis has x = 1 and so is never zero length. The angle grows by 0.15 per bone, so a bone
    // paired with the wrong partner would not match by chance.
    pose.rotations[j] = turn(axis * (1 / math::length(axis)), 0.2f + 0.15f * static_cast<float>(j));
  }
  // Mirroring works in place, and the untouched pose is still needed to compute the partner's
  // motion.
  skin::SkeletonPose mirrored = pose;
  mirror.apply(mirrored.root, mirrored.rotations);

  std::vector<Mat4> before(skeleton.size()), after(skeleton.size());
  // The rule concerns whole turns in model space, so the local rotations are first carried down
  // the bone hierarchy.
  skin::pose_model(skeleton, pose, before);
  skin::pose_model(skeleton, mirrored, after);
  for (std::size_t j = 0; j < skeleton.size(); ++j) {
    const std::size_t p = mirror.partner[j];
    const Quat rest_j = Mat4::rotation(skeleton.bind[j]), rest_p = Mat4::rotation(skeleton.bind[p]);
    // For a unit quaternion the conjugate is the inverse, so this is the turn away from the rest
    // pose, free of the bone's own rest axes.
    const Quat moved_j = Mat4::rotation(after[j]) * math::conjugate(rest_j);
    // Taken from the partner in the pose before mirroring, since that is the motion bone j has to
    // show reflected.
    const Quat moved_p = Mat4::rotation(before[p]) * math::conjugate(rest_p);
    EXPECT_TRUE(same_turn(moved_j, dance::reflect(moved_p), 1e-4f)) << skeleton.names[j];
  }
}

TEST(DanceMirror, BonesFromSixtyFourOnKeepTheirSample) {
  std::vector<std::string> names;
  // None of these names has a side ending, so each bone is its own partner and mirroring merely
  // reverses its turn about y.
  for (int i = 0; i < 66; ++i) names.push_back("b" + std::to_string(i));
  const Mirror mirror(named(names));
  std::vector<Quat> rotations(66, turn({0, 1, 0}, 0.5f));
  Vec3 root;
  mirror.apply(root, rotations);
  EXPECT_TRUE(same_turn(rotations[63], turn({0, 1, 0}, -0.5f)));
  // Index 63 is the last bone mirrored; from 64 on the values must be exactly as before, hence an
  // exact comparison instead of a tolerance.
  EXPECT_EQ(rotations[64], turn({0, 1, 0}, 0.5f));
  EXPECT_EQ(rotations[65], turn({0, 1, 0}, 0.5f));
}

}  // namespace
