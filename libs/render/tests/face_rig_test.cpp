// Singing particle faces: the rig file beside a model, the face weights it
// gives surface points, and the caches of surfaces and samplings.
#include <gtest/gtest.h>

#include <cmath>

#include "point_models.hpp"
#include "render/detail/cine/elements/mesh_samples.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace world = render::cine::elements;

// A complete rig in the model's coordinates. Several tests edit this text by searching for exact
// pieces of it, so its spacing and number format matter.
constexpr const char* kRig = R"({"jaw_pivot": [0, -0.2, -0.1], "mouth": [0, -0.3, 0.4], "mouth_width": 0.4,
  "upper_lip": [0, -0.28, 0.42], "lower_lip": [0, -0.33, 0.41], "brows": [[-0.3, 0.35, 0.35], [0.3, 0.35, 0.35]],
  "eyes": [[-0.25, 0.2, 0.3], [0.25, 0.2, 0.3]], "eye_radius": 0.1})";

// The rig text with `key` renamed out of the way.
std::string without(std::string_view key) {
  std::string text = kRig;
  // Renaming keeps the JSON valid, so a failed read means a missing key and not a syntax error.
  // Only the first match is changed, and a key that is not in the text makes replace throw.
  text.replace(text.find(key), key.size(), std::string(key) + "_gone");
  return text;
}

TEST(FaceRigFile, ReadsEveryKeyMirrorsSinglePointsAndDefaultsTheEyeRadius) {
  const auto rig = world::read_face_rig(kRig);
  ASSERT_TRUE(rig);
  EXPECT_EQ(rig->mouth_width, 0.4f);
  EXPECT_EQ(rig->eye_radius, 0.1f);
  EXPECT_EQ(rig->eyes[1], (std::array{0.25f, 0.2f, 0.3f}));
  // The eye radius is the one key tested here that may be absent; it then becomes 0.12.
  EXPECT_EQ(world::read_face_rig(without("eye_radius"))->eye_radius, 0.12f);
  std::string single = kRig;
  const std::string_view pair = "[[-0.3, 0.35, 0.35], [0.3, 0.35, 0.35]]";
  // A single point stands for both sides: the given one comes first and its mirror image has x
  // negated. The fourth number, 7, is there to show that extra values are ignored.
  single.replace(single.find(pair), pair.size(), "[0.3, 0.35, 0.35, 7]");
  const auto mirrored = world::read_face_rig(single);
  ASSERT_TRUE(mirrored) << single;
  EXPECT_EQ(mirrored->brows, (std::array<std::array<float, 3>, 2>{{{0.3f, 0.35f, 0.35f}, {-0.3f, 0.35f, 0.35f}}}));
  for (const char* key : {"lower_lip", "jaw_pivot", "mouth_width", "brows", "eyes"}) {
    EXPECT_FALSE(world::read_face_rig(without(key))) << key << ": an incomplete rig is no rig";
  }
  // Valid JSON that is not an object and text that is not JSON at all both give no rig, not an
  // exception.
  EXPECT_FALSE(world::read_face_rig("[1, 2]"));
  EXPECT_FALSE(world::read_face_rig("{"));
}

TEST(FaceWeights, EachFeatureMovesItsOwnPoints) {
  const world::FaceRigValues rig = *world::read_face_rig(kRig);
  // The point lies below the mouth line at y -0.3, so it swings with the jaw, and it is far from
  // either eye.
  const world::FaceWeights chin = world::face_weights(rig, {0, -0.45f, 0.35f});
  EXPECT_GT(chin.jaw, 0.9f);
  EXPECT_EQ(chin.lid, 0.0f);
  const world::FaceWeights lip = world::face_weights(rig, {0, -0.28f, 0.42f});
  EXPECT_GT(lip.lip, 0.5f);
  // The sign of the lip weight tells the lips apart: positive on the upper lip, negative on the
  // lower, so one number can move them in opposite directions.
  EXPECT_LT(world::face_weights(rig, {0, -0.33f, 0.41f}).lip, -0.3f) << "below the mouth line: negative";
  EXPECT_GT(world::face_weights(rig, {0.3f, 0.35f, 0.35f}).brow, 0.9f);
  // The lid weight falls off linearly with distance from the eye's centre. This point is 0.01
  // above it, giving 1 - 0.01 / 0.13, about 0.923.
  EXPECT_NEAR(world::face_weights(rig, {0.25f, 0.21f, 0.3f}).lid, 1.0f - 0.01f / 0.13f, 1e-5f);
  EXPECT_EQ(world::face_weights(rig, {0.25f, 0.1999f, 0.3f}).lid, 0.0f) << "below the eye centre, however close";
  const world::FaceWeights back = world::face_weights(rig, {0, 0, -1});
  EXPECT_EQ(back.jaw + back.lip + back.brow + back.lid, 0.0f);
}

// A face-sized square in front of the rig: points across mouth, eyes and brows.
void write_face(const fs::path& path, float depth = 0.35f) {
  // Four corners and two triangles make a 1 x 1 square. Its default depth of 0.35 lies among the
  // rig's lip, brow and eye points, so samples fall within reach of them.
  point_models::write_glb(path, {-0.5f, -0.5f, depth, 0.5f, -0.5f, depth, 0.5f, 0.5f, depth, -0.5f, 0.5f, depth},
                          {0, 1, 2, 0, 2, 3});
}

class FaceSurfaces : public testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path at(std::string_view name) const { return dir.path() / name; }
  // New for every test, so the counts of surface loads start from zero.
  world::SurfaceCaches caches;
};

TEST_F(FaceSurfaces, WithoutARigEveryWeightIsZero) {
  write_face(at("plain.glb"));
  const auto sampled = caches.sample(at("plain.glb"), 200, 5);
  ASSERT_TRUE(sampled) << sampled.error();
  EXPECT_FALSE((*sampled)->rig);
  // Each sampled point takes three vectors, hence 600 for 200 points. The face weights sit in
  // spare components: jaw and lip in the fourth of the first two, brow and lid at the start of the
  // third.
  ASSERT_EQ((*sampled)->points.size(), 600u);
  for (std::size_t i = 0; i < 200; ++i) {
    const auto& p = (*sampled)->points;
    EXPECT_EQ(p[3 * i][3], 0.0f);
    EXPECT_EQ(p[3 * i + 1][3], 0.0f);
    EXPECT_EQ(p[3 * i + 2][0] + p[3 * i + 2][1], 0.0f);
    // The third component of the last vector is not a face weight; it lies from 0 up to but not
    // including 1, rig or no rig.
    EXPECT_GE(p[3 * i + 2][2], 0.0f);
    EXPECT_LT(p[3 * i + 2][2], 1.0f);
  }
}

TEST_F(FaceSurfaces, ARigBesideTheModelGivesFaceWeights) {
  write_face(at("face.glb"));
  // The rig is found by name: the model's full file name, extension included, followed by
  // .face.json.
  point_models::write_text(at("face.glb.face.json"), kRig);
  const auto sampled = caches.sample(at("face.glb"), 2000, 5);
  ASSERT_TRUE(sampled) << sampled.error();
  ASSERT_TRUE((*sampled)->rig);
  const world::FaceRigValues rig = *(*sampled)->rig;
  float jaw = 0, lid = 0;
  for (std::size_t i = 0; i < 2000; ++i) {
    const auto& p = (*sampled)->points;
    // The weights are worked out again from the stored position and compared exactly, which holds
    // only while sampling stores the very position it weighed.
    const world::FaceWeights w = world::face_weights(rig, {p[3 * i][0], p[3 * i][1], p[3 * i][2]});
    EXPECT_EQ(p[3 * i][3], w.jaw);
    EXPECT_EQ(p[3 * i + 1][3], w.lip);
    EXPECT_EQ(p[3 * i + 2][0], w.brow);
    EXPECT_EQ(p[3 * i + 2][1], w.lid);
    jaw = std::max(jaw, w.jaw);
    lid = std::max(lid, w.lid);
  }
  // Equal weights could all be zero, so these bounds make sure that some samples really fell on
  // the jaw and the lids.
  EXPECT_GT(jaw, 0.5f);
  EXPECT_GT(lid, 0.1f);
}

TEST_F(FaceSurfaces, RequestsShareResultsAndSurfacesUntilTheFileChanges) {
  write_face(at("face.glb"));
  const auto first = caches.sample(at("face.glb"), 100, 1);
  ASSERT_TRUE(first);
  // This compares the shared pointers, not the points: the same file, count and seed must return
  // the same object.
  EXPECT_EQ(*caches.sample(at("face.glb"), 100, 1), *first) << "the same shared sampling";
  const auto other = caches.sample(at("face.glb"), 100, 2);
  ASSERT_TRUE(other);
  EXPECT_NE((*other)->points, (*first)->points);
  EXPECT_EQ(caches.surface_loads(), 1u) << "another seed samples the cached surface";
  // One triangle more: a new size is a new stamp, however coarse the clock.
  point_models::write_glb(at("face.glb"), {0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f, 1, 1, 0.5f}, {0, 1, 2, 1, 3, 2, 0, 1, 3});
  // Count and seed are as in the first request, so only the changed file can cause the second
  // load. The new triangles all lie at depth 0.5, which the last check reads back.
  const auto changed = caches.sample(at("face.glb"), 100, 1);
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(caches.surface_loads(), 2u);
  EXPECT_EQ((*changed)->points[0][2], 0.5f);
}

TEST_F(FaceSurfaces, PointsOrLinesOnlyHaveNoTriangles) {
  for (const int mode : {0, 1}) {
    // In glTF, mode 0 is points and mode 1 is lines, so neither file has a surface to sample.
    point_models::write_glb(at("dots.glb"), {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 3}, mode);
    // Both modes write to the same path, so each gets caches of its own and cannot be answered
    // from the other's result.
    world::SurfaceCaches fresh;
    const auto sampled = fresh.sample(at("dots.glb"), 10, 1);
    ASSERT_FALSE(sampled) << mode;
    // The model reader refuses such a file itself, and its text is passed on.
    EXPECT_EQ(sampled.error(), at("dots.glb").string() + ": no triangle meshes");
  }
}

// The budgets of 200 and 1000 bytes hold one surface of 152 and two samplings of 480 (10 points of
// three 16-byte vectors). A second surface makes 304 and a third sampling 1440, so each pushes out
// the oldest.
TEST_F(FaceSurfaces, SmallBudgetsEvictTheLeastRecentButKeepTheNewest) {
  // Two triangles are 152 bytes of surface; 10 points are 480 bytes of sampling.
  world::SurfaceCaches small(200, 1000);
  write_face(at("a.glb"));
  write_face(at("b.glb"));
  ASSERT_TRUE(small.sample(at("a.glb"), 10, 1));
  ASSERT_TRUE(small.sample(at("b.glb"), 10, 1));
  EXPECT_EQ(small.surfaces_kept(), 1u);
  EXPECT_EQ(small.samplings_kept(), 2u);
  // A new seed needs a's surface again, but loading b had evicted it, so this is the third load.
  ASSERT_TRUE(small.sample(at("a.glb"), 10, 2));
  EXPECT_EQ(small.samplings_kept(), 2u) << "the least recent went";
  EXPECT_EQ(small.surface_loads(), 3u) << "a's surface had gone";
  // One byte is too small for anything, yet the entry just made must survive.
  world::SurfaceCaches tiny(1, 1);
  ASSERT_TRUE(tiny.sample(at("a.glb"), 10, 1));
  EXPECT_EQ(tiny.surfaces_kept(), 1u) << "the newest stays, whatever its size";
  EXPECT_EQ(tiny.samplings_kept(), 1u);
}

TEST_F(FaceSurfaces, EachOwnerSharesItsSamplingsAndNoOthers) {
  write_face(at("shared.glb"));
  const auto a = caches.sample(at("shared.glb"), 50, 0x1234'0000'0000ull);
  ASSERT_TRUE(a);
  EXPECT_EQ(*caches.sample(at("shared.glb"), 50, 0x1234'0000'0000ull), *a);
  world::SurfaceCaches other;
  const auto b = other.sample(at("shared.glb"), 50, 0x1234'0000'0000ull);
  ASSERT_TRUE(b);
  // The first check compares pointers and the next the points: nothing is shared between owners,
  // but the same file, count and seed give identical points.
  EXPECT_NE(*b, *a) << "another owner samples for itself";
  EXPECT_EQ((*b)->points, (*a)->points);
  EXPECT_EQ(other.surface_loads(), 1u);
  EXPECT_EQ(caches.surface_loads(), 1u);
}

}  // namespace
