// The element build from scene documents: the tunnel rings, the particle
// budget and seeds, the floor plane, lights, runway slots, sampled meshes
// and characters with their failures, and the roles of every element.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "element_scenes.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace prep = render::cine::prep;
using element_scenes::repeated;
using element_scenes::scene_of;
using render::cine::elements::DrawRange;
using render::cine::elements::MeshKind;
using render::cine::elements::Source;

// The seed combination written out here on its own: splitmix64 of
// rotl(a, 32) ^ b.
std::uint64_t mix64(std::uint64_t a, std::uint64_t b) {
  // Swapping the halves of a before the xor makes the order of the arguments count: mix64(9, 7)
  // and mix64(7, 9) differ, where a plain xor would give the same input. Keep the order when
  // writing an expected seed; the additions and products wrap at 64 bits.
  std::uint64_t z = ((a << 32) | (a >> 32)) ^ b;
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Builds scenes from JSON element lists against a folder with one small mesh. No loaded models are
// handed over, so what the tests see comes from the scene text and the mesh files alone.
class BuildElements : public testing::Test {
 protected:
  void SetUp() override {
    test_support::gltf::Document doc;
    const std::vector<float> triangle{0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Has to be the first data added: the JSON below refers to it as accessor 0.
    doc.floats(triangle, "VEC3");
    const std::string members = R"("scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],)"
                                R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}])";
    test_support::gltf::write(assets.path() / "tri.glb", doc.glb(members));
    // The same mesh under an upper-case ending, so that the refusal of "tri.GLB" comes from its
    // name and not from a missing file.
    test_support::gltf::write(assets.path() / "tri.GLB", doc.glb(members));
  }

  std::expected<prep::CineScene, std::string> build(std::string_view elements, float scale = 1.0f,
                                                    std::uint64_t seed = 7) {
    // The scene seed defaults to 7, the second argument of the expected mix64 calls in the tests
    // below.
    return render::cine::elements::build_elements(scene_of(elements, seed), assets.path(), {}, scale, surfaces, {});
  }
  prep::CineScene built(std::string_view elements, float scale = 1.0f, std::uint64_t seed = 7) {
    auto scene = build(elements, scale, seed);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. The streamed error() is evaluated just when the check fails, which matters
    // since an expected with a value has no error to read.
    EXPECT_TRUE(scene) << scene.error();
    // After a failure the caller gets an empty scene and goes on, so tests that index into a list
    // check its size first or use at().
    return scene ? std::move(*scene) : prep::CineScene{};
  }

  test_support::TempDir assets;
  // Shared by the builds within one test; the framework makes a new fixture per test, so nothing
  // is carried from one test to another.
  render::cine::elements::SurfaceCaches surfaces;
};

TEST_F(BuildElements, AnEmptySceneHasOneZeroPoolPointAndNothingElse) {
  const prep::CineScene scene = built("");
  // The pool keeps one point even when no element needs it, so its size is never 0 here.
  ASSERT_EQ(scene.point_pool.size(), 1u);
  EXPECT_EQ(scene.point_pool[0], (render::cine::elements::PoolPoint{0, 0, 0, 0}));
  EXPECT_TRUE(scene.world_instances.empty());
  EXPECT_TRUE(scene.draw_ranges.empty());
  EXPECT_FALSE(scene.floor);
  EXPECT_FALSE(scene.light_warning);
  EXPECT_TRUE(scene.pose_roles.empty());
  EXPECT_EQ(scene.scene_seed, 7u);
}

TEST_F(BuildElements, TunnelsTakeTheirRingsZeroed) {
  // The counts fit 70 / spacing, rounded up: 70 / 0.3 = 233.3 gives 234. A spacing of 0 must not
  // divide by zero; its 280 rings are what a spacing of 0.25 would give.
  const struct {
    const char* spacing;
    std::uint32_t rings;
  } cases[] = {{"0", 280}, {"1", 70}, {"0.3", 234}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spacing);
    const prep::CineScene scene =
        built(std::string(R"({"type": "world", "kind": "blob"}, {"type": "tunnel", "radius": 3, "speed": 1, "spacing": )") +
              c.spacing + R"(, "twist": 0.5, "sides": 8})");
    ASSERT_EQ(scene.tunnel_items.size(), 1u);
    const prep::TunnelItem& item = scene.tunnel_items[0];
    EXPECT_EQ(item.ring_count, c.rings);
    EXPECT_EQ(item.first_slot, 1u);  // after the blob's instance
    EXPECT_EQ(item.radius, 3.0f);
    EXPECT_EQ(item.twist, 0.5f);
    EXPECT_EQ(item.sides, 8u);
    ASSERT_EQ(scene.draw_ranges.size(), 2u);
    EXPECT_EQ(scene.draw_ranges[1], (DrawRange{MeshKind::Ring, 1, c.rings}));
    ASSERT_EQ(scene.world_instances.size(), 1u + c.rings);
    const render::cine::world::GInst zero{};
    // The last ring's slot is compared byte by byte with a zeroed instance: the build reserves the
    // slots for the rings and writes no transform into them.
    EXPECT_EQ(std::memcmp(&scene.world_instances.back(), &zero, sizeof zero), 0);
  }
}

// The instances lie in this order: terrain at 0, 70 rings from 1 to 70, ocean at 71, floor plane
// at 72. The plane comes last although its floor is the first element.
TEST_F(BuildElements, TheFirstFloorMakesTheFloorPlaneAfterEveryRow) {
  const prep::CineScene scene = built(R"({"type": "floor", "height": -1.5}, {"type": "world", "kind": "terrain"},)"
                                      R"( {"type": "floor", "height": 4}, {"type": "tunnel", "radius": 2, "speed": 1, "spacing": 1},)"
                                      R"( {"type": "world", "kind": "ocean"})");
  ASSERT_TRUE(scene.floor);
  // The second floor, at height 4, is ignored.
  EXPECT_EQ(scene.floor->height, -1.5f);
  EXPECT_EQ(scene.floor_height, -1.5f);
  ASSERT_EQ(scene.draw_ranges.size(), 4u);
  const DrawRange plane = scene.draw_ranges.back();
  EXPECT_EQ(plane.mesh, MeshKind::FloorPlane);
  EXPECT_EQ(plane.count, 1u);
  // The plane is the very last instance, so its index plus one is the size of the list.
  ASSERT_EQ(plane.first + 1, scene.world_instances.size());
  const auto& g = scene.world_instances[plane.first];
  // The matrix is stored by columns: 400 stretches the plane along x and z, and the height sits in
  // the translation in m3.
  EXPECT_EQ(g.m0, (render::cine::Vec4{400, 0, 0, 0}));
  EXPECT_EQ(g.m1, (render::cine::Vec4{0, 1, 0, 0}));
  EXPECT_EQ(g.m2, (render::cine::Vec4{0, 0, 400, 0}));
  EXPECT_EQ(g.m3, (render::cine::Vec4{0, -1.5f, 0, 1}));
  EXPECT_EQ(g.col, (render::cine::Vec4{1, 1, 1, 1}));
  EXPECT_EQ(g.prm, (render::cine::Vec4{3, 0, 0, 0}));  // two worlds and a tunnel before it
  // The worlds carry their ordinals; the tunnel's rings lie between them.
  EXPECT_EQ(scene.draw_ranges[2], (DrawRange{MeshKind::Surface, 71, 1}));
  EXPECT_EQ(scene.world_instances[0].prm[0], 0.0f);
  EXPECT_EQ(scene.world_instances[71].prm[0], 1.0f);
}

// The budget is 4,194,304 particles, handed out in scene order. The first system takes its
// 3,000,000, the second is cut to the 1,194,304 left, and the third gets none.
TEST_F(BuildElements, ParticleSystemsShareOneBudgetAndStayListed) {
  const prep::CineScene scene =
      built(R"({"type": "emitter", "count": 3000000}, {"type": "particles", "count": 3000000, "spread": 2,)"
            R"( "speed": 1, "size": 0.1, "follow": true}, {"type": "emitter", "count": 10})");
  ASSERT_EQ(scene.particle_systems.size(), 3u);
  const auto& s = scene.particle_systems;
  EXPECT_EQ(s[0].count, 3'000'000u);
  EXPECT_EQ(s[1].count, 1'194'304u);
  EXPECT_EQ(s[2].count, 0u);
  EXPECT_EQ(s[0].first, 0u);
  EXPECT_EQ(s[1].first, 3'000'000u);
  // A system with no particles still has an entry, with its start at the end of the budget, so the
  // list keeps one entry for each of the three elements.
  EXPECT_EQ(s[2].first, 4'194'304u);
  // The cloud behaves as a flowing sphere emitter with the fixed motion values.
  EXPECT_EQ(s[1].kind, Source::Cloud);
  EXPECT_EQ(s[1].radius, 2.0f);
  EXPECT_TRUE(s[1].follow);
  EXPECT_EQ(s[1].life, 4.0f);
  EXPECT_EQ(s[1].curl, 0.35f);
  EXPECT_EQ(s[1].turbulence, 0.5f);
  EXPECT_EQ(s[1].trail, 0.0f);
  EXPECT_EQ(s[1].brightness, 1.0f);
  // Seeds: mix(n + EMIT, scene seed), the low 32 bits.
  EXPECT_EQ(s[0].seed, static_cast<std::uint32_t>(mix64(0x454D4954, 7)));
  EXPECT_EQ(s[1].seed, static_cast<std::uint32_t>(mix64(1 + 0x454D4954, 7)));
}

TEST_F(BuildElements, TheDensityScalesCountsDownToAHundredth) {
  // The scale has a lower limit of 0.01, so 0 and negative values leave 1000 × 0.01 = 10
  // particles. It is not held to 1: a scale of 2 doubles the count.
  const struct {
    float scale;
    std::uint32_t count;
  } cases[] = {{0.5f, 500}, {0.0f, 10}, {-3.0f, 10}, {2.0f, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // at(0) throws if the build failed and gave back an empty scene, where [0] would read past the
    // end.
    EXPECT_EQ(built(R"({"type": "emitter", "count": 1000})", c.scale).particle_systems.at(0).count, c.count);
  }
}

// The pool is shared, and each system that needs points gets the next stretch: 65,536 for the
// attractor, 240 for the mesh with its morph, 24 for the character, 65,800 in all.
TEST_F(BuildElements, AttractorEmittersAndMeshesFillThePool) {
  const prep::CineScene scene =
      built(R"({"type": "emitter", "count": 100, "mode": "attractor", "attractor": "thomas"},)"
            R"( {"type": "emitter", "count": 5}, {"type": "mesh_particles", "src": "tri.glb", "count": 40,)"
            R"( "morph": "tri.glb"}, {"type": "character", "src": "tri.glb", "count": 8})");
  const auto& s = scene.particle_systems;
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].pool_offset, 0u);
  EXPECT_EQ(s[0].pool_length, 65'536u);
  EXPECT_EQ(s[0].attractor, 2u);
  // A plain emitter takes nothing from the pool, so the mesh after it starts right behind the
  // attractor's points.
  EXPECT_EQ(s[1].pool_length, 0u);
  EXPECT_EQ(s[2].kind, Source::Mesh);
  EXPECT_EQ(s[2].pool_offset, 65'536u);
  // pool_length counts sampled points, not pool entries: 40 points with a morph take 2 × 3 × 40 =
  // 240 entries. Offsets are in entries, so the next system starts at 65,776.
  EXPECT_EQ(s[2].pool_length, 40u);
  EXPECT_TRUE(s[2].morph);
  // Meshes and characters each add a constant of their own to the element index, here 2 and 3.
  EXPECT_EQ(s[2].seed, static_cast<std::uint32_t>(mix64(2 + 0x4D455348, 7)));
  // Three vectors per sampled point, the morph target's after the first set.
  EXPECT_EQ(s[3].pool_offset, 65'536u + 2 * 3 * 40);
  EXPECT_EQ(s[3].pool_length, 8u);
  EXPECT_EQ(s[3].seed, static_cast<std::uint32_t>(mix64(3 + 0x43484152, 7)));
  EXPECT_TRUE(s[3].character);
  EXPECT_EQ(s[3].mesh.count, 8u);
  EXPECT_EQ(scene.point_pool.size(), 65'536u + 2 * 3 * 40 + 3 * 8);
  // Sampled points lie on the triangle.
  const auto& p = scene.point_pool[s[2].pool_offset];
  // The corners are (0, 0, 0), (1, 0, 0) and (0, 1, 0), so a point inside has x and y of at least
  // 0, a sum of at most 1 and z of 0. The margin allows for rounding in the sum.
  EXPECT_GE(p[0], 0.0f);
  EXPECT_GE(p[1], 0.0f);
  EXPECT_LE(p[0] + p[1], 1.0f + 1e-6f);
  EXPECT_EQ(p[2], 0.0f);
}

TEST_F(BuildElements, SourcesThatCannotBeSampledStopTheBuild) {
  // The file beside the assets folder, given as an absolute path; the same file is reached by
  // "../tri.glb" in the row above it.
  const std::string outside = (assets.path().parent_path() / "tri.glb").string();
  // Taken from the standard library at run time, because the wording of this message differs
  // between platforms.
  const std::string missing_text = std::make_error_code(std::errc::no_such_file_or_directory).message();
  // An expected text ending in ": " is compared as a beginning, leaving the reason after the path
  // open; the others must match in full. The src "glb" has the letters of the ending but no dot,
  // so it does not count as a .glb file.
  const struct {
    const char* name;
    std::string elements;
    std::string error;
  } cases[] = {
      {"a character file", R"({"type": "character", "src": "hero.gkch", "count": 4})",
       "hero.gkch: character files need crates/character"},
      {"upper case .GLB", R"({"type": "character", "src": "tri.GLB", "count": 4})",
       "tri.GLB: character files need crates/character"},
      {"three characters", R"({"type": "character", "src": "glb", "count": 4})",
       "glb: character files need crates/character"},
      {"a missing mesh", R"({"type": "mesh_particles", "src": "none.glb", "count": 4})",
       (assets.path() / "none.glb").string() + ": "},
      {"a missing morph source", R"({"type": "mesh_particles", "src": "tri.glb", "count": 4, "morph": "gone.glb"})",
       (assets.path() / "gone.glb").string() + ": "},
      {"a path out of the folder", R"({"type": "mesh_particles", "src": "../tri.glb", "count": 4})",
       (assets.path() / "../tri.glb").string() + ": " + missing_text},
      {"an absolute path", R"({"type": "mesh_particles", "src": ")" + outside + R"(", "count": 4})",
       outside + ": " + missing_text},
  };
  // The file outside the folder does exist. Had it been opened, the error would speak of its
  // content; the expected "no such file" shows that the path was refused before reading.
  test_support::gltf::write(assets.path().parent_path() / "tri.glb", std::string_view("not read"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A good emitter goes first, so each case also shows that one bad source fails the whole build
    // instead of yielding a scene with the rest.
    const auto scene = build(R"({"type": "emitter", "count": 5}, )" + c.elements);
    ASSERT_FALSE(scene);
    if (c.error.ends_with(": ")) EXPECT_TRUE(scene.error().starts_with(c.error)) << scene.error();
    else EXPECT_EQ(scene.error(), c.error);
  }
  // It lies next to the temporary folder and not in it, so it is removed by hand.
  fs::remove(assets.path().parent_path() / "tri.glb");
}

// The fog in front shifts the numbering: the light left out is the thirteenth, index 12 among the
// lights, but elements[13] in the warning.
TEST_F(BuildElements, ThirteenLightsSelectTwelveAndWarn) {
  const prep::CineScene scene = built(R"({"type": "fog"}, )" + repeated(R"({"type": "light"})", 13));
  // The light lists keep all 13 entries; the limit of 12 shows in light_order alone, which holds
  // indices into them and ends with 11.
  EXPECT_EQ(scene.lights.size(), 13u);
  EXPECT_EQ(scene.light_envelopes.size(), 13u);
  EXPECT_EQ(scene.light_aims.size(), 13u);
  ASSERT_EQ(scene.light_order.size(), 12u);
  EXPECT_EQ(scene.light_order.back(), 11u);
  EXPECT_EQ(scene.light_warning, "lights over budget 13/12, dropped: elements[13] (world)");
  EXPECT_TRUE(scene.fog_volume);
}

TEST_F(BuildElements, ModelsWithoutALoadedEntryKeepTheirRoles) {
  const prep::CineScene scene =
      built(R"({"type": "model", "src": "m.glb", "transform": {"position": [1, 2, 3], "rotation": [0, 45, 0]}},)"
            R"( {"type": "light"}, {"type": "model", "src": "d.glb", "role": "dj"})");
  EXPECT_TRUE(scene.model_items.empty());
  EXPECT_TRUE(scene.model_rows.empty());
  // One role for each element in scene order, the light included: 0 for the plain model, 3 for the
  // light, 1 for the model with the role "dj".
  EXPECT_EQ(scene.pose_roles, (std::vector<std::uint8_t>{0, 3, 1}));
  // The turn about y comes first, then the position. It is taken from the element's transform, so
  // it is there even though no model was loaded.
  EXPECT_EQ(scene.first_model_pose, (std::array<float, 4>{45, 1, 2, 3}));
}

TEST_F(BuildElements, ElementsAfterARunwayAreItsPieces) {
  const prep::CineScene scene = built(
      R"({"type": "fog"}, {"type": "runway", "pieces": [{"src": "a.glb"}, {"src": "b.glb"}]},)"
      R"( {"type": "model", "src": "a.glb"}, {"type": "model", "src": "b.glb"}, {"type": "model", "src": "c.glb"},)"
      R"( {"type": "runway", "pieces": [{"src": "a.glb"}]})");
  // One slot for each element. The runways and the fog have none, a.glb and b.glb get the indices
  // of their pieces, and c.glb, which the pieces do not list, stays without one.
  EXPECT_EQ(scene.runway_slots, (std::vector<std::optional<std::uint32_t>>{std::nullopt, std::nullopt, 0, 1,
                                                                           std::nullopt, std::nullopt}));
  ASSERT_TRUE(scene.runway);
  // Two pieces mean that the first runway was kept; the second has one.
  EXPECT_EQ(scene.runway->pieces.size(), 2u);
}

TEST_F(BuildElements, EachRunwayPieceIsAnInstanceWithItsCableAndItsMirrorCopy) {
  const prep::CineScene scene = built(
      R"({"type": "runway", "pieces": [{"src": "a.glb", "mirror": true, "cable": {"count": 2, "links": 8}},)"
      R"( {"src": "b.glb"}, {"src": "c.glb", "mirror": true}]})");
  ASSERT_EQ(scene.runway_instances.size(), 3u);
  ASSERT_TRUE(scene.runway_instances[0].cable);
  // Two cables of 8 links each make 16 copies.
  EXPECT_EQ(scene.runway_instances[0].cable->copies(), 16u);
  // The exponent is 1 where the piece has "mirror" set and 0 where it has not.
  const std::uint32_t exponents[] = {1, 0, 1};
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(scene.runway_instances[k].copy_exponent, exponents[k]) << k;
  EXPECT_FALSE(scene.runway_instances[1].cable);
  EXPECT_TRUE(built(R"({"type": "fog"})").runway_instances.empty());
}

// The first enabled director is taken, travelling or not: the one the
// scene's set-up builds its backdrop sets and palette from.
TEST_F(BuildElements, TheFirstEnabledDirectorIsSeededFromTheScene) {
  // A disabled director counts as none, even when it is the sole one in the scene.
  const prep::CineScene off = built(R"({"type": "world_director", "enabled": false, "seed": 5})");
  EXPECT_FALSE(off.world_director);
  const prep::CineScene on = built(R"({"type": "world_director", "enabled": false, "seed": 5},)"
                                   R"( {"type": "world_director", "travel": false, "seed": 9},)"
                                   R"( {"type": "world_director", "seed": 3}, {"type": "world", "kind": "city"})");
  ASSERT_TRUE(on.world_director);
  // Seed 9 belongs to the second director: the first is disabled, and the third comes too late
  // although it travels.
  EXPECT_EQ(on.world_director->seed, 9u);
  EXPECT_FALSE(on.world_director->travel);
  // The director's own seed goes first and the scene's second; the other order would give another
  // number.
  EXPECT_EQ(on.world_director_seed, mix64(9, 7));
}

// The rotation of the first world whose palettes are on, keyed by that
// world's own seed; none while no world has them on.
TEST_F(BuildElements, TheWorldPalettesAreTheFirstEnabledWorldsWithItsSeed) {
  // A world without a palettes entry does not count as having them on.
  EXPECT_FALSE(built(R"({"type": "prism_field", "seed": 4})").world_palettes);
  const prep::CineScene scene =
      built(R"({"type": "prism_field", "seed": 4}, {"type": "fractal_tunnel", "seed": 6, "palettes":)"
            R"( {"enabled": true, "fade_beats": 3, "sets": [["#ff0000"], ["#0000ff"]]}})");
  ASSERT_TRUE(scene.world_palettes);
  // Seed 6 is that of the fractal tunnel. The prism field comes first with seed 4, but it has no
  // palettes to rotate.
  EXPECT_EQ(scene.world_palettes->seed, 6u);
  EXPECT_EQ(scene.world_palettes->palettes.fade_beats, 3.0f);
  EXPECT_EQ(scene.world_palettes->palettes.sets.size(), 2u);
}

}  // namespace
