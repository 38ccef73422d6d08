// The character's quaternion and matrix rules, the skeleton's rest-pose
// decomposition and posing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "character/skin.hpp"
#include "near.hpp"

namespace {

using character::format::Bone;
using character::math::Mat4;
using character::math::Quat;
using character::math::Vec3;
namespace skin = character::skin;
using character_test::near;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(CharacterMath, FromBasisTakesItsBranchesStrictly) {
  struct Row {
    std::string name;
    Vec3 x, y, z;
    Quat expected;
  };
  const float h = std::sqrt(0.5f);
  const Row rows[] = {
      {"identity", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0, 1}},
      {"half turn about x: branch 2", {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0, 0}},
      {"half turn about y: branch 3", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0, 0}},
      {"half turn about z: branch 4", {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 1, 0}},
      {"quarter turn about z", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, h, h}},
  };
  for (const Row& row : rows) {
    const Quat q = Quat::from_basis(row.x, row.y, row.z);
    EXPECT_NEAR(q.x, row.expected.x, 1e-6) << row.name;
    EXPECT_NEAR(q.y, row.expected.y, 1e-6) << row.name;
    EXPECT_NEAR(q.z, row.expected.z, 1e-6) << row.name;
    EXPECT_NEAR(q.w, row.expected.w, 1e-6) << row.name;
  }
  // Exact where the formulas are exact.
  EXPECT_EQ(Quat::from_basis({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), (Quat{0, 0, 0, 1}));
  EXPECT_EQ(Quat::from_basis({1, 0, 0}, {0, -1, 0}, {0, 0, -1}), (Quat{1, 0, 0, 0}));
  // m00 = m11 = 0 > m22 = -1 with trace -1: the tie goes to branch 3, which
  // puts S / 4 in y (branch 2 would put it in x).
  const float s = 2 * std::sqrt(2.0f);
  EXPECT_EQ(Quat::from_basis({0, 1, 0}, {0.5f, 0, 0}, {0, 0, -1}),
            character::math::normalise({1.5f / s, s / 4, 0, 0}));
}

TEST(CharacterMath, FromToGivesTheShortestTurn) {
  const Quat opposite = Quat::from_to({1, 0, 0}, {-1, 0, 0});
  EXPECT_EQ(bits(opposite.x), bits(0.0f));
  EXPECT_EQ(bits(opposite.y), bits(-1.0f));
  EXPECT_EQ(bits(opposite.z), bits(0.0f));
  EXPECT_EQ(bits(opposite.w), bits(-4.371139e-8f));
  // |a.x| < 0.9 crosses with x instead: (0, a.z, -a.y).
  const Quat flip_y = Quat::from_to({0, 2, 0}, {0, -3, 0});
  EXPECT_EQ(flip_y, (Quat{0, 0, -1, -4.371139e-8f}));

  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<Vec3, Vec3> identities[] = {
      {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, {{inf, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 5, 0}}};
  for (const auto& [from, to] : identities) EXPECT_EQ(Quat::from_to(from, to), Quat::identity());

  const Quat quarter = Quat::from_to({1, 0, 0}, {0, 1, 0});
  EXPECT_NEAR(quarter.z, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(quarter.w, std::sqrt(0.5f), 1e-6);
  const Vec3 turned = character::math::rotate(quarter, {1, 0, 0});
  EXPECT_NEAR(turned.y, 1, 1e-6);
}

TEST(CharacterMath, MatricesComposeInTheirStatedOrder) {
  const Quat quarter_z{0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
  const Mat4 turn = Mat4::from_rt(quarter_z, {0, 0, 0});
  const Mat4 move = Mat4::from_rt(Quat::identity(), {1, 2, 3});
  // mul(move, turn) turns first: the x axis goes to y, then moves.
  const Mat4 both = Mat4::mul(move, turn);
  EXPECT_TRUE(near(both, Mat4::from_rt(quarter_z, {1, 2, 3})));
  EXPECT_NEAR(both.at(0, 1), 1, 1e-6);
  EXPECT_EQ(Mat4::mul(Mat4{}, both), both);
  const Quat back = Mat4::rotation(both);
  EXPECT_NEAR(back.z, quarter_z.z, 1e-6);
  EXPECT_NEAR(back.w, quarter_z.w, 1e-6);
  // Hamilton products: p * q applies q first.
  const Quat quarter_x{std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};
  const Vec3 v = character::math::rotate(quarter_z * quarter_x, {0, 1, 0});
  EXPECT_NEAR(v.x, 0, 1e-6);
  EXPECT_NEAR(v.z, 1, 1e-6);
}

// A chain of three bones up the y axis, the middle one turned a quarter
// about z, plus a bone whose stored parent is not below it.
std::vector<Bone> chain() {
  const float h = std::sqrt(0.5f);
  return {{"root", 0xFFFF, {0, 1, 0}, {0, 0, 0, 1}, 0.5f},
          {"mid", 0, {0, 1.5f, 0}, {0, 0, h, h}, 0.5f},
          {"tip", 1, {-0.5f, 1.5f, 0}, {0, 0, h, h}, 0.2f},
          {"loose", 7, {2, 0, 0}, {0, 0, 0, 1}, 0.1f}};
}

TEST(Skeleton, DecomposesTheRestPose) {
  const skin::Skeleton skeleton(chain());
  ASSERT_EQ(skeleton.size(), 4u);
  EXPECT_EQ(skeleton.parents[0], std::nullopt);
  EXPECT_EQ(skeleton.parents[2], std::optional<std::size_t>(1));
  EXPECT_EQ(skeleton.parents[3], std::nullopt);
  EXPECT_EQ(skeleton.local_translations[0], (Vec3{0, 1, 0}));
  EXPECT_EQ(skeleton.local_translations[1], (Vec3{0, 0.5f, 0}));
  // The tip lies half a metre along -x in the model, which is +y in the middle bone's rest frame.
  EXPECT_NEAR(skeleton.local_translations[2].x, 0, 1e-6);
  EXPECT_NEAR(skeleton.local_translations[2].y, 0.5f, 1e-6);
  EXPECT_EQ(skeleton.local_rotations[2], Quat::identity());
  EXPECT_EQ(skeleton.local_translations[3], (Vec3{2, 0, 0}));
  for (std::size_t i = 0; i < skeleton.size(); ++i)
    EXPECT_TRUE(near(Mat4::mul(skeleton.bind[i], skeleton.inverse_bind[i]), Mat4{})) << i;
}

TEST(Skeleton, PosesAsItsRestAndOnTopOfIt) {
  const skin::Skeleton skeleton(chain());
  std::vector<Mat4> out(4);
  skin::pose_model(skeleton, {std::vector<Quat>(4), {0, 0, 0}}, out);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(out[i], skeleton.bind[i])) << i;

  // A short pose leaves the remaining bones at rest; the root offset moves
  // every root, and a NaN in it is ignored as a whole.
  const float h = std::sqrt(0.5f);
  skin::pose_model(skeleton, {{Quat::identity(), {0, 0, -h, h}}, {1, 0, 0}}, out);
  EXPECT_TRUE(near(out[0], Mat4::from_rt(Quat::identity(), {1, 1, 0})));
  EXPECT_TRUE(near(out[1], Mat4::from_rt(Quat::identity(), {1, 1.5f, 0})));
  EXPECT_TRUE(near(out[2], Mat4::mul(out[1], Mat4::from_rt(Quat::identity(), {0, 0.5f, 0}))));
  EXPECT_TRUE(near(out[3], Mat4::from_rt(Quat::identity(), {3, 0, 0})));

  skin::pose_model(skeleton, {{}, {std::nanf(""), 5, 5}}, out);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(out[i], skeleton.bind[i])) << i;

  // A short out stops posing there; entries past the skeleton are untouched.
  Mat4 marker;
  marker.m[0] = 42;
  std::vector<Mat4> two(2, marker), six(6, marker);
  skin::pose_model(skeleton, {}, two);
  EXPECT_TRUE(near(two[1], skeleton.bind[1]));
  skin::pose_model(skeleton, {}, six);
  EXPECT_TRUE(near(six[3], skeleton.bind[3]));
  EXPECT_EQ(six[4], marker);
  EXPECT_EQ(six[5], marker);
}

TEST(Skeleton, FindsTheFirstBoneOfAName) {
  std::vector<Bone> bones = chain();
  bones[2].name = "mid";
  const skin::Skeleton skeleton(bones);
  EXPECT_EQ(skeleton.find("mid"), std::optional<std::size_t>(1));
  EXPECT_EQ(skeleton.find("loose"), std::optional<std::size_t>(3));
  EXPECT_EQ(skeleton.find("Mid"), std::nullopt);
  EXPECT_EQ(skin::Skeleton().find("mid"), std::nullopt);
}

}  // namespace
