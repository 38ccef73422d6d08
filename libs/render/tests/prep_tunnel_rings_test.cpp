// The ring instances of a tunnel item: count, spacing, the fly camera's
// travel, the wrap and the bytes the ring programs read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "prep_music.hpp"
#include "render/detail/cine/prep/tunnel_rings.hpp"

namespace {

namespace prep = render::cine::prep;
using prep::CineScene;
using prep_music::music_at;
using render::cine::world::GInst;

prep::TunnelItem rings(std::uint32_t count, float spacing, float speed = 0.0f) {
  prep::TunnelItem item;
  item.radius = 2.0f;
  item.spacing = spacing;
  item.speed = speed;
  item.ring_count = count;
  // An arbitrary non-zero slot, so that the check in instances() can tell a returned first_slot
  // from a default 0.
  item.first_slot = 17;
  return item;
}

CineScene scene_of(prep::TunnelItem item) {
  CineScene scene;
  scene.tunnel_items = {item};
  return scene;
}

// Checks the returned slot on each call, so the tests below cover it without asking. The check is
// non-fatal and the instances are handed back either way.
std::vector<GInst> instances(const CineScene& scene, const core::features::MusicFrame& music, std::size_t item = 0) {
  std::vector<GInst> out;
  EXPECT_EQ(prep::tunnel_ring_instances(scene, music, item, out), scene.tunnel_items[item].first_slot);
  return out;
}

std::vector<float> ring_z(const std::vector<GInst>& out) {
  std::vector<float> z;
  for (const GInst& g : out) z.push_back(g.m3[2]);
  return z;
}

TEST(TunnelRingsTest, CountAndSpacing) {
  // Starts with three stale instances: a tunnel without rings has to empty the vector and still
  // return its first slot.
  std::vector<GInst> out(3);
  EXPECT_EQ(prep::tunnel_ring_instances(scene_of(rings(0, 1.0f)), music_at(1.0f), 0, out), 17u);
  EXPECT_TRUE(out.empty());

  // A spacing of 0.1 is raised to 0.25. Four rings then cover one unit that ends at z = 4, with
  // the last ring one spacing before the end, at 3.75.
  const std::vector<float> z = ring_z(instances(scene_of(rings(4, 0.1f)), music_at(0.0f)));
  ASSERT_EQ(z.size(), 4u);
  for (std::size_t i = 1; i < z.size(); ++i) EXPECT_FLOAT_EQ(z[i] - z[i - 1], 0.25f) << i;
  EXPECT_FLOAT_EQ(z.back(), 4.0f - 0.25f);
}

TEST(TunnelRingsTest, ANegativePositionWrapsIntoTheStretch) {
  // Speed -10 at 1 s puts every ring before the stretch's start.
  const std::vector<float> z = ring_z(instances(scene_of(rings(4, 1.0f, -10.0f)), music_at(1.0f)));
  // The stretch runs from 0 to 4, and the rings move from 0, 1, 2, 3 to -10, -9, -8, -7. Wrapped
  // by 4 they give 2, 3, 0, 1; a plain fmod would keep the minus sign and leave -2 for the first.
  // The order stays that of the ring index, not of depth.
  EXPECT_EQ(z, (std::vector<float>{2.0f, 3.0f, 0.0f, 1.0f}));
}

TEST(TunnelRingsTest, TheStretchTravelsWithTheFlyCameraMostlyEarlyInTheBeat) {
  CineScene scene = scene_of(rings(400, 0.25f));  // a 100-unit stretch
  core::scene::Camera fly;
  fly.mode = core::scene::CameraMode::Fly;
  fly.push = 1.0f;
  scene.camera_rig = fly;
  struct Case {
    float beat;
    float travel;
  };
  // Each beat travels one unit within its first 0.3 beats, on an exponential ease-out. At beat
  // 0.15 the ease is half way: 1 - 2^-5 = 0.96875, divided by 1 - 2^-10 so that it ends at exactly
  // 1. Beat 2.5 has two whole beats behind it and its third step finished, hence 3.
  const Case cases[] = {
      {0.0f, 0.0f}, {0.15f, (1.0f - std::exp2(-5.0f)) / 0.9990234375f}, {0.3f, 1.0f}, {1.0f, 1.0f}, {2.5f, 3.0f},
  };
  for (const Case& c : cases) {
    core::features::MusicFrame music = music_at(0.0f);
    music.beat = c.beat;
    const std::vector<float> z = ring_z(instances(scene, music));
    const auto [lo, hi] = std::ranges::minmax(z);
    // The frontmost ring may sit anywhere within the last 0.25 before the end of the stretch, so
    // the test bounds it by one spacing instead of asking for an exact depth.
    EXPECT_LE(hi, 4.0f - c.travel + 1e-4f) << c.beat;
    EXPECT_GT(hi, 4.0f - c.travel - 0.25f - 1e-4f) << c.beat;
    EXPECT_GE(lo, 4.0f - 100.0f - c.travel - 1e-4f) << c.beat;
  }
  // The world director's travel adds to the camera's.
  scene.world_director = core::world_director::WorldDirector{};
  scene.world_travel = 10.0f;
  const std::vector<float> z = ring_z(instances(scene, music_at(0.0f)));
  EXPECT_LE(std::ranges::max(z), 4.0f - 10.0f + 1e-4f);
  // Any other camera mode leaves the stretch in place.
  scene.camera_rig->mode = core::scene::CameraMode::Orbit;
  // world_travel is still 10 here, so the 3.75 shows that the director's travel is dropped as well
  // as the camera's.
  EXPECT_FLOAT_EQ(std::ranges::max(ring_z(instances(scene, music_at(0.0f)))), 3.75f);
}

TEST(TunnelRingsTest, RingMatrixTwistsScalesAndLifts) {
  prep::TunnelItem item = rings(2, 1.0f);
  item.twist = 0.5f;
  item.react = {{.to = core::scene::Target::Scale, .amount = 0.5f},
                {.to = core::scene::Target::Lift, .amount = 0.75f},
                {.to = core::scene::Target::Spin, .amount = 0.25f}};
  const std::vector<GInst> out = instances(scene_of(item), music_at(0.0f));
  ASSERT_EQ(out.size(), 2u);
  // The scale reaction adds to 1, so the radius of 2 grows by the factor 1 + 0.5 to 3.
  const float r = 2.0f * 1.5f;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const GInst& g = out[i];
    const float z = static_cast<float>(i) + 2.0f;  // the stretch runs 2 .. 4
    // Twist turns a ring by its depth and the spin reaction adds a fixed angle: the ring at z = 2
    // stands at 2 * 0.5 + 0.25 = 1.25 radians.
    const float angle = z * 0.5f + 0.25f;
    EXPECT_NEAR(g.m0[0], r * std::cos(angle), 1e-5f);
    EXPECT_NEAR(g.m0[1], r * std::sin(angle), 1e-5f);
    EXPECT_NEAR(g.m1[0], -r * std::sin(angle), 1e-5f);
    EXPECT_NEAR(g.m2[2], r, 1e-6f);
    EXPECT_EQ(g.m3, (render::cine::Vec4{0.0f, 0.75f, z, 1.0f}));
    EXPECT_EQ(g.col, (render::cine::Vec4{1.0f, 1.0f, 1.0f, 1.0f}));
  }
  // A scale reaction below -1 keeps 5% of the radius.
  item.react = {{.to = core::scene::Target::Scale, .amount = -3.0f}};
  // 1 - 3 would give a factor of -2 and turn the ring inside out; the floor of 0.05 leaves 2 *
  // 0.05 = 0.1.
  EXPECT_NEAR(instances(scene_of(item), music_at(0.0f))[0].m2[2], 0.1f, 1e-6f);
}

TEST(TunnelRingsTest, RowAndRingIndexLandAtBytes80And84) {
  CineScene scene;
  scene.worlds.resize(2);
  scene.model_items.resize(1);
  scene.tunnel_items = {rings(1, 1.0f), rings(3, 1.0f)};
  const std::vector<GInst> out = instances(scene, music_at(0.0f), 1);
  ASSERT_EQ(out.size(), 3u);
  // Reads raw offsets instead of named fields, because the ring programs depend on the byte
  // layout. The tail starts at 1 so that its zeros must come from the instance.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&out[2]);
  float row = 0.0f;
  float ring = 0.0f;
  std::uint32_t tail[2] = {1, 1};
  std::memcpy(&row, bytes + 80, 4);
  std::memcpy(&ring, bytes + 84, 4);
  std::memcpy(tail, bytes + 88, 8);
  EXPECT_EQ(row, 4.0f);  // two worlds, one model item, then the second tunnel
  EXPECT_EQ(ring, 2.0f);
  EXPECT_EQ(tail[0], 0u);
  EXPECT_EQ(tail[1], 0u);
}

}  // namespace
