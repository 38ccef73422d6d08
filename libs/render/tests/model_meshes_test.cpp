// Static glTF models read into one baked mesh: containers, root choice,
// transforms, primitives, normals, parts, bounds, anchors, images, pieces
// and materials.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "piece_files.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/models/gltf_open.hpp"
#include "render/detail/models/model_load.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "render/detail/models/part_material.hpp"
#include "small_values.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace models = render::models;
using test_support::gltf::Document;
using render::models::MeshData;

using render_test::kTriangle;

// Drops everything but the positions and keeps vertex order, so a test can compare a whole mesh
// with == against a literal list.
std::vector<std::array<float, 3>> positions_of(const MeshData& mesh) {
  std::vector<std::array<float, 3>> out;
  for (const auto& v : mesh.vertices) out.push_back(v.position);
  return out;
}

// Checks each component to within 1e-5 with EXPECT, not ASSERT, so one bad vector reports all of
// its wrong components, each tagged with the label and its index.
void expect_near3(const std::array<float, 3>& got, const std::array<float, 3>& want, const std::string& label) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << label << " [" << i << "]";
}

// googletest builds a new fixture object for each test, so each test has its own dir and file
// names such as model.gltf can recur between tests. Both write overloads return the full path,
// which lets a call to write sit directly inside the load call.
class ModelMeshes : public testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& text) {
    test_support::gltf::write(dir.path() / name, text);
    return dir.path() / name;
  }
  fs::path write(const std::string& name, const test_support::gltf::Bytes& bytes) {
    test_support::gltf::write(dir.path() / name, bytes);
    return dir.path() / name;
  }
  // The mesh of a JSON document, which must load.
  MeshData load(const Document& doc, const std::string& members) {
    // The members go in without the document's outer braces; doc.gltf adds the buffers and
    // accessors around them. Each call overwrites the same model.gltf, which is fine because the
    // mesh has been read by the time load returns.
    auto mesh = models::load_model_meshes(write("model.gltf", doc.gltf(members)), {});
    // An ASSERT cannot be used in a function that returns a value, so a failed load is recorded
    // here and an empty MeshData goes back to the test, which carries on. The streamed message is
    // evaluated only when the check fails, so error() is not called on a mesh that loaded.
    EXPECT_TRUE(mesh) << mesh.error();
    return mesh ? std::move(*mesh) : MeshData{};
  }
  test_support::TempDir dir;
};

// One node holding mesh 0, whose one primitive reads positions from accessor 0.
const std::string kOneTriangle =
    R"("scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],)"
    R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}])";

// Writes one triangle four ways and expects identical vertices, indices and parts from each, so
// the container must not affect the result.
TEST_F(ModelMeshes, ABinaryChunkASideFileAndADataUriGiveTheSameTriangle) {
  Document doc;
  doc.floats(kTriangle, "VEC3");
  const std::string side = "tri.bin";
  // The side file goes into the same folder as side/tri.gltf because the document names it by the
  // bare uri tri.bin, which is resolved relative to the document.
  test_support::gltf::write(dir.path() / "side" / side, doc.buffer());
  // Building this table also writes the files: each initialiser calls write and stores the path it
  // returns.
  const struct {
    std::string name;
    fs::path file;
  } cases[] = {
      {"binary chunk", write("tri.glb", doc.glb(kOneTriangle))},
      {"side file", write("side/tri.gltf", doc.json(kOneTriangle, &side))},
      {"data URI", write("tri.gltf", doc.gltf(kOneTriangle))},
      // The container is chosen by its first bytes, not its name.
      {"binary chunk named .gltf", write("chunk.gltf", doc.glb(kOneTriangle))},
  };
  for (const auto& c : cases) {
    const auto mesh = models::load_model_meshes(c.file, {});
    ASSERT_TRUE(mesh) << c.name << ": " << mesh.error();
    // Exact comparison works here because the node has no transform and the coordinates are small
    // whole numbers.
    EXPECT_EQ(positions_of(*mesh), (std::vector<std::array<float, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})) << c.name;
    // The primitive names no index accessor, so the loader has to number the vertices itself in
    // order: 0, 1, 2.
    EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2})) << c.name;
    ASSERT_EQ(mesh->parts.size(), 1u) << c.name;
    EXPECT_EQ(mesh->parts[0].index_count, 3u) << c.name;
    // A plain static model must leave the fracture data, the fracture sets and the skin unset.
    EXPECT_TRUE(mesh->fracture.empty() && mesh->fracture_sets.empty() && !mesh->skin) << c.name;
  }
}

// Places the same mesh at different x positions, so the list of x values shows which nodes were
// walked, how often and in what order.
TEST_F(ModelMeshes, TheRootsAreTheDefaultSceneTheFirstSceneOrEveryNode) {
  // Node 0 (at x = 0) holds node 1 (10 further along x); node 2 sits at x = 100.
  const std::string nodes =
      R"("nodes": [{"mesh": 0, "children": [1]}, {"mesh": 0, "translation": [10, 0, 0]},)"
      R"( {"mesh": 0, "translation": [100, 0, 0]}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}])";
  // With no scene, node 1 is walked twice: once as node 0's child at 0 + 10 and once as a root at
  // its own 10. That gives 0, 10, 10, 100, four copies from three nodes.
  const struct {
    std::string name;
    std::string scenes;
    std::vector<float> first_x;  // the x of each copy's first vertex, in walking order
  } cases[] = {
      {"default scene", R"("scene": 1, "scenes": [{"nodes": [0]}, {"nodes": [2]}], )", {100}},
      {"first scene", R"("scenes": [{"nodes": [0]}, {"nodes": [2]}], )", {0, 10}},
      {"no scene: the child twice", "", {0, 10, 10, 100}},
  };
  Document doc;
  doc.floats(kTriangle, "VEC3");
  for (const auto& c : cases) {
    const MeshData mesh = load(doc, c.scenes + nodes);
    std::vector<float> first_x;
    // Each copy adds the triangle's three vertices, hence the step of 3. The triangle's first
    // vertex is the origin, so its x is exactly the node's accumulated translation.
    for (std::size_t v = 0; v < mesh.vertices.size(); v += 3) first_x.push_back(mesh.vertices[v].position[0]);
    EXPECT_EQ(first_x, c.first_x) << c.name;
    EXPECT_EQ(mesh.parts.size(), c.first_x.size()) << c.name;
  }
}

// Two nodes share one mesh: the first has a matrix as well as translation and scale, the second
// only scale and translation. Vertices 0 to 2 come from the first node and 3 to 5 from the second.
TEST_F(ModelMeshes, AMatrixOverridesTranslationRotationAndScaleAndNormalsTurnByTheInverseTranspose) {
  Document doc;
  doc.floats(kTriangle, "VEC3");
  // The normals lean equally along x and y, so an uneven scale in x changes their direction. A
  // normal along a single axis would come out the same under the plain matrix and the inverse
  // transpose once made unit length.
  const float normal = 1.0f / std::sqrt(2.0f);
  doc.floats(std::vector<float>{normal, normal, 0, normal, normal, 0, normal, normal, 0}, "VEC3");
  const MeshData mesh = load(
      doc, R"("scenes": [{"nodes": [0, 1]}], "nodes": [)"
           R"({"mesh": 0, "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1], "translation": [100, 0, 0], "scale": [9, 9, 9]},)"
           R"({"mesh": 0, "scale": [2, 1, 1], "translation": [0, 0, 3]}],)"
           R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1}}]}])");
  ASSERT_EQ(mesh.vertices.size(), 6u);
  // glTF matrices are column-major, so the last four numbers hold the translation (5, 0, 0), and
  // vertex 1 moves from (1, 0, 0) to (6, 0, 0). If the translation of 100 or the scale of 9 were
  // also applied, x would be far larger.
  expect_near3(mesh.vertices[1].position, {6, 0, 0}, "matrix");
  expect_near3(mesh.vertices[1].normal, {normal, normal, 0}, "matrix normal");
  // Scale comes before translation: (1, 0, 0) becomes (2, 0, 0), then (2, 0, 3).
  expect_near3(mesh.vertices[4].position, {2, 0, 3}, "scaled");
  // diag(2, 1, 1)'s inverse transpose halves x: (0.5, 1, 0) made unit length.
  expect_near3(mesh.vertices[4].normal, {0.5f / std::sqrt(1.25f), 1.0f / std::sqrt(1.25f), 0}, "scaled normal");
}

// Six primitives share one mesh. The first four are dropped in turn for an index out of range,
// line mode, no POSITION, and a normal count that differs from the position count. The last two
// must survive as if the others had not been there.
TEST_F(ModelMeshes, PrimitivesThatCannotBeDrawnAreSkippedAndTheRestKeepTheirBaseVertex) {
  Document doc;
  doc.floats(kTriangle, "VEC3");                                            // 0: three positions
  // Index 3 is the smallest value out of range for three positions, so this tests the exact limit.
  doc.indices(std::vector<std::uint32_t>{0, 1, 3});                         // 1: one past the positions
  doc.indices(std::vector<std::uint32_t>{2, 1, 0});                         // 2
  doc.floats(std::vector<float>{0, 0, 1, 0, 0, 1}, "VEC3");                  // 3: two normals for three positions
  doc.floats(std::vector<float>{0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 2, 0}, "VEC3");  // 4: four positions
  const MeshData mesh = load(
      doc, R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}], "meshes": [{"primitives": [)"
           R"({"attributes": {"POSITION": 0}, "indices": 1},)"
           R"({"attributes": {"POSITION": 0}, "mode": 1},)"
           R"({"attributes": {"NORMAL": 3}},)"
           R"({"attributes": {"POSITION": 0, "NORMAL": 3}},)"
           R"({"attributes": {"POSITION": 0}},)"
           R"({"attributes": {"POSITION": 4}, "indices": 2}]}])");
  // Left: the primitive without indices (0, 1, 2) and the indexed one after it.
  ASSERT_EQ(mesh.parts.size(), 2u);
  EXPECT_EQ(mesh.parts[0].base_vertex, 0);
  EXPECT_EQ(mesh.parts[0].first_index, 0u);
  // The first kept primitive put three vertices in the shared list, so the second starts at vertex
  // 3 and index 3.
  EXPECT_EQ(mesh.parts[1].base_vertex, 3);
  EXPECT_EQ(mesh.parts[1].first_index, 3u);
  // Indices stay relative to their own part: the second part keeps 2, 1, 0 rather than 5, 4, 3.
  // Whoever draws it must add base_vertex.
  EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0}));
  // 3 + 4 vertices: the skipped primitives must leave nothing behind in the vertex list.
  EXPECT_EQ(mesh.vertices.size(), 7u);
  expect_near3(mesh.vertices[6].position, {2, 2, 0}, "second primitive's last vertex");
  // pieces holds one entry for each mesh part, so skipped primitives must be absent from both
  // lists and from the triangle count.
  ASSERT_TRUE(mesh.pieces);
  EXPECT_EQ(mesh.pieces->parts.size(), 2u);
  EXPECT_EQ(mesh.pieces->triangles, 2u);
}

// The file has no NORMAL accessor, so the loader computes normals from the triangles around each
// vertex.
TEST_F(ModelMeshes, SmoothNormalsSkipDegenerateTrianglesAndPointIsolatedVerticesUp) {
  Document doc;
  // A triangle in the xy plane (0, 1, 2), an isolated vertex 3 and vertex 4
  // used only by a degenerate triangle; a trailing index is no triangle.
  doc.floats(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 2, 0, 0}, "VEC3");
  // Seven indices make two triangles and leave the 3 over. The second triangle, 0, 1, 4, has
  // corners at x = 0, 1 and 2 on one line, so its area is zero and it has no direction to add to
  // vertices 0 and 1.
  doc.indices(std::vector<std::uint32_t>{0, 1, 2, 0, 1, 4, 3});
  const MeshData mesh = load(doc, R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],)"
                                  R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}])");
  ASSERT_EQ(mesh.vertices.size(), 5u);
  for (std::size_t v : {0u, 1u, 2u}) expect_near3(mesh.vertices[v].normal, {0, 0, 1}, fmt::format("vertex {}", v));
  // With no usable triangle to sum, the normal falls back to +y. A zero vector could not be made
  // unit length.
  expect_near3(mesh.vertices[3].normal, {0, 1, 0}, "isolated");
  expect_near3(mesh.vertices[4].normal, {0, 1, 0}, "degenerate only");
  for (const auto& v : mesh.vertices) EXPECT_EQ(v.uv, (std::array<float, 2>{0, 0})) << "no texture coordinates";
}

// A normalised 16-bit value is divided by 65535, so 0 and 65535 land exactly on 0 and 1. The pair
// (0, 65535) reads as (0, 1), which also shows that v is not flipped.
TEST_F(ModelMeshes, TextureCoordinatesMayBeNormalisedIntegers) {
  Document doc;
  doc.floats(kTriangle, "VEC3");
  doc.u16s(std::vector<std::uint16_t>{0, 65535, 65535, 0, 32768, 32768}, "VEC2", true);
  const MeshData mesh = load(doc, R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],)"
                                  R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}}]}])");
  ASSERT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.vertices[0].uv, (std::array<float, 2>{0, 1}));
  EXPECT_EQ(mesh.vertices[1].uv, (std::array<float, 2>{1, 0}));
  // 32768 / 65535 is about 0.500008, not exactly a half, hence the tolerance.
  EXPECT_NEAR(mesh.vertices[2].uv[0], 0.5f, 1e-4f);
}

// Covers two small inputs: a file holding only lines and points, which must fail, and a mesh of a
// single vertex, which must still load with a usable size.
TEST_F(ModelMeshes, AFileWithoutTrianglesFailsAndOneVertexHasTheSmallestRadius) {
  Document doc;
  doc.floats(kTriangle, "VEC3");
  const std::string lines = R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],)"
                            R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "mode": 1},)"
                            R"( {"attributes": {"POSITION": 0}, "mode": 0}]}])";
  const fs::path file = write("lines.gltf", doc.gltf(lines));
  const auto refused = models::load_model_meshes(file, {});
  ASSERT_FALSE(refused);
  // The message begins with the full path, so the caller can report it without adding which file
  // failed.
  EXPECT_EQ(refused.error(), file.string() + ": no triangle meshes");

  Document one;
  one.floats(std::vector<float>{3, 4, 5}, "VEC3");
  const MeshData mesh = load(one, kOneTriangle);
  ASSERT_EQ(mesh.vertices.size(), 1u);
  EXPECT_EQ(mesh.placement.center, (std::array<float, 3>{3, 4, 5}));
  // The only vertex is also the box centre, so the farthest distance is 0. The scale is held at
  // 1e-6 instead, which keeps it non-zero.
  EXPECT_EQ(mesh.placement.scale, 1e-6f);
}

// The box runs from -1 to 3 in x and from -2 to 2 in y, so its centre is (1, 0). The farthest
// vertex is (3, 2, 0), at a distance of sqrt(4 + 4). The vertex with a NaN must not turn the
// centre or the distance into NaN.
TEST(MeshBounds, TheBoxCentreAndTheFarthestVertexIgnoringNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<render::models::Vertex> vertices{{{-1, 0, 0}}, {{3, 2, 0}}, {{1, 1, nan}}, {{1, -2, 0}}};
  const auto bounds = models::mesh_bounds(vertices);
  EXPECT_EQ(bounds.center[0], 1.0f);
  EXPECT_EQ(bounds.center[1], 0.0f);
  EXPECT_NEAR(bounds.scale, std::sqrt(8.0f), 1e-5f);
}

// The second argument is a base vertex added to each index. The anchor is the mean of the triangle
// centroids weighted by area, together with a facing built from their normals.
TEST(PieceAnchor, WeightedCentroidAgreeingNormalsAndTheDegenerateFallback) {
  using render::models::Vertex;
  // Two triangles facing opposite ways in the xy plane, the second four times the area.
  const std::vector<Vertex> vertices{{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, 0, 0}}, {{0, 2, 0}}, {{2, 0, 0}},
                                     {{7, 7, 7}}};
  const auto anchor = models::piece_anchor(vertices, 0, std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5});
  // Centroids (1/3, 1/3) with weight 1 and (2/3, 2/3) with weight 4.
  EXPECT_NEAR(anchor.center.x, (1.0f / 3 + 4 * 2.0f / 3) / 5, 1e-5f);
  // The weighted normals are +z with length 1 and -z with length 4. Summed as they are, they would
  // face -z; turning the second to match the first gives +z, so the first triangle decides the
  // side.
  EXPECT_NEAR(anchor.facing.z, 1.0f, 1e-6f) << "the second normal turned to agree with the first";

  // All degenerate: the mean of the indexed vertices, an index past the list reading as the origin.
  const auto flat = models::piece_anchor(vertices, 1, std::vector<std::uint32_t>{0, 0, 5, 9});
  // Base 1 turns the indices 0, 0, 5, 9 into vertices 1, 1, 6 and 10. Only seven vertices exist,
  // so vertex 10 counts as the origin but is still part of the mean: (1 + 1 + 7 + 0) / 4 = 2.25.
  EXPECT_NEAR(flat.center.x, (1.0f + 1.0f + 7.0f) / 4, 1e-6f);
  EXPECT_NEAR(flat.center.z, 7.0f / 4, 1e-6f);
  EXPECT_EQ(flat.facing, (render::frame::math::Vec3{0, 1, 0}));
  // Without any indices the facing still has to be a unit vector, the same +y as in the degenerate
  // case.
  EXPECT_EQ(models::piece_anchor(vertices, 0, {}).facing, (render::frame::math::Vec3{0, 1, 0}));
}

TEST(ImageToRgba8, EachDecodedLayoutBecomesEightBitRgba) {
  // Copies an array's raw bytes in the machine's own byte order, so 16-bit and float samples can
  // be stored in the byte vector that tinygltf uses for pixels of every type.
  const auto bytes_of = [](const auto& values) {
    std::vector<unsigned char> out(sizeof values);
    std::memcpy(out.data(), &values, sizeof values);
    return out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Grey is repeated into red, green and blue, a missing blue reads 0 and a missing alpha 255.
  // 16-bit samples keep their high byte, so 0x1234 gives 0x12. Floats are clamped to 0..1, scaled
  // by 255 and cut down, so 0.5 gives 127 and 0.25 gives 63; NaN gives 0.
  const struct {
    std::string name;
    int component, bits, pixel_type;
    std::vector<unsigned char> pixels;
    std::array<std::uint8_t, 4> rgba;
  } cases[] = {
      {"grey", 1, 8, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, {0x40}, {0x40, 0x40, 0x40, 255}},
      {"red and green", 2, 8, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, {1, 2}, {1, 2, 0, 255}},
      {"rgb", 3, 8, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, {1, 2, 3}, {1, 2, 3, 255}},
      {"rgba", 4, 8, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"16-bit grey", 1, 16, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, bytes_of(std::array<std::uint16_t, 1>{0x1234}),
       {0x12, 0x12, 0x12, 255}},
      {"16-bit red and green", 2, 16, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
       bytes_of(std::array<std::uint16_t, 2>{0xAB00, 0xCDFF}), {0xAB, 0xCD, 0, 255}},
      {"16-bit rgba", 4, 16, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
       bytes_of(std::array<std::uint16_t, 4>{0x0100, 0x0200, 0x0300, 0x0400}), {1, 2, 3, 4}},
      {"float rgb", 3, 32, TINYGLTF_COMPONENT_TYPE_FLOAT, bytes_of(std::array<float, 3>{0.5f, 2.0f, -1.0f}),
       {127, 255, 0, 255}},
      {"float rgba", 4, 32, TINYGLTF_COMPONENT_TYPE_FLOAT, bytes_of(std::array<float, 4>{nan, 1.0f, 0.25f, 0.5f}),
       {0, 255, 63, 127}},
  };
  for (const auto& c : cases) {
    tinygltf::Image image;
    image.width = 1;
    image.height = 1;
    image.component = c.component;
    image.bits = c.bits;
    image.pixel_type = c.pixel_type;
    image.image = c.pixels;
    const auto out = models::image_to_rgba8(image);
    EXPECT_EQ(out.width, 1u) << c.name;
    EXPECT_EQ(out.rgba, std::vector<std::uint8_t>(c.rgba.begin(), c.rgba.end())) << c.name;
  }
  // A component count without pixel bytes must give an empty result rather than a read from the
  // empty vector.
  tinygltf::Image empty;
  empty.component = 4;
  EXPECT_TRUE(models::image_to_rgba8(empty).rgba.empty());
}

// Mesh 0 carries the sv_shards extra and mesh 1 does not, though both read the same nine vertices.
// The first becomes one part for each separate triangle; the second stays a single part of three
// triangles.
TEST_F(ModelMeshes, AShardedPrimitiveSplitsIntoSeededPiecesAndAnUnsplitOneHasNoSeed) {
  Document doc;
  // Three separate triangles along x.
  doc.floats(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0, 9, 0, 0, 10, 0, 0, 9, 1, 0},
             "VEC3");
  const MeshData mesh =
      load(doc, R"("scenes": [{"nodes": [0, 1]}], "nodes": [{"mesh": 0}, {"mesh": 1, "translation": [0, 0, 4]}],)"
                R"( "meshes": [{"extras": {"sv_shards": true}, "primitives": [{"attributes": {"POSITION": 0}}]},)"
                R"( {"primitives": [{"attributes": {"POSITION": 0}}]}])");
  ASSERT_EQ(mesh.parts.size(), 4u);
  ASSERT_TRUE(mesh.pieces);
  // Entry i here describes mesh.parts[i], so the two lists must have the same length and order.
  const auto& metas = mesh.pieces->parts;
  ASSERT_EQ(metas.size(), 4u);
  std::set<std::uint64_t> seeds;
  for (std::size_t i = 0; i < 3; ++i) {
    // The seed is optional, and this check must stop the test before the next line dereferences
    // it.
    ASSERT_TRUE(metas[i].island_seed) << i;
    seeds.insert(*metas[i].island_seed);
    EXPECT_EQ(mesh.parts[i].index_count, 3u);
    // The three pieces share one block of vertices and differ only in their index ranges, so each
    // has base vertex 0.
    EXPECT_EQ(mesh.parts[i].base_vertex, 0);
    // Each piece's anchor sits on its own triangle and faces +z.
    const std::array<float, 3> centres{1.0f / 3, 16.0f / 3, 28.0f / 3};
    EXPECT_NEAR(metas[i].anchor_center[0], centres[i], 1e-5f);
    EXPECT_NEAR(metas[i].anchor_facing[2], 1.0f, 1e-6f);
  }
  // A set drops duplicates, so a size of 3 proves that each piece got its own seed.
  EXPECT_EQ(seeds.size(), 3u);
  EXPECT_FALSE(metas[3].island_seed);
  EXPECT_EQ(metas[3].node_index, 1u);
  // The split primitive stored its nine vertices once, not once for each piece, so the next
  // primitive begins at 9.
  EXPECT_EQ(mesh.parts[3].base_vertex, 9);
  // The mesh is flat at z = 0, so the 4 comes from node 1's translation: anchors are given after
  // the node transform.
  EXPECT_NEAR(metas[3].anchor_center[2], 4.0f, 1e-6f);
  EXPECT_EQ(mesh.pieces->triangles, 6u);
}

// Material 0 sets only its alpha mode, material 1 writes its extension values as JSON integers,
// and material 2 writes fractions and uses textures.
TEST_F(ModelMeshes, MaterialsReadTheirFactorsExtensionsAndTexturesOrTheGltfDefault) {
  Document doc;
  doc.floats(kTriangle, "VEC3");
  const std::string materials = R"("materials": [)"
      R"({"alphaMode": "MASK"},)"
      R"({"alphaMode": "MASK", "alphaCutoff": 0.25, "emissiveFactor": [1, 0.5, 0],)"
      R"(  "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 4},)"
      R"(   "KHR_materials_transmission": {"transmissionFactor": 1}, "KHR_materials_ior": {"ior": 2},)"
      R"(   "KHR_materials_clearcoat": {"clearcoatFactor": 1, "clearcoatRoughnessFactor": 0},)"
      R"(   "KHR_materials_sheen": {"sheenColorFactor": [1]}}},)"
      R"({"alphaMode": "BLEND", "pbrMetallicRoughness": {"baseColorFactor": [0.1, 0.2, 0.3, 0.4],)"
      R"(  "metallicFactor": 0.25, "roughnessFactor": 0.75, "baseColorTexture": {"index": 0}},)"
      R"(  "normalTexture": {"index": 0, "scale": 0.5}, "occlusionTexture": {"index": 0, "strength": 0.125},)"
      R"(  "extensions": {"KHR_materials_transmission": {"transmissionFactor": 0.5}, "KHR_materials_ior": {"ior": 1.25},)"
      R"(   "KHR_materials_clearcoat": {"clearcoatFactor": 0.75, "clearcoatRoughnessFactor": 0.5},)"
      R"(   "KHR_materials_sheen": {"sheenColorFactor": [0.5, "x", 0.25]}}}],)"
      R"( "textures": [{"source": 1}])";
  // Two images are added so that texture 0, whose source is 1, has a different number from the
  // image it points to.
  doc.image(piece_files::grey_png(1, 1));
  doc.image(piece_files::grey_png(2, 2));
  auto document = models::open_gltf(write("materials.gltf", doc.gltf(materials)));
  ASSERT_TRUE(document) << document.error();
  // model refers into document, so document has to stay alive for as long as material_of is used.
  const tinygltf::Model& model = **document;
  // Builds a bare primitive, since only its material index matters here; -1 is tinygltf's value
  // for no material.
  const auto material_of = [&](int index) {
    tinygltf::Primitive primitive;
    primitive.material = index;
    return models::part_material(model, primitive);
  };
  using render::models::AlphaMode;

  const auto none = material_of(-1);
  EXPECT_EQ(none.base_color, (std::array<float, 4>{1, 1, 1, 1}));
  EXPECT_EQ(none.metallic, 1.0f);
  EXPECT_EQ(none.roughness, 1.0f);
  EXPECT_EQ(none.alpha_mode, AlphaMode::Opaque);
  EXPECT_EQ(none.ior, 1.5f);
  EXPECT_FALSE(none.base_color_texture);

  const auto mask = material_of(0);
  EXPECT_EQ(mask.alpha_mode, AlphaMode::Mask);
  // MASK without a cutoff takes the glTF default of 0.5.
  EXPECT_EQ(mask.alpha_cutoff, 0.5f);
  EXPECT_EQ(mask.ior, 1.5f);
  EXPECT_EQ(mask.transmission, 0.0f);
  EXPECT_EQ(mask.sheen_color, (std::array<float, 3>{0, 0, 0}));

  // Integers and floats alike; a short sheen colour reads 0 where it ends.
  const struct {
    std::string name;
    render::models::Material got;
    float cutoff, transmission, ior, clearcoat, clearcoat_roughness;
    std::array<float, 3> sheen, emissive;
  } cases[] = {
      {"integers", material_of(1), 0.25f, 1, 2, 1, 0, {1, 0, 0}, {4, 2, 0}},
      {"floats", material_of(2), 0.5f, 0.5f, 1.25f, 0.75f, 0.5f, {0.5f, 0, 0.25f}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got.alpha_cutoff, c.cutoff) << c.name;
    EXPECT_EQ(c.got.transmission, c.transmission) << c.name;
    EXPECT_EQ(c.got.ior, c.ior) << c.name;
    EXPECT_EQ(c.got.clearcoat, c.clearcoat) << c.name;
    EXPECT_EQ(c.got.clearcoat_roughness, c.clearcoat_roughness) << c.name;
    EXPECT_EQ(c.got.sheen_color, c.sheen) << c.name;
    EXPECT_EQ(c.got.emissive, c.emissive) << c.name;
  }
  const auto textured = material_of(2);
  EXPECT_EQ(textured.alpha_mode, AlphaMode::Blend);
  EXPECT_EQ(textured.base_color, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(textured.metallic, 0.25f);
  EXPECT_EQ(textured.roughness, 0.75f);
  // Material 2 names texture 0, but the expected value is image 1: the index is resolved through
  // the texture to its source.
  EXPECT_EQ(textured.base_color_texture, 1u) << "the texture's source image";
  EXPECT_EQ(textured.normal_texture, 1u);
  EXPECT_EQ(textured.normal_scale, 0.5f);
  EXPECT_EQ(textured.occlusion_strength, 0.125f);
  EXPECT_FALSE(textured.emissive_texture);
}

// Goes through the service object rather than calling load_model_meshes directly, to check that
// the default load_meshes is connected to a working reader.
TEST(ModelServices, TheDefaultReaderLoadsModelFiles) {
  test_support::TempDir dir;
  Document doc;
  doc.floats(kTriangle, "VEC3");
  test_support::gltf::write(dir.path() / "m.glb", doc.glb(kOneTriangle));
  const auto mesh = models::default_model_services({}).load_meshes(dir.path() / "m.glb");
  ASSERT_TRUE(mesh) << mesh.error();
  EXPECT_EQ(mesh->vertices.size(), 3u);
}

}  // namespace
