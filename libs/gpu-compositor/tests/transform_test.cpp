// The placement record: the fit scale and the mapping of source points onto
// the output, checked against the shader's own placement arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gpu_compositor/transform.hpp"

namespace gpu_compositor {
namespace {

struct FitCase {
  const char* name;
  Transform place;
  float sw, sh;
  std::array<float, 2> f;
};

Transform turned(float degrees, std::array<float, 4> rect = {0, 0, 1, 1}, std::array<float, 4> crop = {0, 0, 1, 1},
                 bool flip_h = false, bool flip_v = false) {
  const float a = degrees * std::numbers::pi_v<float> / 180.0f;
  float c = std::cos(a), s = std::sin(a);
  if (std::abs(c) < 1e-6f) c = 0;
  if (std::abs(s) < 1e-6f) s = 0;
  Transform t;
  t.rect = rect;
  t.crop = crop;
  t.m = {c * (flip_h ? -1.0f : 1.0f), s, -s, c * (flip_v ? -1.0f : 1.0f)};
  return t;
}

TEST(TransformFit, CoversTheBoxInTheSourcesOwnOrientation) {
  const FitCase cases[] = {
      // A landscape camera on the portrait output: cut at the sides.
      {"straight landscape", Transform{}, 1920, 1080, {0.31640625f, 1}},
      {"straight same shape", Transform{}, 540, 960, {1, 1}},
      // A quarter turn: the box is 1920 wide in the source's orientation.
      {"quarter turn", turned(90), 1920, 1080, {1, 1}},
      // A box of less than one pixel still counts as one pixel each way.
      {"tiny box", [] { Transform t; t.rect = {0, 0, 0.0001f, 0.0001f}; return t; }(), 200, 100, {0.5f, 1}},
  };
  for (const auto& c : cases) {
    const auto f = c.place.fit(c.sw, c.sh);
    EXPECT_NEAR(f[0], c.f[0], 1e-5) << c.name;
    EXPECT_NEAR(f[1], c.f[1], 1e-5) << c.name;
    EXPECT_FLOAT_EQ(std::max(f[0], f[1]), 1.0f) << c.name;
  }
}

TEST(TransformFit, AFreeAngleMeasuresTheBoxAlongTheSourceAxes) {
  const Transform t = turned(30);
  const auto f = t.fit(1080, 1920);
  // X = round(1 / hypot(cos/1080, sin/1920)), Y = round(1 / hypot(-sin/1080, cos/1920)).
  const float c = std::cos(std::numbers::pi_v<float> / 6), s = std::sin(std::numbers::pi_v<float> / 6);
  const float x = std::round(1 / std::hypot(c / 1080, s / 1920)), y = std::round(1 / std::hypot(-s / 1080, c / 1920));
  const float scale = std::max(x / 1080, y / 1920);
  EXPECT_NEAR(f[0], x / (scale * 1080), 1e-6);
  EXPECT_NEAR(f[1], y / (scale * 1920), 1e-6);
}

// The shader's placement: output point to source texture coordinate.
std::array<float, 2> shader_sample_point(const Transform& t, float sw, float sh, std::array<float, 2> at) {
  const auto f = t.fit(sw, sh);
  const float qx = (at[0] - t.rect[0]) / t.rect[2], qy = (at[1] - t.rect[1]) / t.rect[3];
  const float dx = t.crop[0] + qx * t.crop[2] - 0.5f, dy = t.crop[1] + qy * t.crop[3] - 0.5f;
  const float rx = dx * t.m[0] + dy * t.m[1], ry = dx * t.m[2] + dy * t.m[3];
  return {0.5f + rx * f[0], 0.5f + ry * f[1]};
}

TEST(TransformToOutput, InvertsTheShaderPlacement) {
  const Transform cases[] = {
      Transform{},
      turned(90),
      turned(180),
      turned(270),
      turned(0, {0.1f, 0.2f, 0.5f, 0.4f}, {0.1f, 0.05f, 0.7f, 0.8f}, true, false),
      turned(90, {0, 0, 1, 1}, {0.2f, 0.2f, 0.6f, 0.6f}, false, true),
      turned(33, {0.25f, 0.25f, 0.5f, 0.5f}),
      turned(-120, {-0.1f, 0.3f, 0.8f, 0.3f}, {0, 0.1f, 1, 0.9f}, true, true),
  };
  const std::array<float, 2> points[] = {{0.5f, 0.5f}, {0.1f, 0.9f}, {0.75f, 0.2f}, {0, 0}, {1, 1}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (auto p : points) {
      const auto out = cases[i].to_output(1280, 720, p);
      const auto back = shader_sample_point(cases[i], 1280, 720, out);
      EXPECT_NEAR(back[0], p[0], 1e-4) << "case " << i;
      EXPECT_NEAR(back[1], p[1], 1e-4) << "case " << i;
    }
  }
  const auto centre = Transform{}.to_output(640, 480, {0.5f, 0.5f});
  EXPECT_FLOAT_EQ(centre[0], 0.5f);
  EXPECT_FLOAT_EQ(centre[1], 0.5f);
}

}  // namespace
}  // namespace gpu_compositor
