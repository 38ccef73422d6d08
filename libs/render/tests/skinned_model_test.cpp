// Skinned glTF models: weights and joints per vertex, the skin and its
// inverse binds, the unit-sphere normalisation, the skeleton's order and the
// clips, and joint matrices that follow a clip.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/detail/models/model_meshes.hpp"
#include "render/detail/models/skinned_model.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace models = render::models;
namespace anim = render::anim;
using test_support::gltf::Document;
using render::models::MeshData;

// Joint 0 is node 0 at the origin, joint 1 its child one unit up; node 2
// holds the skinned mesh 100 units along x (a translation never applied).
const std::string kNodes =
    R"("scenes": [{"nodes": [0, 2]}], "nodes": [{"name": "hip", "children": [1]},)"
    R"( {"name": "knee", "translation": [0, 1, 0]}, {"mesh": 0, "skin": 0, "translation": [100, 0, 0]}])";

// Inverse binds of the two joints at rest: the identity and one unit down.
std::vector<float> rest_inverse_binds(std::size_t count = 2) {
  // The matrices are written column by column, so the translation sits in the last four numbers
  // and -1 there moves joint 1 down by one. Any joint but 1 gets the identity.
  std::vector<float> out;
  for (std::size_t j = 0; j < count; ++j)
    out.insert(out.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, j == 1 ? -1.0f : 0.0f, 0, 1});
  return out;
}

// The defaults make a valid two-joint file, so a test names just the members it changes.
struct Rig {
  // A right triangle with legs of 4 in the xy plane, whose box has its centre at (2, 2, 0).
  std::vector<float> positions{0, 0, 0, 4, 0, 0, 0, 4, 0};
  std::optional<std::vector<std::uint16_t>> joints;  // four per vertex
  std::optional<std::vector<float>> weights;         // four per vertex
  std::optional<std::size_t> inverse_binds = 2;      // how many, none: no accessor
  std::string nodes = kNodes;
  // The inner braces are a placeholder that document() fills with the inverse bind accessor, or
  // with nothing.
  std::string skins = R"("skins": [{"joints": [0, 1]{}}])";
  std::string more;             // further members: animations
  std::string primitive_extra;  // further members of the primitive
};

// Adding an array to the document returns its accessor index, which goes into the JSON text. The
// same document must therefore write the file afterwards, and a test may add its animation arrays
// to it before this call.
std::string document(const Rig& rig, Document& doc) {
  const int position = doc.floats(rig.positions, "VEC3");
  std::string attributes = fmt::format(R"("POSITION": {})", position);
  if (rig.joints) attributes += fmt::format(R"(, "JOINTS_0": {})", doc.u16s(*rig.joints, "VEC4"));
  if (rig.weights) attributes += fmt::format(R"(, "WEIGHTS_0": {})", doc.floats(*rig.weights, "VEC4"));
  const std::string binds =
      rig.inverse_binds ? fmt::format(R"(, "inverseBindMatrices": {})", doc.floats(rest_inverse_binds(*rig.inverse_binds), "MAT4"))
                        : "";
  std::string skins = rig.skins;
  // The placeholder is replaced by hand because a formatter would take the JSON's own braces for
  // fields. A skins text without a placeholder stays as it is.
  if (const auto at = skins.find("{}"); at != std::string::npos) skins.replace(at, 2, binds);
  return fmt::format(R"({}, "meshes": [{{"primitives": [{{"attributes": {{{}}}{}}}]}}], {}{})", rig.nodes, attributes,
                     rig.primitive_extra, skins, rig.more);
}

class SkinnedModels : public testing::Test {
 protected:
  // Each call overwrites the path member, which tests read afterwards to build the expected error
  // text.
  std::expected<MeshData, std::string> load(const Rig& rig, const std::string& name = "rig.gltf") {
    Document doc;
    const std::string members = document(rig, doc);
    path = dir.path() / name;
    test_support::gltf::write(path, doc.gltf(members));
    return models::load_model_meshes(path, {});
  }
  // A fatal assertion cannot be used in a function that returns a value, so a failed load is
  // recorded and an empty mesh returned. Callers assert on the skin or the sizes before they index
  // into them.
  MeshData must_load(const Rig& rig) {
    auto mesh = load(rig);
    EXPECT_TRUE(mesh) << mesh.error();
    return mesh ? std::move(*mesh) : MeshData{};
  }
  test_support::TempDir dir;
  fs::path path;
};

TEST_F(SkinnedModels, WeightsAreNormalisedAndJointsChecked) {
  // Weights are divided by their sum, so 2 and 2 become 0.5 and 0.5. Where they are absent or sum
  // to 0 the vertex hangs fully on its first joint. Index 2 is out of range for two joints, but is
  // accepted and kept while its weight is 0.
  const struct {
    std::string name;
    std::optional<std::vector<std::uint16_t>> joints;
    std::optional<std::vector<float>> weights;
    std::array<float, 4> first_weights;
    std::array<std::uint32_t, 4> first_joints;
  } cases[] = {
      {"no joints or weights", std::nullopt, std::nullopt, {1, 0, 0, 0}, {0, 0, 0, 0}},
      {"weights summing to 4", std::vector<std::uint16_t>(12, 1), std::vector<float>{2, 2, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
       {0.5f, 0.5f, 0, 0}, {1, 1, 1, 1}},
      {"no weight at all", std::vector<std::uint16_t>(12, 0), std::vector<float>(12, 0), {1, 0, 0, 0}, {0, 0, 0, 0}},
      {"the joint count with weight 0",
       std::vector<std::uint16_t>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0}, {0, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.joints = c.joints;
    rig.weights = c.weights;
    const MeshData mesh = must_load(rig);
    ASSERT_TRUE(mesh.skin) << c.name;
    ASSERT_EQ(mesh.skin->verts.size(), 3u) << c.name;
    EXPECT_EQ(mesh.skin->verts[0].weights, c.first_weights) << c.name;
    EXPECT_EQ(mesh.skin->verts[0].joints, c.first_joints) << c.name;
    EXPECT_FALSE(mesh.pieces) << c.name;
  }

  // The same joints as in the last case, but index 2 now carries half the weight, which turns it
  // into an error.
  Rig positive;
  positive.joints = std::vector<std::uint16_t>{0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  positive.weights = std::vector<float>{0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const auto refused = load(positive);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), path.string() + ": joint index out of range");
}

TEST_F(SkinnedModels, TheSkinItsNodesAndItsInverseBindsAreChecked) {
  // Nodes 2 and 3 both show mesh 0. SKIN stands for the second node's skin index: 1 gives two
  // skins in use, 0 gives one shared skin.
  const std::string two_nodes =
      R"("scenes": [{"nodes": [0, 2, 3]}], "nodes": [{"children": [1]}, {"translation": [0, 1, 0]},)"
      R"( {"mesh": 0, "skin": 0}, {"mesh": 0, "skin": SKIN}])";
  const auto with_second_skin = [&](const char* skin) {
    std::string nodes = two_nodes;
    nodes.replace(nodes.find("SKIN"), 4, skin);
    return nodes;
  };
  // Each case breaks one rule and leaves the other members valid, so the expected message can come
  // from that rule alone. In the last, mode 1 is the glTF code for lines, which leaves no triangle
  // to skin.
  const struct {
    std::string name;
    Rig rig;
    std::string error;
  } cases[] = {
      {"two skins", Rig{.nodes = with_second_skin("1"), .skins = R"("skins": [{"joints": [0, 1]{}}, {"joints": [1]}])"},
       "more than one skin"},
      {"three joints, two inverse binds", Rig{.skins = R"("skins": [{"joints": [0, 1, 2]{}}])"},
       "inverse bind matrices do not match the joints"},
      {"no skinned mesh node",
       Rig{.nodes = R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "children": [1]}, {}])",
           .skins = R"("skins": [{"joints": [0, 1]{}}])"},
       "skins but no skinned mesh node"},
      {"only lines", Rig{.primitive_extra = R"(, "mode": 1)"}, "no skinned triangle meshes"},
  };
  for (const auto& c : cases) {
    const auto mesh = load(c.rig);
    ASSERT_FALSE(mesh) << c.name;
    EXPECT_EQ(mesh.error(), path.string() + ": " + c.error) << c.name;
  }

  // Two nodes may share a skin. The mesh is then stored twice, and the second part's indices still
  // count from 0, with its base vertex of 3 leading to its own copy.
  const MeshData shared = must_load(Rig{.nodes = with_second_skin("0")});
  ASSERT_EQ(shared.parts.size(), 2u);
  EXPECT_EQ(shared.parts[1].base_vertex, 3);
  EXPECT_EQ(shared.parts[1].first_index, 3u);
  EXPECT_EQ(shared.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 2}));

  // Without an accessor the loader must supply one identity per joint, as glTF defines it, so that
  // the list still matches the joints in length.
  const MeshData identities = must_load(Rig{.inverse_binds = std::nullopt});
  ASSERT_TRUE(identities.skin);
  ASSERT_EQ(identities.skin->skeleton.inverse_binds.size(), 2u);
  for (const auto& m : identities.skin->skeleton.inverse_binds) EXPECT_EQ(m.c, render::frame::math::kIdentity.c);
}

TEST_F(SkinnedModels, TheVerticesLieInTheUnitSphereWhileCentreAndRadiusDescribeTheRestPose) {
  const MeshData mesh = must_load(Rig{});
  // The rest pose is the identity on both joints, so the vertices are those
  // of the file, never moved by node 2's translation.
  EXPECT_EQ(mesh.placement.center, (std::array<float, 3>{2, 2, 0}));
  // The radius is the distance from the centre to the farthest vertex: (4, 0, 0) lies (2, -2, 0)
  // away from (2, 2, 0), which is the root of 8.
  EXPECT_NEAR(mesh.placement.scale, std::sqrt(8.0f), 1e-5f);
  ASSERT_EQ(mesh.vertices.size(), 3u);
  const float r = std::sqrt(8.0f);
  // Each position less the centre, divided by the radius: (4, 0, 0) becomes (2, -2, 0) / 2.83,
  // about (0.71, -0.71, 0).
  const std::array<std::array<float, 3>, 3> want{{{-2 / r, -2 / r, 0}, {2 / r, -2 / r, 0}, {-2 / r, 2 / r, 0}}};
  for (std::size_t v = 0; v < 3; ++v) {
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(mesh.vertices[v].position[i], want[v][i], 1e-5f) << v;
    // The skin keeps the file's positions because the joint matrices bring the move into the unit
    // sphere themselves; normalised positions here would be scaled twice.
    EXPECT_EQ(mesh.skin->verts[v].position[0], (std::array<float, 3>{0, 4, 0})[v]) << "rest positions stay";
    EXPECT_NEAR(mesh.vertices[v].normal[2], 1.0f, 1e-6f) << "smooth normals of the xy triangle";
  }
}

TEST_F(SkinnedModels, TheOrderVisitsEachNodeOnceFromTheParentlessNodes) {
  // 0 -> 1 -> 2 -> 1 closes a loop below the root; 4 <-> 5 has no root at all.
  Rig rig;
  rig.nodes = R"("scenes": [{"nodes": [0, 3]}], "nodes": [{"children": [1]}, {"children": [2]}, {"children": [1]},)"
              R"( {"mesh": 0, "skin": 0}, {"children": [5]}, {"children": [4]}])";
  const MeshData mesh = must_load(rig);
  ASSERT_TRUE(mesh.skin);
  const anim::Skeleton& skeleton = mesh.skin->skeleton;
  // The walk goes down from node 0 through 1 to 2, finds 1 already visited and stops, then takes
  // node 3. Nodes 4 and 5 are each other's parent, so no start reaches them and they are left out
  // of the order.
  EXPECT_EQ(skeleton.order, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(skeleton.parents[1], 2u) << "the last node listing it";
  // Unreached nodes keep their entries, so node indices from the file remain valid.
  EXPECT_EQ(skeleton.names.size(), 6u);
  std::vector<anim::Mat4> joints;
  // Node 1's parent comes after it in the order, so this checks that the matrices can still be
  // computed with a loop in the parents.
  skeleton.joint_matrices(skeleton.rest, joints);
  EXPECT_EQ(joints.size(), 2u);
}

TEST_F(SkinnedModels, ClipsAreReadByChannelAndNamedAfterTheirIndex) {
  Document doc;
  Rig rig;
  // These arrays are added before document() adds its own, and their accessor indices go into the
  // animation text below.
  const int times = doc.floats(std::vector<float>{0, 1, 2, 3}, "SCALAR");
  const int moves = doc.floats(std::vector<float>(12, 0.5f), "VEC3");
  // A cubic spline stores an in-tangent, a value and an out-tangent per key, so four keys need 12
  // vectors, or 36 floats.
  const int twelve = doc.floats(std::vector<float>(36, 0.25f), "VEC3");
  const int turns = doc.floats(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, "VEC4");
  const int morphs = doc.floats(std::vector<float>{0, 1, 0, 1}, "SCALAR");
  // The interpolation is a piece of JSON with its own leading comma; an empty one leaves the
  // member out, which glTF reads as linear.
  const auto sampler = [](int input, int output, const char* interpolation) {
    return fmt::format(R"({{"input": {}, "output": {}{}}})", input, output, interpolation);
  };
  rig.more = fmt::format(
      R"(, "animations": [)"
      R"({{"name": "walk", "samplers": [{}, {}], "channels": [{{"sampler": 0, "target": {{"node": 1, "path": "translation"}}}},)"
      R"( {{"sampler": 1, "target": {{"node": 0, "path": "rotation"}}}}]}},)"
      R"({{"name": "morph", "samplers": [{}], "channels": [{{"sampler": 0, "target": {{"node": 2, "path": "weights"}}}}]}},)"
      R"({{"samplers": [{}, {}], "channels": [{{"sampler": 0, "target": {{"node": 1, "path": "scale"}}}},)"
      R"( {{"sampler": 1, "target": {{"node": 1, "path": "translation"}}}}]}}])",
      sampler(times, moves, ""), sampler(times, turns, R"(, "interpolation": "STEP")"),
      sampler(times, morphs, ""),
      sampler(times, twelve, R"(, "interpolation": "CUBICSPLINE")"),
      sampler(times, moves, R"(, "interpolation": "CUBICSPLINE")"));
  const std::string members = document(rig, doc);
  test_support::gltf::write(dir.path() / "clips.gltf", doc.gltf(members));
  const auto mesh = models::load_model_meshes(dir.path() / "clips.gltf", {});
  ASSERT_TRUE(mesh) << mesh.error();
  const auto& clips = mesh->skin->skeleton.clips;
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[0].name, "walk");
  ASSERT_EQ(clips[0].channels.size(), 2u);
  // Three-part values are widened to four with a 0 at the end, so translations, scales and
  // rotations share one type.
  EXPECT_EQ(clips[0].channels[0].values[0], (anim::Vec4{0.5f, 0.5f, 0.5f, 0}));
  EXPECT_EQ(clips[0].channels[1].property, anim::Property::Rotation);
  EXPECT_EQ(clips[0].channels[1].interpolation, anim::Interpolation::Step);
  EXPECT_EQ(clips[0].channels[1].node, 0u);
  // The duration is the time of the last key.
  EXPECT_EQ(clips[0].duration, 3.0f);
  EXPECT_EQ(clips[1].name, "morph");
  // Morph weights do not move a node, so the channel is dropped. The clip itself stays, with no
  // duration, and the clips after it keep their index from the file.
  EXPECT_TRUE(clips[1].channels.empty());
  EXPECT_EQ(clips[1].duration, 0.0f);
  // The cubic spline of four keys keeps its twelve values; one with four is dropped.
  EXPECT_EQ(clips[2].name, "clip2");
  // The scale channel survives with 12 values; the translation channel has 4 where its 4 keys need
  // 12.
  ASSERT_EQ(clips[2].channels.size(), 1u);
  EXPECT_EQ(clips[2].channels[0].property, anim::Property::Scale);
  EXPECT_EQ(clips[2].channels[0].values.size(), 12u);
  EXPECT_EQ(clips[2].channels[0].interpolation, anim::Interpolation::CubicSpline);
}

TEST_F(SkinnedModels, JointMatricesFollowAClip) {
  // Vertex 1 is bound to the knee; the clip lifts the knee by 2 over one second.
  Document doc;
  Rig rig;
  rig.joints = std::vector<std::uint16_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  rig.weights = std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int times = doc.floats(std::vector<float>{0, 1}, "SCALAR");
  // The keys are whole translations, not offsets from rest: the knee goes from its rest height of
  // 1 to 3.
  const int lifts = doc.floats(std::vector<float>{0, 1, 0, 0, 3, 0}, "VEC3");
  rig.more = fmt::format(R"(, "animations": [{{"samplers": [{{"input": {}, "output": {}}}],)"
                         R"( "channels": [{{"sampler": 0, "target": {{"node": 1, "path": "translation"}}}}]}}])",
                         times, lifts);
  const std::string members = document(rig, doc);
  test_support::gltf::write(dir.path() / "lift.gltf", doc.gltf(members));
  const auto mesh = models::load_model_meshes(dir.path() / "lift.gltf", {});
  ASSERT_TRUE(mesh) << mesh.error();
  const anim::Skeleton& skeleton = mesh->skin->skeleton;
  anim::Pose pose;
  std::vector<anim::Mat4> joints;
  const float r = std::sqrt(8.0f);
  for (const float clock : {0.0f, 0.5f, 0.75f}) {
    anim::sample_clip(skeleton, 0, clock, NAN, 0, 1, pose);
    // The matrices must be computed again after each sampling, as they hold the pose of one clock.
    skeleton.joint_matrices(pose, joints);
    ASSERT_EQ(joints.size(), 2u);
    const auto [moved, normal] = models::skin_vertex(mesh->skin->verts[1], joints);
    // Rest (4, 0, 0) lifted by 2 x clock, then moved into the unit sphere.
    EXPECT_NEAR(moved.x, 2 / r, 1e-5f) << clock;
    // At clock 0.5 the knee has risen by 1, so the vertex at height 0 reaches 1; less the centre's
    // 2 and divided by 2.83 that is about -0.35.
    EXPECT_NEAR(moved.y, (2 * clock - 2) / r, 1e-5f) << clock;
    // Vertex 0 hangs on the hip, the knee's parent, so a lift that wrongly passed up the chain
    // would show here.
    const auto [still, _] = models::skin_vertex(mesh->skin->verts[0], joints);
    EXPECT_NEAR(still.y, -2 / r, 1e-5f) << "the hip's vertex stays at " << clock;
  }
}

}  // namespace
