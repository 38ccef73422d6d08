// The shaders' arithmetic seen in the composed output: key modes 2 and 4,
// the turned box of a free angle, the overlay, and the dithered NV12 planes.
#include <cmath>
#include <numbers>
#include <set>

#include "camcore/surface.hpp"
#include "compositor_fixture.hpp"

namespace gpu_compositor::testing {
namespace {

using CompositorShaders = CompositorTest;

// Composes for a surface only and returns the output as BGRA.
std::unique_ptr<camcore::SharedSurface> output_of(Compositor& gpu, const BgraFrame& camera,
                                                  const std::optional<ClipFrame>& clip = std::nullopt) {
  gpu.settings.surface_only = true;
  std::vector<std::uint8_t> unused;
  auto composed = gpu.compose(camera, Transform{}, clip, unused, nullptr);
  EXPECT_TRUE(composed) << composed.error();
  auto surface = camcore::SharedSurface::create(kOutW, kOutH);
  EXPECT_TRUE(surface && gpu.present(surface->get()));
  return surface ? std::move(*surface) : nullptr;
}

const std::uint8_t* pixel(const camcore::SharedSurface& s, std::uint32_t x, std::uint32_t y) {
  return s.data() + std::size_t{y} * s.stride() + std::size_t{x} * 4;
}

TEST_F(CompositorShaders, StraightAlphaAndLightOnBlackBlendAsTheirKeysSay) {
  struct Case {
    std::uint8_t r, g, b, a;
  } cases[] = {{200, 100, 50, 255}, {200, 100, 50, 128}, {10, 250, 90, 64}, {255, 255, 255, 0}};
  const auto white = solid(2, 2, 255, 255, 255);
  for (const auto& c : cases) {
    // A scene picture with straight alpha over a white camera.
    const auto picture = solid(2, 2, c.b, c.g, c.r, c.a);
    ASSERT_TRUE(gpu().scene_layer(0, {BgraFrame{picture, 2, 2}, c.a + 1u}, true, Transform{}));
    auto out = output_of(gpu(), {white, 2, 2});
    const float a = c.a / 255.0f;
    const std::uint8_t* p = pixel(*out, 540, 960);
    EXPECT_NEAR(p[2], c.r * a + 255 * (1 - a), 1) << int{c.a};
    EXPECT_NEAR(p[1], c.g * a + 255 * (1 - a), 1) << int{c.a};
    EXPECT_NEAR(p[0], c.b * a + 255 * (1 - a), 1) << int{c.a};
  }
  gpu().scene_end(0);

  // A light-on-black clip: its brightest channel is its coverage, so over
  // white it shows c + (1 - max(c)) and over black exactly c.
  gpu().settings.clip_light_on_black = true;
  gpu().settings.clip_green = false;
  for (const auto& c : cases) {
    const auto clip = solid(2, 2, c.b, c.g, c.r);
    const float most = std::max({c.r, c.g, c.b}) / 255.0f;
    auto over_white = output_of(gpu(), {white, 2, 2}, ClipFrame{{clip, 2, 2}, 1});
    const std::uint8_t* p = pixel(*over_white, 540, 960);
    EXPECT_NEAR(p[2], c.r + 255 * (1 - most), 1);
    EXPECT_NEAR(p[1], c.g + 255 * (1 - most), 1);
    const auto black = solid(2, 2, 0, 0, 0);
    auto over_black = output_of(gpu(), {black, 2, 2}, ClipFrame{{clip, 2, 2}, 1});
    EXPECT_NEAR(pixel(*over_black, 540, 960)[2], c.r, 1);
    EXPECT_NEAR(pixel(*over_black, 540, 960)[0], c.b, 1);
  }
}

TEST_F(CompositorShaders, AFreeAngleShowsOnlyItsTurnedBox) {
  const auto white = solid(4, 4, 255, 255, 255);
  const auto black = solid(2, 2, 0, 0, 0);
  Transform turned;
  const float c = std::cos(std::numbers::pi_v<float> / 4), s = std::sin(std::numbers::pi_v<float> / 4);
  turned.rect = {0.25f, 0.25f * 1080 / 1920, 0.5f, 0.5f * 1080 / 1920};  // a square of 540 pixels
  turned.m = {c, s, -s, c};
  ASSERT_TRUE(gpu().scene_layer(0, {BgraFrame{white, 4, 4}, 1}, false, turned));
  auto out = output_of(gpu(), {black, 2, 2});
  const std::uint32_t left = 270, top = 270, side = 540;
  EXPECT_EQ(pixel(*out, left + side / 2, top + side / 2)[0], 255);  // the middle
  EXPECT_EQ(pixel(*out, left + 10, top + 10)[0], 0);                // a corner of the box, outside the diamond
  EXPECT_EQ(pixel(*out, left + side - 10, top + side - 10)[0], 0);
  EXPECT_EQ(pixel(*out, left + side / 2, top + 20)[0], 255);  // the diamond's top point
  // The same box straight shows all of it.
  ASSERT_TRUE(gpu().scene_layer(0, {std::nullopt, 1}, false, [&] {
    Transform straight = turned;
    straight.m = {1, 0, 0, 1};
    return straight;
  }()));
  out = output_of(gpu(), {black, 2, 2});
  EXPECT_EQ(pixel(*out, left + 10, top + 10)[0], 255);
  EXPECT_EQ(pixel(*out, left - 10, top + 10)[0], 0);
}

TEST_F(CompositorShaders, TheOverlayIsDrawnPremultiplied) {
  std::vector<std::uint8_t> overlay(kOverlayBytes);
  for (std::size_t i = 0; i < overlay.size(); i += 4) overlay[i] = 100, overlay[i + 3] = 128;  // half red, premultiplied
  gpu().set_overlay(overlay);
  const auto camera = solid(2, 2, 200, 40, 20);
  auto out = output_of(gpu(), {camera, 2, 2});
  const std::uint8_t* p = pixel(*out, 100, 100);
  EXPECT_NEAR(p[2], 100 + 20 * (127 / 255.0), 1);
  EXPECT_NEAR(p[1], 40 * (127 / 255.0), 1);
  EXPECT_NEAR(p[0], 200 * (127 / 255.0), 1);
}

// The Bayer offset of the pixel at (x, y), in 8-bit steps.
double dither_at(std::uint32_t x, std::uint32_t y) {
  static constexpr int bayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
  return (2.0 * bayer[(y % 4) * 4 + x % 4] + 1) / 32 - 0.5;
}

TEST_F(CompositorShaders, TheNv12PlanesAreLimitedRangeWithOrderedDither) {
  struct Case {
    std::uint8_t grey;
    double y;
  } cases[] = {{0, 16}, {255, 235}, {100, 16 + 0.858823 * 100}, {128, 16 + 0.858823 * 128}};
  for (const auto& c : cases) {
    const auto camera = solid(2, 2, c.grey, c.grey, c.grey);
    compose(camera, 2, 2);
    const auto out = compose(camera, 2, 2);
    std::set<int> seen;
    for (std::uint32_t y = 0; y < 4; ++y)
      for (std::uint32_t x = 0; x < 4; ++x) {
        // The 8-bit write rounds the dithered value to the nearest step.
        const int luma = out[std::size_t{y} * kOutW + x];
        EXPECT_LE(std::abs(luma - (c.y + dither_at(x, y))), 0.51) << int{c.grey} << " at " << x << "," << y;
        seen.insert(luma);
        const std::size_t chroma = std::size_t{kOutW} * kOutH + std::size_t{y / 2} * kOutW + x / 2 * 2;
        EXPECT_EQ(out[chroma], 128) << "U of grey " << int{c.grey};
        EXPECT_EQ(out[chroma + 1], 128) << "V of grey " << int{c.grey};
      }
    // Black and white land on their steps; a grey between steps is dithered.
    EXPECT_EQ(seen.size(), c.grey == 0 || c.grey == 255 ? 1u : 2u) << int{c.grey};
  }
}

}  // namespace
}  // namespace gpu_compositor::testing
