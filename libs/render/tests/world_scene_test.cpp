// A scene with a fractal tunnel and a prism field at the stage's size: both
// rows in one element table, drawn in one pass through their world pipelines
// at 1920 x 1080 as the geometry pass draws worlds, with the validation layer
// on. The tunnel's lines are green and the shards red, so each world's light
// can be told apart in the picture.
#include <algorithm>

#include "world_fixture.hpp"

namespace render_test {
namespace {

namespace visuals = render::visuals;

class WorldSceneTest : public WorldGpuTest {};

TEST_F(WorldSceneTest, TheTunnelsLinesAndThePrismShardsAtFullSize) {
  constexpr std::uint32_t kWidth = 1920, kHeight = 1080;
  visuals::Elem tunnel = tunnel_row();
  tunnel.a = {41, 16, 8, 1.6f};
  tunnel.e[3] = 0.5f;
  tunnel.f = {0, 1, 0, 0.01f};
  tunnel.g = {0, 1, 0, 1};
  tunnel.h = {0, 0, 0, 0};
  visuals::Elem prism = prism_row();
  prism.a = {42, 8, 10, 1.4f};
  prism.b = {0.3f, 1.0f, 0.15f, 4};
  prism.f = {1, 0, 0, 0.04f};
  prism.g = {1, 0, 0, 0.8f};
  prism.h = {1, 0, 0, 0.6f};
  CineRecords r = world_camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, kWidth, kHeight);
  r.elems = {visuals::Elem{}, tunnel, prism};
  const auto pixels = draw_worlds(
      r, {{World::Tunnel, tunnel_verts(tunnel), 1}, {World::Prism, prism_verts(prism), 2}}, kWidth, kHeight);

  std::size_t green = 0, red = 0, black = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i + 3], 0.0f) << "the worlds write alpha 0, pixel " << i / 4;
    EXPECT_EQ(pixels[i + 2], 0.0f) << "no world light has blue, pixel " << i / 4;
    if (pixels[i + 1] > 0.05f) ++green;
    if (pixels[i] > 0.05f) ++red;
    if (std::max(pixels[i], pixels[i + 1]) < 0.01f) ++black;
  }
  const std::size_t total = kWidth * kHeight;
  EXPECT_GT(green, total / 50) << "the tunnel's lines";
  EXPECT_GT(red, total / 200) << "the prism shards";
  EXPECT_GT(black, total / 10) << "black between the lines and around the shards";
}

}  // namespace
}  // namespace render_test
