// The camera's view-projection, the 4 x 4 inverse and the shadow map
// matrices of a sun and a spot light.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/detail/cine/prep/camera_matrices.hpp"

namespace {

namespace prep = render::cine::prep;
using render::frame::math::Mat4;
using render::frame::math::Vec3;

std::array<float, 4> apply(const Mat4& m, Vec3 p) {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row) out[row] = m.c[0][row] * p.x + m.c[1][row] * p.y + m.c[2][row] * p.z + m.c[3][row];
  return out;
}

void expect_matrix_near(const Mat4& got, const Mat4& want, float tolerance) {
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      EXPECT_NEAR(got.c[col][row], want.c[col][row], tolerance) << "column " << col << " row " << row;
}

Mat4 identity() {
  Mat4 m;
  for (int i = 0; i < 4; ++i) m.c[i][i] = 1.0f;
  return m;
}

TEST(CameraMatricesTest, ViewProjectionAtNinetyDegreesHasTheFixedDepthColumns) {
  const Mat4 vp = prep::view_projection({0, 0, 0}, {0, 0, -5}, 1.0f, 90.0f, 0.0f);
  Mat4 want;
  want.c[0] = {1, 0, 0, 0};
  want.c[1] = {0, 1, 0, 0};
  want.c[2] = {0, 0, -1.0001667f, -1};
  want.c[3] = {0, 0, -0.10001667f, 0};
  expect_matrix_near(vp, want, 1e-6f);
  // The field of view is held within 5 to 150 degrees.
  expect_matrix_near(prep::view_projection({}, {0, 0, -1}, 1.0f, 400.0f, 0.0f),
                     prep::view_projection({}, {0, 0, -1}, 1.0f, 150.0f, 0.0f), 0.0f);
}

TEST(CameraMatricesTest, AViewStraightDownTakesZAsUp) {
  const Mat4 vp = prep::view_projection({0, 10, 0}, {0, 0, 0}, 1.0f, 60.0f, 0.0f);
  const auto clip = apply(vp, {0, 0, 1});
  EXPECT_NEAR(clip[0] / clip[3], 0.0f, 1e-6f);
  EXPECT_GT(clip[1] / clip[3], 0.0f);
  for (const auto& column : vp.c)
    for (float v : column) EXPECT_TRUE(std::isfinite(v));
}

TEST(CameraMatricesTest, ARollOfAQuarterTurnSwapsTheProjectedAxes) {
  const Vec3 right{1, 0, -5};
  const auto level = apply(prep::view_projection({}, {0, 0, -5}, 1.0f, 60.0f, 0.0f), right);
  const auto rolled = apply(prep::view_projection({}, {0, 0, -5}, 1.0f, 60.0f, std::numbers::pi_v<float> / 2), right);
  EXPECT_GT(level[0], 0.0f);
  EXPECT_NEAR(level[1], 0.0f, 1e-6f);
  EXPECT_NEAR(rolled[0], 0.0f, 1e-5f);
  EXPECT_NEAR(rolled[1], level[0], 1e-5f);
}

TEST(CameraMatricesTest, TheInverseUndoesTheViewProjection) {
  const Mat4 vp = prep::view_projection({3, 2, 8}, {-1, 0.5f, 0}, 16.0f / 9.0f, 35.0f, 0.3f);
  expect_matrix_near(render::frame::math::inverse(vp) * vp, identity(), 1e-4f);
  expect_matrix_near(render::frame::math::inverse(Mat4{}), Mat4{}, 0.0f);
}

TEST(CameraMatricesTest, TheSunMapSizeStepsInEighthsOfAnOctaveAndItsCentreSnapsToTexels) {
  const Vec3 down{0, -1, 0};
  const Mat4 m = prep::sun_shadow_matrix(down, {{0, 0, 0}, 1.0f}, 2048.0f);
  const float half = std::exp2(std::ceil(8.0f * std::log2(1.3f)) / 8.0f);
  // The map's x and y rows are the view's axes scaled by 1 / half.
  const auto row_length = [](const Mat4& mat, int row) {
    return std::hypot(mat.c[0][row], mat.c[1][row], mat.c[2][row]);
  };
  EXPECT_NEAR(row_length(m, 0), 1.0f / half, 1e-6f);
  EXPECT_NEAR(row_length(m, 1), 1.0f / half, 1e-6f);
  const float texel = 2.0f * half / 2048.0f;
  // Less than half a texel leaves the map as it is; more moves it.
  expect_matrix_near(prep::sun_shadow_matrix(down, {{0.4f * texel, 0, -0.45f * texel}, 1.0f}, 2048.0f), m, 0.0f);
  EXPECT_NE(prep::sun_shadow_matrix(down, {{0.6f * texel, 0, 0}, 1.0f}, 2048.0f).c[3], m.c[3]);
  // A slightly larger sphere inside the same step keeps the size.
  EXPECT_EQ(prep::sun_shadow_matrix(down, {{0, 0, 0}, 1.0001f}, 2048.0f).c, m.c);
  // The sphere's centre lands in the middle of the map, in front of the eye.
  const auto centre = apply(prep::sun_shadow_matrix({0.3f, -1, 0.2f}, {{5, 1, -3}, 2.0f}, 2048.0f), {5, 1, -3});
  EXPECT_NEAR(centre[0], 0.0f, 2.0f / 2048.0f);
  EXPECT_NEAR(centre[1], 0.0f, 2.0f / 2048.0f);
  EXPECT_NEAR(centre[2], (150.0f - 0.1f) / 399.9f, 1e-3f);
}

TEST(CameraMatricesTest, TheSpotMapNeedsTheLightOutsideThePaddedSphere) {
  const prep::CasterSphere sphere{{0, 1, 0}, 1.0f};
  EXPECT_FALSE(prep::spot_shadow_matrix({0, 1, 1.3f}, sphere, 2048.0f));
  EXPECT_FALSE(prep::spot_shadow_matrix({0, 1, 1.05f * 1.3f}, sphere, 2048.0f));
  const auto m = prep::spot_shadow_matrix({0, 4, 8}, sphere, 2048.0f);
  ASSERT_TRUE(m);
  const auto centre = apply(*m, sphere.centre);
  EXPECT_NEAR(centre[0] / centre[3], 0.0f, 0.01f);
  EXPECT_NEAR(centre[1] / centre[3], 0.0f, 0.01f);
  EXPECT_GT(centre[2] / centre[3], 0.0f);
  EXPECT_LT(centre[2] / centre[3], 1.0f);
  // The field of view is quantised: a sphere a hair larger gives the same map.
  const auto same = prep::spot_shadow_matrix({0, 4, 8}, {{0, 1, 0}, 1.0001f}, 2048.0f);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->c[0][0], m->c[0][0]);
}

}  // namespace
