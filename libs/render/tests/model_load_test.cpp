// Loading a model key: its grammar, the motion clips it attaches, the
// reduction decision and one real reduction with its "lod:" line; and the
// simplification of a mesh's parts on meshoptimizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "render/detail/models/model_load.hpp"
#include "render/detail/models/simplify.hpp"
#include "test_support/log_lines.hpp"

namespace {

namespace models = render::models;

// A flat grid of `cells` x `cells` quads (two triangles each) in one part.
models::MeshData grid(std::uint32_t cells) {
  // The result has (cells + 1) squared vertices, since quads share corners, and 2 x cells x cells
  // triangles.
  models::MeshData mesh;
  for (std::uint32_t y = 0; y <= cells; ++y) {
    for (std::uint32_t x = 0; x <= cells; ++x) {
      models::Vertex v;
      v.position = {float(x) / float(cells), float(y) / float(cells), 0.0f};
      v.normal = {0, 0, 1};
      mesh.vertices.push_back(v);
    }
  }
  for (std::uint32_t y = 0; y < cells; ++y) {
    for (std::uint32_t x = 0; x < cells; ++x) {
      // a and b lie on one row, c and d on the next. Both triangles turn the same way,
      // counter-clockwise seen from +z, in keeping with the normals.
      const std::uint32_t a = y * (cells + 1) + x, b = a + 1, c = a + cells + 1, d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
    }
  }
  mesh.parts.push_back({{}, 0, static_cast<std::uint32_t>(mesh.indices.size()), 0});
  return mesh;
}

// Services that record what a load asks of them.
struct Recorder {
  std::vector<std::string> meshes_read;
  std::vector<std::string> clips;  // "{name}={clip}<{source}"
  int deformed = 0;
  bool skinned = true;
  // Compared with the clip path as text. Left empty, it lets named clips through and fails just a
  // clip whose path is empty.
  std::string fail_clip;

  // The callbacks capture `this`, so the recorder has to outlive the services it hands out; what
  // they note down adds up across several loads.
  models::ModelServices services() {
    return {[this](const std::filesystem::path& path) -> std::expected<models::MeshData, std::string> {
              meshes_read.push_back(path.string());
              // A suffix the loader did not strip would end up in the path, so a "#" here turns
              // such a leftover into a visible error.
              if (path.string().find('#') != std::string::npos) return std::unexpected(path.string() + ": not found");
              models::MeshData mesh = grid(2);
              if (skinned) mesh.skin = std::make_shared<render::anim::SkinData>();
              return mesh;
            },
            [this](render::anim::SkinData&, const std::filesystem::path& clip, const std::filesystem::path& source,
                   const std::string& name) -> std::expected<void, std::string> {
              if (clip.string() == fail_clip) return std::unexpected(clip.string() + ": no clip");
              clips.push_back(name + "=" + clip.string() + "<" + source.string());
              return {};
            },
            [this](models::MeshData&) { ++deformed; }};
  }
};

TEST(LoadModel, SuffixOrderMatters) {
  Recorder recorder;
  ASSERT_TRUE(models::load_model("/w/h.glb#face#pieces", recorder.services()));
  EXPECT_EQ(recorder.meshes_read.back(), "/w/h.glb");
  EXPECT_EQ(recorder.deformed, 1);
  // Suffixes are taken from the end: "#pieces" is not last, so "#face" alone is removed and
  // "#pieces" stays in the path that is read.
  auto wrong = models::load_model("/w/h.glb#pieces#face", recorder.services());
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "/w/h.glb#pieces: not found");
}

TEST(LoadModel, MotionKeys) {
  Recorder recorder;
  // The motion part needs at least a clip and a skeleton divided by "|"; here there is one path,
  // so the key is refused even though "#from=" is well formed.
  auto bad = models::load_model("/w/d.glb#motion=/w/a#from=/w/f|1-2", recorder.services());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "/w/d.glb: bad motion key");
  EXPECT_EQ(models::load_model("/w/d.glb#motion=/w/a", recorder.services()).error(), "/w/d.glb: bad motion key");

  // Stamps make keys differ but do not reach the clip reader. The skeleton /w/s serves the main,
  // from and move clips alike, and moves are read as pairs of path and stamp, named from 0
  // upwards.
  ASSERT_TRUE(models::load_model("/w/d.glb#motion=/w/a|/w/s|1-2|3-4#from=/w/f|5-6#moves=/w/m0|x|/w/m1|y",
                                 recorder.services()));
  EXPECT_EQ(recorder.clips, (std::vector<std::string>{"motion=/w/a</w/s", "motion-from=/w/f</w/s",
                                                      "motion-move0=/w/m0</w/s", "motion-move1=/w/m1</w/s"}));

  // Nothing after "#moves=" still counts as one move with an empty path, so its clip fails. The
  // clip's error is passed on without the model's path in front. The key also shows that the
  // motion part may leave out its stamps.
  recorder.fail_clip = "";
  auto empty_move = models::load_model("/w/d.glb#motion=/w/a|/w/s#moves=", recorder.services());
  ASSERT_FALSE(empty_move);
  EXPECT_EQ(empty_move.error(), ": no clip");

  recorder.skinned = false;
  EXPECT_EQ(models::load_model("/w/d.glb#motion=/w/a|/w/s", recorder.services()).error(),
            "/w/d.glb: motion needs a skinned model");
}

TEST(LoadModel, ReductionDecision) {
  struct Case {
    std::uint64_t triangles;
    std::uint64_t target;
    bool skinned;
    const char* reduce_switch;
    bool reduces;
  };
  // Against the plain target 500,000 triangles stay whole and 700,000 are reduced; against the
  // face target the change lies between 1.1 and 1.3 million. A skinned mesh stays whole even at 5
  // million. The switch turns reduction off for exactly "0", so "00" does not.
  const std::vector<Case> cases{
      {500'000, models::kPlainTriangleTarget, false, nullptr, false},
      {700'000, models::kPlainTriangleTarget, false, nullptr, true},
      {1'100'000, models::kFaceTriangleTarget, false, nullptr, false},
      {1'300'000, models::kFaceTriangleTarget, false, nullptr, true},
      {5'000'000, models::kPlainTriangleTarget, true, nullptr, false},
      {700'000, models::kPlainTriangleTarget, false, "00", true},
      {700'000, models::kPlainTriangleTarget, false, "0", false},
  };
  for (const Case& c : cases) {
    // Streaming a null char pointer is undefined, hence the word "unset" in its place.
    EXPECT_EQ(models::reduces(c.triangles, c.target, c.skinned, c.reduce_switch), c.reduces)
        << c.triangles << " " << (c.reduce_switch ? c.reduce_switch : "unset");
  }
}

TEST(LoadModel, LargeMeshIsReducedWithOneLodLine) {
  // 548 x 548 cells: 600,608 triangles, just over the 600,000 floor.
  models::ModelServices services = models::default_model_services({});
  services.load_meshes = [](const std::filesystem::path&) -> std::expected<models::MeshData, std::string> {
    return grid(548);
  };
  ::unsetenv("DAVEVA_ROZ");
  test_support::capture_log();
  auto mesh = models::load_model("/w/big.glb", services);
  // Taken before the asserts, so a failed load still has its log collected.
  const std::string log = test_support::captured_log();
  ASSERT_TRUE(mesh) << mesh.error();
  EXPECT_LE(mesh->indices.size() / 3, 400'000u);
  EXPECT_TRUE(log.starts_with("lod: /w/big.glb 600608 -> ")) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

TEST(ModelKeyPath, CutAtTheFirstMarker) {
  EXPECT_EQ(models::model_key_path("/w/a.glb#face#pieces"), "/w/a.glb");
  EXPECT_EQ(models::model_key_path("/w/a.glb#gear0,0,0,1"), "/w/a.glb");
  // Values after the marker hold slashes and bars themselves, so the cut is made at the first "#"
  // and not by looking at path separators.
  EXPECT_EQ(models::model_key_path("/w/a.glb#motion=/w/c|/w/s"), "/w/a.glb");
  EXPECT_EQ(models::model_key_path("/w/a.glb"), "/w/a.glb");
}

TEST(SimplifyMesh, PartsShareTheRatio) {
  models::MeshData mesh = grid(100);  // 20,000 triangles: parts of 10,000 and 2,000 below
  mesh.indices.resize(12'000 * 3);
  mesh.parts = {{{}, 0, 30'000, 0}, {{}, 30'000, 6'000, 0}};
  std::vector<std::size_t> asked;
  std::vector<float> errors{0.25f, 0.5f};
  // The wanted share is 4,000 / 12,000, a third. The parts get 10,000 / 3 = 3,333 and 2,000 / 3 =
  // 666 triangles, rounded down before the multiplication by 3, so the index targets are whole
  // triangles.
  const float error = models::simplify_mesh(
      mesh, 4'000, 0.01f,
      [&](std::span<const std::uint32_t> indices, std::span<const std::array<float, 3>>, std::size_t target, float) {
        asked.push_back(target);
        // The call number picks the error, so there must be no more calls than entries: one for
        // each of the two parts.
        const float e = errors[asked.size() - 1];
        return models::SimplifiedPart{std::vector<std::uint32_t>(indices.begin(), indices.begin() + 3), e};
      });
  EXPECT_EQ(asked, (std::vector<std::size_t>{3'333 * 3, 666 * 3}));
  // The larger part error is reported, not the sum of 0.75 or the mean.
  EXPECT_EQ(error, 0.5f);
}

TEST(SimplifyMesh, BaseVertexAppliedAndUnusedVerticesDropped) {
  models::MeshData mesh = grid(40);
  const std::size_t shift = 10;
  // The same grid again behind `shift` unrelated vertices, addressed through a base vertex.
  mesh.vertices.insert(mesh.vertices.begin(), shift, models::Vertex{{9, 9, 9}, {}, {}});
  // The indices are left as they were; the base vertex of 10 is what leads them past the inserted
  // vertices. Simplifying has to add it in and then reset it to 0, or the shift would count twice.
  mesh.parts[0].base_vertex = static_cast<std::int32_t>(shift);
  models::simplify_mesh(mesh, 400, 1.0f);
  ASSERT_EQ(mesh.parts.size(), 1u);
  EXPECT_EQ(mesh.parts[0].base_vertex, 0);
  EXPECT_EQ(mesh.parts[0].first_index, 0u);
  // The grid starts with 40 x 40 x 2 = 3,200 triangles, so this bound says the mesh did not grow,
  // and the next check that something is left.
  EXPECT_LE(mesh.indices.size() / 3, 3'200u);
  EXPECT_GT(mesh.indices.size(), 0u);
  std::set<std::uint32_t> used(mesh.indices.begin(), mesh.indices.end());
  // As many distinct indices as vertices means no vertex is left that no triangle uses.
  EXPECT_EQ(used.size(), mesh.vertices.size());
  // Grid positions reach 1 at most and the inserted vertices sit at 9, so 2 separates them.
  for (const auto& v : mesh.vertices) EXPECT_LT(v.position[0], 2.0f) << "an unrelated vertex was kept";
}

TEST(SimplifyMesh, CacheOrderKeepsEachPartsTriangles) {
  models::MeshData mesh = grid(20);
  // 800 triangles make 2,400 indices, and half of that, 1,200, is divisible by 3, so the split
  // does not cut through a triangle.
  const std::uint32_t half = static_cast<std::uint32_t>(mesh.indices.size() / 2);
  mesh.parts = {{{}, 0, half, 0}, {{}, half, half, 0}};
  auto triangles = [&](const models::Part& part) {
    std::multiset<std::array<std::uint32_t, 3>> out;
    for (std::uint32_t i = part.first_index; i < part.first_index + part.index_count; i += 3) {
      std::array<std::uint32_t, 3> t{mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
      // Each triangle is turned to start at its smallest index: (7, 3, 5) becomes (3, 5, 7), so a
      // different starting corner still matches. A flipped one, (7, 5, 3), becomes (3, 7, 5) and
      // fails. The multiset ignores triangle order but keeps duplicates.
      std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
      out.insert(t);
    }
    return out;
  };
  const auto before0 = triangles(mesh.parts[0]);
  const auto before1 = triangles(mesh.parts[1]);
  // The comparison is by index value, so this may reorder triangles within a part but must not
  // renumber vertices or move triangles between parts.
  models::optimize_parts_vertex_cache(mesh);
  EXPECT_EQ(triangles(mesh.parts[0]), before0);
  EXPECT_EQ(triangles(mesh.parts[1]), before1);
}

}  // namespace
