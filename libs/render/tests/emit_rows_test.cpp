// The particle system rows of a frame: reactions, the lorenz dimming, the
// clamps, the depth shift of clouds, the mesh placement, build and blink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/world_override.hpp"
#include "element_scenes.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "render/detail/cine/elements/emit_rows.hpp"

namespace {

namespace prep = render::cine::prep;
using core::scene::React;
using core::scene::Target;
using prep_music::music_at;
using render::cine::EmitU;
using render::cine::elements::Particles;
using render::cine::elements::Source;

// Seven different values, so that a swapped or dropped one shows up when the rows' vo and vo2 are
// compared.
const render::cine::elements::VocalBlock kVocal{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};

// Rows take palette entry 1 as their first colour and entry 2 as their second, so the palette
// needs at least these three entries.
prep::CineScene scene_of_systems(std::vector<Particles> systems) {
  prep::CineScene scene;
  scene.palette = {{0, 0, 0}, {0.8f, 0.2f, 0.1f}, {0.1f, 0.3f, 0.9f}};
  scene.particle_systems = std::move(systems);
  return scene;
}

// The base record for emitters; tests turn it into a cloud by changing its kind. Its numbers
// mostly differ from each other, so a value landing in the wrong row slot is noticed.
Particles emitter(std::vector<React> react = {}) {
  Particles p;
  p.kind = Source::Emitter;
  p.count = 100;
  p.first = 20;
  p.radius = 2.0f;
  p.position = {1, 2, 3};
  p.size = 0.5f;
  p.brightness = 2.0f;
  p.seed = 0xDEADBEEF;
  p.react = std::move(react);
  return p;
}

Particles mesh(core::visuals::MeshParticles settings, std::uint32_t seed = 5) {
  Particles p;
  p.kind = Source::Mesh;
  p.count = 64;
  p.pool_offset = 3;
  p.pool_length = 64;
  p.seed = seed;
  p.mesh = std::move(settings);
  return p;
}

core::visuals::MeshParticles mesh_settings(std::string_view json) {
  return element_scenes::record_of<core::visuals::MeshParticles>(json);
}

std::vector<EmitU> rows_of(const prep::CineScene& scene, const core::features::MusicFrame& music = music_at(1.0f)) {
  std::vector<EmitU> rows;
  render::cine::elements::emit_rows(scene, music, kVocal, rows);
  return rows;
}

// Compares bytes rather than floats because a row carries the seed's bits in a float slot. Some
// bit patterns are NaN there, which a float comparison would call unequal to itself.
bool same_row(const EmitU& a, const EmitU& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The length of a matrix column is the scale along that axis. Rotation does not change it, so the
// scale can be checked without knowing the turn.
float column_length(const EmitU& row, int c) {
  const auto& v = row.m.c[c];
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(EmitRows, WithoutReactionsTheRecordsValuesPassThrough) {
  Particles lorenz = emitter();
  lorenz.mode = 2;
  lorenz.attractor = 0;
  lorenz.pool_length = 65536;
  Particles thomas = lorenz;
  // A copy of lorenz that differs in the attractor alone, so brightness 0.6 against 2.0 further
  // down can come from nothing else.
  thomas.attractor = 2;
  Particles cloud = emitter();
  cloud.kind = Source::Cloud;
  const auto rows = rows_of(scene_of_systems({emitter(), lorenz, thomas, cloud}));
  ASSERT_EQ(rows.size(), 4u);
  const EmitU& r = rows[0];
  EXPECT_EQ(r.u, (render::cine::UVec4{0, 0, 100, 20}));
  EXPECT_EQ(r.v[3], 0u);
  EXPECT_EQ(r.p, (render::cine::Vec4{1, 2, 3, 2}));
  EXPECT_EQ(r.s, (render::cine::Vec4{0.5f, 0, 2, 1}));
  EXPECT_EQ(r.c1, (render::cine::Vec4{0.8f, 0.2f, 0.1f, 0}));
  EXPECT_EQ(r.c2[2], 0.9f);
  // The seed is stored as raw bits, not converted to a number, so it has to be cast back bit for
  // bit before comparing.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r.c2[3]), 0xDEADBEEFu);
  EXPECT_EQ(r.m.c[3], (render::cine::Vec4{1, 2, 3, 1}));
  EXPECT_EQ(r.vo, (render::cine::Vec4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(r.vo2, (render::cine::Vec4{0.5f, 0.6f, 0.7f, 0}));
  EXPECT_FLOAT_EQ(rows[1].s[2], 0.6f);  // a lorenz attractor glows at 0.3
  EXPECT_EQ(rows[1].v[1], 65536u);
  EXPECT_EQ(rows[2].s[2], 2.0f);
  EXPECT_EQ(rows[3].v[3], 8u);  // the cloud flag
}

TEST(EmitRows, ReactionSumsAreClampedWhereTheyWouldTurnNegative) {
  // Both amounts lie below -1 so that one plus the reaction falls under zero: at an energy of 1
  // that is -0.5 for the scale and -1 for the spread.
  const React shrink{Target::Scale, core::features::Signal::Energy, -1.5f};
  const React pinch{Target::Spread, core::features::Signal::Energy, -2.0f};
  Particles cloud = emitter({shrink, pinch});
  cloud.kind = Source::Cloud;
  Particles shrunk_mesh = mesh(mesh_settings(R"({"src": "m.glb", "count": 1, "transform": {"scale": 4},)"
                                             R"( "react": [{"to": "scale", "from": "energy", "amount": -1.5}]})"));
  const auto rows = rows_of(scene_of_systems({emitter({shrink, pinch}), cloud, shrunk_mesh}));
  for (int i : {0, 1}) {
    // The two uses of the scale have different floors: the particle size may shrink to 0, while
    // the system's scale stops at 0.05. The spread also stops at 0.05, which on a radius of 2
    // leaves 0.1.
    EXPECT_EQ(rows[i].s[0], 0.0f);
    EXPECT_EQ(rows[i].s[3], 0.05f);
    EXPECT_FLOAT_EQ(rows[i].p[3], 0.1f);
  }
  EXPECT_FLOAT_EQ(column_length(rows[2], 0), 0.2f);  // 0.05 of the transform's scale 4
}

TEST(EmitRows, ATwistReactionChangesNothing) {
  const React twist{Target::Twist, core::features::Signal::Energy, 3.0f};
  const auto plain = rows_of(scene_of_systems({emitter()}));
  const auto twisted = rows_of(scene_of_systems({emitter({twist})}));
  // Comparing the whole row shows that the twist leaks into no slot, not just that one field is
  // unchanged.
  EXPECT_TRUE(same_row(plain[0], twisted[0]));
}

TEST(EmitRows, AHueTurnOfOneReturnsTheColour) {
  const auto rows = rows_of(scene_of_systems({emitter({{Target::Hue, core::features::Signal::Energy, 1.0f}})}));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(rows[0].c1[c], (std::array{0.8f, 0.2f, 0.1f})[c], 1e-5f);
  // A hue reaction that did nothing would pass the full turn check as well, so half a turn has to
  // move the red clearly away from 0.8.
  const auto half = rows_of(scene_of_systems({emitter({{Target::Hue, core::features::Signal::Energy, 0.5f}})}));
  EXPECT_GT(std::fabs(half[0].c1[0] - 0.8f), 0.1f);
}

TEST(EmitRows, CloudsUnderAFlyCameraTravelWithIt) {
  // Beat 3 sits on a beat: the stepped beat is 3 too, so the fly camera has
  // gone 2 × 3 + 1 × 3.
  Particles cloud = emitter();
  cloud.kind = Source::Cloud;
  prep::CineScene scene = scene_of_systems({cloud, emitter()});
  core::scene::Camera camera;
  camera.mode = core::scene::CameraMode::Fly;
  camera.forward = 2.0f;
  camera.push = 1.0f;
  scene.camera_rig = camera;
  // The second argument is in bars: 0.75 of a four-beat bar is beat 3.
  const auto music = music_at(1.0f, 0.75f);
  auto rows = rows_of(scene, music);
  // The travel is taken off the cloud's own z: 3 - 9 = -6. The emitter in the same scene keeps its
  // z of 3.
  EXPECT_FLOAT_EQ(rows[0].p[2], 3.0f - 9.0f);
  EXPECT_EQ(rows[1].p[2], 3.0f);  // an emitter stays

  render::cine::elements::SurfaceCaches surfaces;
  // The same check with a world director, whose own travel adds to the camera's. This scene is
  // built from JSON because the director's seed and world roster, needed for the expected
  // distance, are read from the build's result.
  auto built = render::cine::elements::build_elements(
      element_scenes::scene_of(R"({"type": "world_director", "travel_bars": 1, "change_bars": [1, 1], "face_every": [1, 1],)"
                               R"( "face_hold": [1, 1]}, {"type": "fractal_tunnel"},)"
                               R"( {"type": "particles", "count": 10, "spread": 1, "speed": 1, "size": 1})"),
      ".", {}, 1.0f, surfaces, {});
  ASSERT_TRUE(built) << built.error();
  // The scene text gives no camera, so the fly camera is put on the built scene before any rows
  // are made.
  built->camera_rig = camera;
  const auto late = music_at(100.0f, 40.0f);
  const float distance = core::world_director::travel(*built->world_director, built->world_director_seed,
                                                      built->world_roster, built->forced.world, late.beat)
                             .distance;
  // A distance of 0 would let the last check pass even if the director's travel were left out of
  // the rows.
  EXPECT_GT(distance, 0.0f);
  rows = rows_of(*built, late);
  // Bar 40 is beat 160, so the camera adds 2 × 160 + 160 = 480 to the director's distance. The
  // cloud's own z is 0, which leaves the negated sum.
  EXPECT_FLOAT_EQ(rows[0].p[2], -(distance + 2.0f * 160.0f + 160.0f));
}

TEST(EmitRows, MeshesArePlacedTurnedAndBuilt) {
  const auto placed = mesh(mesh_settings(
      R"({"src": "m.glb", "count": 1, "transform": {"position": [1, 2, 3], "rotation": [90, 90, 0], "scale": 2}})"));
  const auto ramped = mesh(mesh_settings(R"({"src": "m.glb", "count": 1, "build_from": 4, "build_bars": 2, "brightness": 2})"));
  // Bar 1 lies before the ramped mesh's build at bar 4, while the placed mesh has no build at all,
  // so one frame shows both states.
  const auto rows = rows_of(scene_of_systems({placed, ramped}), music_at(1.0f, 1.0f));
  const EmitU& r = rows[0];
  EXPECT_EQ(r.u, (render::cine::UVec4{7, 0, 64, 0}));
  // A mesh row carries its slice of the point pool: it starts at offset 3 and is 64 long.
  EXPECT_EQ(r.v, (render::cine::UVec4{3, 64, 0, 0}));
  // Y-X-Z: the x axis turned by the yaw only, the y axis laid along x.
  EXPECT_NEAR(r.m.c[0][2], -2.0f, 1e-5f);
  EXPECT_NEAR(r.m.c[1][0], 2.0f, 1e-5f);
  EXPECT_EQ(r.m.c[3], (render::cine::Vec4{1, 2, 3, 1}));
  // The position is written here as well as in the matrix, but the scale of 2 is not: the last
  // value stays 1 and the scale lives in the matrix columns.
  EXPECT_EQ(r.p, (render::cine::Vec4{1, 2, 3, 1}));
  EXPECT_EQ(r.s[2], 1.0f);   // fully built: no build ramp
  EXPECT_EQ(r.vo2[3], 0.0f);
  EXPECT_FLOAT_EQ(rows[1].s[2], 2.0f * 0.4f);  // before its build starts
  EXPECT_EQ(rows[1].vo2[3], 1.0f);
}

// The blink amount of `system` over one 4.5 s block, sampled each millisecond.
std::vector<float> blink_over_block(const Particles& system, float block_start) {
  const prep::CineScene scene = scene_of_systems({system});
  std::vector<float> amounts;
  std::vector<EmitU> rows;
  for (int ms = 0; ms < 4500; ++ms) {
    // The time is worked out afresh from the whole millisecond, so rounding errors do not pile up
    // over 4500 steps. The same row list is passed each time and is refilled, so rows[0] is the
    // current sample.
    render::cine::elements::emit_rows(scene, music_at(block_start + static_cast<float>(ms) * 0.001f), kVocal, rows);
    EXPECT_EQ(rows[0].v[3] & 3u, 3u);  // face and blink flags, also between blinks
    amounts.push_back(rows[0].g[2]);
  }
  return amounts;
}

// Returns the index of the first greatest sample, which is also its offset in milliseconds from
// the start of the block.
std::size_t peak_of(const std::vector<float>& amounts) {
  return static_cast<std::size_t>(std::max_element(amounts.begin(), amounts.end()) - amounts.begin());
}

TEST(EmitRows, AFaceBlinksOncePerBlockAtASeededMoment) {
  const auto settings = mesh_settings(R"({"src": "m.glb", "count": 1, "face": {"blink": true}})");
  Particles a = mesh(settings, 5), b = mesh(settings, 6);
  a.rig = b.rig = render::cine::elements::FaceRigValues{{0, 1, 0}, {0, 0.8f, 0.3f}, 0.4f, 0.1f};
  // 9.0 is two whole blocks of 4.5 s, so the samples cover exactly one block. A start between
  // block edges would mix parts of two blocks and could show two blinks or none.
  const auto blink_a = blink_over_block(a, 9.0f);
  const auto blink_b = blink_over_block(b, 9.0f);
  EXPECT_NEAR(blink_a[peak_of(blink_a)], 1.0f, 1e-3f);
  const auto open = std::count_if(blink_a.begin(), blink_a.end(), [](float v) { return v > 0.0f; });
  // Samples are 1 ms apart, so the count is the blink's length in milliseconds: about 180, with 2
  // to spare for where the samples fall at its edges.
  EXPECT_NEAR(static_cast<double>(open), 180.0, 2.0);
  // The two faces differ in their seed alone, 5 against 6, so different peaks show that the seed
  // picks the moment.
  EXPECT_NE(peak_of(blink_a), peak_of(blink_b));

  const auto rows = rows_of(scene_of_systems({a}));
  EXPECT_EQ(rows[0].f, (render::cine::Vec4{1, 1, 1, 0.08f}));
  EXPECT_EQ(rows[0].l0, (render::cine::Vec4{0, 0, 0, 0.4f}));  // the position, then the mouth width
  EXPECT_EQ(rows[0].g[3], 0.1f);
}

TEST(EmitRows, TheListIsRefilledKeepingItsCapacity) {
  // Starts with 40 old rows: they must all be gone after the call, leaving the one emitter row,
  // while the storage stays so that refilling the list each frame need not allocate again.
  std::vector<EmitU> rows(40);
  const auto capacity = rows.capacity();
  render::cine::elements::emit_rows(scene_of_systems({emitter()}), music_at(0.0f), kVocal, rows);
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.capacity(), capacity);
}

}  // namespace
