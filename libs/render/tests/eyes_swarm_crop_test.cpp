// The eyes swarm's crop, cut from face files the tests write: the ellipse and
// depth window around the eyes, the compaction, the key that saves a rebuild,
// the errors that keep the old crop, and the buffers on lavapipe.
#include "render/detail/models/eyes_swarm_crop.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render_gpu_fixture.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using render::models::MeshData;
using namespace render::models::eyes_swarm;

using Tri = std::array<float, 9>;

// A triangle with centroid (x, y, z) whose centroid sums exactly in floats.
Tri around(float x, float y, float z) { return {x, y - 0.125f, z, x, y + 0.125f, z, x, y, z + 0.375f}; }

// One primitive: its positions and its indices (all in order when empty).
struct Primitive {
  // Nine floats a triangle make three corners of its own, so triangles given this way share no
  // vertices unless `order` names one twice. Left empty, `order` is filled in by face().
  Primitive(std::vector<Tri> triangles, std::vector<std::uint32_t> order = {}) : indices(std::move(order)) {
    for (const Tri& t : triangles) positions.insert(positions.end(), t.begin(), t.end());
  }
  // Here `points` is a flat run of x, y, z triples and `order` indexes it, which is how the sheet
  // in the budget test shares its corners.
  Primitive(std::vector<float> points, std::vector<std::uint32_t> order)
      : positions(std::move(points)), indices(std::move(order)) {}
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
};

// A face file of one node whose mesh has these primitives; `mesh_extras`
// and `more` go into the mesh and the document.
std::string face(const std::vector<Primitive>& primitives, const std::string& mesh_extras = "{}",
                 const std::string& more = "") {
  test_support::gltf::Document doc;
  std::string list;
  for (const Primitive& p : primitives) {
    std::vector<std::uint32_t> indices = p.indices;
    // Two triangles are 18 floats, so six vertices, and an empty list becomes 0 to 5.
    if (indices.empty()) {
      for (std::uint32_t i = 0; i < p.positions.size() / 3; ++i) indices.push_back(i);
    }
    const int position = doc.floats(p.positions, "VEC3");
    const int index = doc.indices(indices);
    if (!list.empty()) list += ", ";
    list += fmt::format(R"({{"attributes": {{"POSITION": {}}}, "indices": {}}})", position, index);
  }
  // `more` is pasted straight after the meshes array, so text that is not empty has to begin with
  // a comma, as the skins entry in the fault test does.
  return doc.gltf(fmt::format(R"("scene": 0, "scenes": [{{"nodes": [0]}}], "nodes": [{{"mesh": 0}}],)"
                              R"( "meshes": [{{"extras": {}, "primitives": [{}]}}]{})",
                              mesh_extras, list, more));
}

// Eyes 0.5 across at x = ±0.25 whose fronts sit at z = 0: the crop window
// is the ellipse of half axes 0.75 and 0.5 about the origin, and -1 < z < 3.
CropSource source(const fs::path& path) {
  CropSource s;
  s.path = path;
  s.swarm.crop = {1.0f, 1.0f, 0.3f};
  s.eyes.radius = 0.5f;
  s.eyes.proud = 0.0f;
  s.eyes.cornea = 0.0f;
  s.eyes.left.iris = {-0.25f, 0.0f, 0.5f};
  s.eyes.right.iris = {0.25f, 0.0f, 0.5f};
  s.eyes.left.iris_radius = s.eyes.right.iris_radius = 0.1f;
  // A centre of zero and a radius of one leave positions as they stand in the file, so the tests
  // can write window coordinates directly.
  s.centre = {0, 0, 0};
  s.radius = 1.0f;
  return s;
}

class EyesSwarmCrop : public render_test::RenderGpuTest {
 protected:
  // A second write under the same name replaces the file at the same path, which the tests of
  // changed files rely on.
  fs::path write(const std::string& text, const std::string& name = "face.gltf") {
    test_support::gltf::write(dir.path() / name, text);
    return dir.path() / name;
  }
  // `parts` is the part count the loaded face is said to have, and crop_mesh fails when the file
  // disagrees. The error text is streamed only when the check fails, so error() is not read on a
  // good result; after a failure the test goes on with an empty mesh.
  MeshData crop(const CropSource& s, std::size_t parts = 1) {
    auto mesh = crop_mesh(s, parts);
    EXPECT_TRUE(mesh) << mesh.error();
    return mesh ? std::move(*mesh) : MeshData{};
  }
  test_support::TempDir dir;
};

TEST_F(EyesSwarmCrop, KeepsTrianglesWhoseCentroidIsInsideTheWindow) {
  struct Case {
    const char* name;
    Tri triangle;
    bool kept;
  };
  // The ellipse's edge counts as inside while both depth limits are outside. The third corner that
  // around() builds lifts the mean depth by 0.125, so 2.5 gives 2.625, under the limit of 3. The
  // two exact depth cases are therefore flat triangles written out by hand.
  const Case cases[] = {
      {"between the eyes", around(0, 0, 0), true},
      {"centroid on the ellipse", {0.75f, -0.125f, 0, 0.75f, 0.125f, 0, 0.75f, 0, 0.375f}, true},
      {"just outside it", around(0.76f, 0, 0), false},
      {"above the eyes", around(0, 0.6f, 0), false},
      {"deep behind", around(0, 0, 2.5f), true},
      {"depth exactly 6 r'", {-0.125f, 0, 3, 0.125f, 0, 3, 0, 0.375f, 3}, false},
      {"depth exactly -2 r'", {-0.125f, 0, -1, 0.125f, 0, -1, 0, 0.375f, -1}, false},
      {"in front", around(0, 0, -0.8f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first triangle lies inside the window in each case, so the crop is not empty, which
    // would be an error of its own. Six indices then mean that the second triangle was kept, three
    // that it was dropped.
    const fs::path path = write(face({{{around(0, 0, 0), c.triangle}}}));
    const MeshData mesh = crop(source(path));
    EXPECT_EQ(mesh.indices.size(), c.kept ? 6u : 3u);
  }
}

TEST_F(EyesSwarmCrop, TheWindowFollowsTheFaceNormalisation) {
  // The same face scaled by 4 and moved by (10, 0, 0): positions and eyes both normalise.
  CropSource s = source(write(face({{{around(40, 0, 0), around(40 + 4 * 0.76f, 0, 0)}}})));
  // With centre 40 and radius 4 the irises land at (39 - 40) / 4 = -0.25 and 0.25, the eye radius
  // at 0.5, and the second triangle at 3.04 / 4 = 0.76, just past the half axis of 0.75. One
  // triangle stays.
  s.centre = {40, 0, 0};
  s.radius = 4.0f;
  s.eyes.radius = 2.0f;
  s.eyes.left.iris = {39, 0, 2};
  s.eyes.right.iris = {41, 0, 2};
  EXPECT_EQ(crop(s).indices.size(), 3u);
}

TEST_F(EyesSwarmCrop, VerticesAreNumberedInOrderOfFirstUseAndPartsStartAtVertexZero) {
  const Tri a = around(0, 0, 0), b = around(0.1f, 0, 0);
  // Read in order, 5, 1, 2, 2, 1, 0 become 0, 1, 2, 2, 1, 3. Face vertices 3 and 4 are not named,
  // so they are left out and the second primitive goes on at 4.
  const Primitive shared{{a, b}, {5, 1, 2, 2, 1, 0}};
  const Primitive second{{b}, {}};
  const MeshData mesh = crop(source(write(face({shared, second}))), 2);
  EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6}));
  ASSERT_EQ(mesh.vertices.size(), 7u);
  EXPECT_EQ(mesh.vertices[0].position, (std::array{b[6], b[7], b[8]})) << "face vertex 5 first";
  EXPECT_EQ(mesh.vertices[3].position, (std::array{a[0], a[1], a[2]}));
  ASSERT_EQ(mesh.parts.size(), 2u);
  EXPECT_EQ(mesh.parts[1].first_index, 6u);
  EXPECT_EQ(mesh.parts[1].index_count, 3u);
  // Indices count through the whole crop, so a base vertex other than zero would shift a part onto
  // the wrong vertices.
  for (const auto& part : mesh.parts) {
    EXPECT_EQ(part.base_vertex, 0);
    EXPECT_EQ(part.material.alpha_cutoff, 0.0f);
    EXPECT_EQ(part.material.roughness, 0.5f);
    EXPECT_FALSE(part.material.base_color_texture);
  }
}

TEST_F(EyesSwarmCrop, ASplitPrimitivesPartsTakeTheWholePrimitivesVertices) {
  // Two islands far apart in one primitive: the loader splits it into two
  // parts with the same base vertex; the second island names the last vertices.
  const fs::path path = write(face({{{around(0, 0, 0), around(0.1f, 0.1f, 0)}, {}}}, R"({"sv_shards": true})"));
  const MeshData mesh = crop(source(path), 2);
  // The second part's triangle uses the primitive's vertices 3 to 5, beyond the three a single
  // triangle has, so a vertex range sized by the part alone would not reach them.
  EXPECT_EQ(mesh.indices.size(), 6u);
  EXPECT_EQ(mesh.vertices.size(), 6u);
}

TEST_F(EyesSwarmCrop, FaultsOfTheFileAndTheFit) {
  const fs::path plain = write(face({{{around(0, 0, 0)}}}));
  // The file has one part and the caller says two.
  EXPECT_EQ(crop_mesh(source(plain), 2).error(), "swarm crop does not match the loaded mesh");
  CropSource far = source(plain);
  far.eyes.left.iris = {50, 50, 0};
  far.eyes.right.iris = {51, 50, 0};
  EXPECT_EQ(crop_mesh(far, 1).error(), "swarm crop holds no triangles (check face.eyes fits)");
  // No node uses the skin; its entry in the document is enough for the refusal.
  const fs::path skinned = write(face({{{around(0, 0, 0)}}}, "{}", R"(, "skins": [{"joints": [0]}])"), "skin.gltf");
  EXPECT_EQ(crop_mesh(source(skinned), 1).error(), "a skinned model has no eyes swarm");
  EXPECT_FALSE(crop_mesh(source(dir.path() / "missing.gltf"), 1));
}

TEST_F(EyesSwarmCrop, TheBudgetHoldsBetween500And40000AndSimplifiesOverIt) {
  // Requests below 500 are raised to it and those above 40,000 cut down to it; between the two the
  // number passes unchanged.
  for (const auto& [tris, budget] : {std::pair{100u, 500u}, {500u, 500u}, {4000u, 4000u}, {100'000u, 40'000u}}) {
    EXPECT_EQ(triangle_budget(tris), budget) << tris;
  }
  // A flat sheet of 2,048 triangles sharing their corners, inside the window.
  std::vector<float> points;
  std::vector<std::uint32_t> order;
  for (std::uint32_t j = 0; j <= 32; ++j) {
    for (std::uint32_t i = 0; i <= 32; ++i) points.insert(points.end(), {-0.4f + i * 0.025f, -0.3f + j * 0.01875f, 0});
  }
  for (std::uint32_t j = 0; j < 32; ++j) {
    for (std::uint32_t i = 0; i < 32; ++i) {
      // A row holds 33 points, so a + 34 is the corner diagonally across from a, and both
      // triangles of the cell share that edge. Shared corners give the simplifier edges to
      // collapse.
      const std::uint32_t a = j * 33 + i;
      order.insert(order.end(), {a, a + 1, a + 34, a, a + 34, a + 33});
    }
  }
  CropSource s = source(write(face({Primitive(std::move(points), std::move(order))})));
  s.swarm.tris = 100;
  const MeshData mesh = crop(s);
  EXPECT_LE(mesh.indices.size() / 3, 500u);
  EXPECT_GT(mesh.indices.size() / 3, 100u) << "simplified to 500, not to the asked 100";
}

TEST_F(EyesSwarmCrop, BuildsBuffersOnceAndAgainWhenTheFileChanges) {
  const fs::path path = write(face({{{around(0, 0, 0), around(0.1f, 0, 0)}}}));
  SwarmState state;
  // The log is captured afresh before each build, so its text tells whether that call cut a new
  // crop or kept the one in `state`.
  test_support::capture_log();
  ASSERT_TRUE(build_eyes_swarm(state, device_, source(path), 1));
  EXPECT_EQ(test_support::captured_log(), "eyes swarm: crop 2 triangles, 6 vertices\n");
  ASSERT_TRUE(state.crop);
  EXPECT_EQ(state.crop->vertices.label(), "eyes swarm crop vb");
  // Vertices and effects take 32 bytes for each vertex, and indices four bytes each.
  EXPECT_EQ(state.crop->vertices.size(), 6u * 32);
  EXPECT_EQ(state.crop->indices.label(), "eyes swarm crop ib");
  EXPECT_EQ(state.crop->indices.size(), 6u * 4);
  EXPECT_EQ(state.crop->effects.label(), "eyes swarm crop fx");
  EXPECT_EQ(state.crop->effects.size(), 6u * 32);
  ASSERT_EQ(state.crop->ranges.size(), 1u);
  EXPECT_EQ(state.crop->ranges[0].index_count, 6u);

  test_support::capture_log();
  ASSERT_TRUE(build_eyes_swarm(state, device_, source(path), 1));
  EXPECT_EQ(test_support::captured_log(), "") << "the same file and settings build once";

  // Only the file's time changes, not its content. Setting it five seconds ahead keeps the test
  // independent of how finely the file system records times.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  test_support::capture_log();
  ASSERT_TRUE(build_eyes_swarm(state, device_, source(path), 1));
  EXPECT_EQ(test_support::captured_log(), "eyes swarm: crop 2 triangles, 6 vertices\n");

  CropSource other = source(path);
  other.swarm.crop[2] = 0.31f;
  test_support::capture_log();
  ASSERT_TRUE(build_eyes_swarm(state, device_, other, 1));
  EXPECT_NE(test_support::captured_log(), "") << "the third crop number is part of the key";
}

TEST_F(EyesSwarmCrop, AFailedBuildKeepsTheOldCropAndADisabledSwarmDropsIt) {
  const fs::path path = write(face({{{around(0, 0, 0)}}}));
  SwarmState state;
  test_support::capture_log();
  ASSERT_TRUE(build_eyes_swarm(state, device_, source(path), 1));
  test_support::captured_log();
  const std::uint64_t old_size = state.crop->vertices.size();

  // The file gained a part since the face was loaded.
  write(face({{{around(0, 0, 0)}}, {{around(0, 0, 0), around(0.1f, 0, 0)}}}));
  // The new time makes the build read the file again; under the old key it could return early and
  // the mismatch would go unseen.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  const auto failed = build_eyes_swarm(state, device_, source(path), 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), path.string() + ": swarm crop does not match the loaded mesh");
  ASSERT_TRUE(state.crop);
  EXPECT_EQ(state.crop->vertices.size(), old_size);

  CropSource off = source(path);
  off.swarm.enabled = false;
  EXPECT_TRUE(build_eyes_swarm(state, device_, off, 1));
  EXPECT_FALSE(state.crop);
  // An empty crop is put back so that the call without a source has something to drop. Both ways
  // of having no swarm count as success.
  state.crop = Crop{};
  EXPECT_TRUE(build_eyes_swarm(state, device_, std::nullopt, 1));
  EXPECT_FALSE(state.crop);
}

}  // namespace
