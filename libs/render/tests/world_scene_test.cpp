// Scenes of generative worlds at the stage's size: their rows in one element
// table, drawn in one pass through their world pipelines at 1920 x 1080 as
// the geometry pass draws worlds, with the validation layer on. Each world
// has colours of its own, so its light can be told apart in the picture.
#include <algorithm>

#include "world_fixture.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;

class WorldSceneTest : public WorldGpuTest {};

TEST_F(WorldSceneTest, TheTunnelsLinesAndThePrismShardsAtFullSize) {
  constexpr std::uint32_t kWidth = 1920, kHeight = 1080;
  cine::Elem tunnel = tunnel_row();
  tunnel.a = {41, 16, 8, 1.6f};
  tunnel.e[3] = 0.5f;
  tunnel.f = {0, 1, 0, 0.01f};
  tunnel.g = {0, 1, 0, 1};
  tunnel.h = {0, 0, 0, 0};
  cine::Elem prism = prism_row();
  prism.a = {42, 8, 10, 1.4f};
  prism.b = {0.3f, 1.0f, 0.15f, 4};
  prism.f = {1, 0, 0, 0.04f};
  prism.g = {1, 0, 0, 0.8f};
  prism.h = {1, 0, 0, 0.6f};
  CineRecords r = world_camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, kWidth, kHeight);
  r.elems = {cine::Elem{}, tunnel, prism};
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

// The march world, as the cube and then as a subject, drawn before a tunnel
// around the camera: the march's depth hides the rings behind it. A quarter
// of the stage's size: the middle squares checked are a quarter as wide.
TEST_F(WorldSceneTest, TheMarchWorldsDepthHidesTheTunnelBehindIt) {
  constexpr std::uint32_t kWidth = 480, kHeight = 270;
  cine::Elem tunnel = tunnel_row();
  tunnel.a = {41, 16, 8, 1.6f};
  tunnel.f = {0, 1, 0, 0.01f};
  tunnel.g = {0, 1, 0, 1};
  tunnel.h = {0, 0, 0, 0};
  cine::Elem cube = march_row();
  cube.f = cube.g = cube.h = cube.n = {1, 0, 0, 0};
  cube.q[3] = 0;  // no hue turn per tile
  cine::Elem subject = march_row();
  subject.a[1] = 1;
  CineRecords r = world_camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, kWidth, kHeight);
  r.elems = {cine::Elem{}, tunnel, cube, march_motion(), subject, march_motion()};
  const std::uint32_t tunnel_count = tunnel_verts(tunnel);
  const auto in_middle = [&](std::size_t pixel, std::uint32_t half) {
    const std::uint32_t x = static_cast<std::uint32_t>(pixel % kWidth), y = static_cast<std::uint32_t>(pixel / kWidth);
    return x + half >= kWidth / 2 && x < kWidth / 2 + half && y + half >= kHeight / 2 && y < kHeight / 2 + half;
  };

  // The cube's light has no green, the tunnel's lines are green only.
  const auto with_cube = draw_worlds(r, {{World::March, 3, 2}, {World::Tunnel, tunnel_count, 1}}, kWidth, kHeight);
  std::size_t red = 0, green = 0;
  for (std::size_t i = 0; i < with_cube.size(); i += 4) {
    if (in_middle(i / 4, 15)) {
      EXPECT_EQ(with_cube[i + 1], 0.0f) << "a ring behind the cube shows at pixel " << i / 4;
      red += with_cube[i] > 0.01f;
    } else {
      green += with_cube[i + 1] > 0.05f;
    }
  }
  EXPECT_EQ(red, 30u * 30u) << "the cube fills the middle of the picture";
  EXPECT_GT(green, kWidth * kHeight / 50) << "the tunnel around it";

  // The gimbal's core hides the rings behind it: the middle is as the subject alone draws it.
  const auto alone = draw_worlds(r, {{World::March, 3, 4}}, kWidth, kHeight);
  const auto with_subject = draw_worlds(r, {{World::March, 3, 4}, {World::Tunnel, tunnel_count, 1}}, kWidth, kHeight);
  std::size_t lit = 0;
  for (std::size_t i = 0; i < alone.size(); i += 4) {
    if (!in_middle(i / 4, 3)) continue;
    lit += alone[i] > 0.01f;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(with_subject[i + k], alone[i + k]) << "pixel " << i / 4;
  }
  EXPECT_EQ(lit, 6u * 6u) << "the gimbal's core fills the middle";
  EXPECT_NE(with_subject, alone) << "the tunnel shows around the subject";
}

}  // namespace
}  // namespace render_test
