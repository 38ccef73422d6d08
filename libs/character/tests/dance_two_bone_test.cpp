// The two-bone leg solver on posed bone matrices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "character/dance/play.hpp"
#include "dance_fixture.hpp"
#include "near.hpp"

namespace {

using namespace character_test;
using character::dance::play::Leg;
using character::dance::play::two_bone;
namespace math = character::math;

// Poses a hip, knee, ankle and ball as world matrices, lets two_bone move them in place towards an
// ankle target, and checks the result against the untouched pose. Each test works on its own copy,
// so the shared constants below stay the reference. The cases run from targets within reach,
// through one too far away and a straight leg, to legs that must come back unchanged.
constexpr Leg leg{0, 1, 2, 3};

// Hip, knee, ankle and ball at these points, every bone turned its own way.
std::array<Mat4, 4> posed_leg(Vec3 hip, Vec3 knee, Vec3 ankle, Vec3 ball) {
  return {Mat4::from_rt(turn({0, 0, 1}, 0.1f), hip), Mat4::from_rt(turn({1, 0, 0}, -0.2f), knee),
          Mat4::from_rt(turn({0, 1, 0}, 0.4f), ankle), Mat4::from_rt(turn({1, 0, 0}, 0.6f), ball)};
}

// Thigh and calf are both about 0.457 long and the ankle is 0.9 from the hip, just inside the full
// reach of about 0.914, so the knee starts slightly bent.
const std::array<Mat4, 4> bent_leg = posed_leg({0, 1, 0}, {0, 0.55f, 0.08f}, {0, 0.1f, 0}, {0, 0.05f, 0.1f});

TEST(TwoBone, AnAnkleAlreadyOnTargetStaysPut) {
  std::array<Mat4, 4> m = bent_leg;
  two_bone(m, leg, bent_leg[2].translation());
  for (std::size_t i = 0; i < m.size(); ++i) EXPECT_TRUE(near(m[i], bent_leg[i])) << i;
}

TEST(TwoBone, ReachesTargetsKeepingTheFootAndBall) {
  struct Row {
    const char* name;
    Vec3 target;
  };
  // From the hip these lie about 0.75, 0.82 and 0.41 away, all within reach, so the ankle must
  // land on them.
  const Row rows[] = {{"forward and up", {0.1f, 0.3f, 0.25f}}, {"sideways", {-0.2f, 0.2f, 0}}, {"close", {0, 0.6f, 0.1f}}};
  for (const Row& row : rows) {
    std::array<Mat4, 4> m = bent_leg;
    two_bone(m, leg, row.target);
    EXPECT_TRUE(near(m[2].translation(), row.target, 1e-4f)) << row.name;
    EXPECT_TRUE(near(m[0].translation(), bent_leg[0].translation())) << row.name << ": the hip stays";
    const float thigh = math::length(bent_leg[1].translation() - bent_leg[0].translation());
    const float calf = math::length(bent_leg[2].translation() - bent_leg[1].translation());
    EXPECT_NEAR(math::length(m[1].translation() - m[0].translation()), thigh, 1e-5f) << row.name;
    EXPECT_NEAR(math::length(m[2].translation() - m[1].translation()), calf, 1e-5f) << row.name;
    // Only the three rotation columns are compared: the foot moves with the ankle but keeps its
    // direction in the world.
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[2].at(c, r), bent_leg[2].at(c, r), 1e-5f) << row.name;
    // The ball expressed in the ankle's frame must not change, which shows that it was carried
    // along rigidly and not left behind.
    const Mat4 ball_on_foot = Mat4::mul(Mat4::rigid_inverse(bent_leg[2]), bent_leg[3]);
    EXPECT_TRUE(near(Mat4::mul(Mat4::rigid_inverse(m[2]), m[3]), ball_on_foot)) << row.name;
  }
}

TEST(TwoBone, ATargetOutOfReachIsApproachedAlongItsDirection) {
  std::array<Mat4, 4> m = bent_leg;
  const Vec3 hip = bent_leg[0].translation();
  const float reach = math::length(bent_leg[1].translation() - hip) +
                      math::length(bent_leg[2].translation() - bent_leg[1].translation());
  const Vec3 target{0.5f, -1, 0.5f};
  two_bone(m, leg, target);
  const Vec3 to_ankle = m[2].translation() - hip, to_target = target - hip;
  // The target is about 2.12 from the hip, so the ankle stops 0.001 short of full stretch and the
  // knee never locks straight.
  EXPECT_NEAR(math::length(to_ankle), reach - 0.001f, 1e-5f);
  EXPECT_TRUE(near(to_ankle * (1 / math::length(to_ankle)), to_target * (1 / math::length(to_target))));
}

TEST(TwoBone, AStraightLegBendsAboutTheThighsXAxis) {
  // Hip, knee and ankle in a line down y; the thigh's x axis is z after a
  // quarter turn about y, so the knee must move in the x-y plane.
  std::array<Mat4, 4> m = posed_leg({0, 1, 0}, {0, 0.5f, 0}, {0, 0, 0}, {0, -0.05f, 0.1f});
  m[0] = Mat4::from_rt(turn({0, 1, 0}, -1.5707964f), {0, 1, 0});
  two_bone(m, leg, {0, 0.3f, 0});
  EXPECT_TRUE(near(m[2].translation(), {0, 0.3f, 0}, 1e-4f));
  EXPECT_NEAR(m[1].translation().z, 0, 1e-5f);
  // Two bones of 0.5 spanning 0.7 put the knee sqrt(0.25 - 0.1225), about 0.36, off the line;
  // either side passes.
  EXPECT_GT(std::abs(m[1].translation().x), 0.1f);
}

TEST(TwoBone, LegsItCannotSolveAreLeftAsPosed) {
  struct Row {
    const char* name;
    std::array<Mat4, 4> leg;
    Leg bones;
  };
  const Row rows[] = {
      {"a thigh shorter than 0.0001", posed_leg({0, 1, 0}, {0, 1.00005f, 0}, {0, 0.5f, 0}, {0, 0.4f, 0.1f}), leg},
      {"a calf shorter than 0.0001", posed_leg({0, 1, 0}, {0, 0.5f, 0}, {0, 0.49995f, 0}, {0, 0.4f, 0.1f}), leg},
      {"a calf shorter than 0.001: no reach to choose from",
       posed_leg({0, 1, 0}, {0, 0.5f, 0.05f}, {0, 0.5f, 0.0505f}, {0, 0.4f, 0.1f}), leg},
      {"a bone past the matrices", bent_leg, Leg{0, 1, 2, 4}},
  };
  for (const Row& row : rows) {
    std::array<Mat4, 4> m = row.leg;
    // For bent_leg this target is within reach, so only the index 4, one past the last matrix, can
    // stop the solver.
    two_bone(m, row.bones, {0.3f, 0.2f, 0.1f});
    // Exact equality, not near: a refused leg must not be written to at all.
    EXPECT_EQ(m, row.leg) << row.name;
  }
}

}  // namespace
