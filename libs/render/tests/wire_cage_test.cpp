// The wire cage reader: OBJ text line by line with its error texts, the path
// prefix of file errors, and glTF and GLB cages welded from the model loader.
#include <fstream>

#include <gtest/gtest.h>

#include "render/detail/models/model_meshes.hpp"
#include "render/detail/wire/cage.hpp"
#include "render/detail/wire/mesh.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace wire = render::wire;
using render::frame::math::Vec3;

// Reader for cages that must be parsed as OBJ: a call to it marks the test as failed. ADD_FAILURE
// does not leave the function, so an error still has to be returned for the caller to handle.
wire::ModelReader no_model_reader() {
  return [](const fs::path& path) -> std::expected<render::models::MeshData, std::string> {
    ADD_FAILURE() << "model reader called for " << path;
    return std::unexpected("unexpected");
  };
}

// Binary mode keeps "\n" as one byte on every platform. The temporary stream closes at the end of
// the statement, so the text is on disk before a reader opens the file.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(ObjCage, LinesReadAndRefused) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: reads
    std::vector<Vec3> vertices;
    std::vector<std::vector<std::uint32_t>> polygons;
  };
  // OBJ indices count from 1, and negative ones count back from the last vertex read so far. With
  // three vertices, "f 1/2/3 -1" takes 1 before the slash, giving 0, and 3 - 1 = 2. With one
  // vertex, -2 points before the start, and "f 1 2" is refused even though the second vertex
  // follows. In the row with one index, "vertex 0" must not be taken for a "v" line, or it would
  // fail as a short vertex.
  const std::vector<Case> cases{
      {"index zero", "v 0 0 0\nv 1 0 0\nf 0 1\n", "face index 0 out of range", {}, {}},
      {"slashes and negative", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2/3 -1\n", "", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {{0, 2}}},
      {"not a number", "v 0 0 0\nf x 1\n", "bad face index x", {}, {}},
      {"empty before slash", "v 0 0 0\nf 1 /2\n", "bad face index ", {}, {}},
      {"lone sign", "v 0 0 0\nf 1 -\n", "bad face index -", {}, {}},
      {"overflow", "v 0 0 0\nf 1 99999999999999999999\n", "bad face index 99999999999999999999", {}, {}},
      {"index ahead of its vertex", "v 0 0 0\nf 1 2\nv 1 0 0\n", "face index 2 out of range", {}, {}},
      {"negative past the start", "v 0 0 0\nf 1 -2\n", "face index -2 out of range", {}, {}},
      {"two numbers", "v 1 2\n", "short vertex", {}, {}},
      {"four numbers", "v 1 2 3 4\n", "", {{1, 2, 3}}, {}},
      {"bad coordinate", "v 1 y 3\n", "invalid float literal", {}, {}},
      {"no vertices", "# only a comment\nvn 0 0 1\nf\n", "no vertices", {}, {}},
      {"carriage returns", "v 1 2 3\r\nv 4 5 6\r\nf 1 2\r\n", "", {{1, 2, 3}, {4, 5, 6}}, {{0, 1}}},
      {"one index drops the face", "v 1 2 3\nf 1\nvt 0 0\nl 1 1\nvertex 0\n", "", {{1, 2, 3}}, {}},
      {"signs and exponents", "v +1 -2.5 3e1\n", "", {{1, -2.5f, 30}}, {}},
  };
  // An ASSERT that fails ends the whole test, so the rows after it do not run; the name in each
  // message tells which row it was.
  for (const Case& c : cases) {
    auto cage = wire::read_obj_cage(c.text);
    if (!c.error.empty()) {
      ASSERT_FALSE(cage) << c.name;
      EXPECT_EQ(cage.error(), c.error) << c.name;
      // Refused rows leave their vertex and polygon lists empty as mere filler, so they must not
      // reach the value checks.
      continue;
    }
    ASSERT_TRUE(cage) << c.name << ": " << cage.error();
    EXPECT_EQ(cage->vertices, c.vertices) << c.name;
    EXPECT_EQ(cage->polygons, c.polygons) << c.name;
  }
}

// The loader puts the path and ": " before the bare text that read_obj_cage returns, and does the
// same when the file can't be opened.
TEST(WireCageFile, ObjErrorsNameTheFile) {
  test_support::TempDir dir;
  write_file(dir / "bad.obj", "v 0 0 0\nf 0\n");
  auto bad = wire::load_wire_cage(dir / "bad.obj", no_model_reader());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), (dir / "bad.obj").string() + ": face index 0 out of range");

  auto missing = wire::load_wire_cage(dir / "missing.obj", no_model_reader());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir / "missing.obj").string() + ": No such file or directory");

  // An extension that names no model format falls back to the OBJ reader; the model reader would
  // fail the test if it were asked.
  write_file(dir / "cage.txt", "v 1 2 3\n");
  auto other_extension = wire::load_wire_cage(dir / "cage.txt", no_model_reader());
  ASSERT_TRUE(other_extension) << other_extension.error();
  EXPECT_EQ(other_extension->vertices.size(), 1u);
}

// Two triangles over four distinct positions, one repeated within 0.00001,
// placed at centre (1, 0, 0) with scale 2, and two stray indices.
render::models::MeshData two_triangles() {
  render::models::MeshData mesh;
  // The fourth point lies 0.000004 from the second and the sixth equals the third, so six stored
  // vertices weld to four.
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 2, 0}, Vec3{2, 0, 0.000004f}, Vec3{2, 2, 0}, Vec3{0, 2, 0}}) {
    mesh.vertices.push_back({{p.x, p.y, p.z}, {0, 0, 1}, {0, 0}});
  }
  // Two whole triangles, 0 1 2 and 3 4 5, then 0 1, which is too short for a third.
  mesh.indices = {0, 1, 2, 3, 4, 5, 0, 1};
  mesh.parts.push_back({{}, 0, 8, 0});
  mesh.placement = {{1, 0, 0}, 2};
  return mesh;
}

TEST(WireCageFile, GltfAndGlbCagesAreWeldedModelTriangles) {
  // The upper-case extension checks that the choice of reader ignores case. No file is written
  // under either name: the path alone has to lead to the model reader.
  for (const char* name : {"cage.gltf", "cage.GLB"}) {
    std::vector<fs::path> asked;
    const wire::ModelReader reader = [&](const fs::path& path) -> std::expected<render::models::MeshData, std::string> {
      asked.push_back(path);
      return two_triangles();
    };
    auto cage = wire::load_wire_cage(name, reader);
    ASSERT_TRUE(cage) << cage.error();
    // One entry, equal to the name, shows that the reader was called exactly once and got the path
    // unchanged.
    EXPECT_EQ(asked, std::vector<fs::path>{name});
    // (p - centre) / scale, each distinct position once, in order of first use.
    const std::vector<Vec3> expected{{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}};
    // For example (2, 2, 0) becomes ((2 - 1) / 2, 2 / 2, 0) = (0.5, 1, 0). The comparison is
    // exact, so the welded point must keep the z of its first use, 0, and not that of the near
    // copy.
    EXPECT_EQ(cage->vertices, expected);
    // Model indices 3, 4, 5 become 1, 3, 2: 3 welds to 1, 5 welds to 2, and 4 is the fourth
    // distinct position.
    const std::vector<std::vector<std::uint32_t>> polygons{{0, 1, 2}, {1, 3, 2}};
    EXPECT_EQ(cage->polygons, polygons) << "the two indices after the last whole triangle are dropped";
  }
  // The reader's error already names the file, so it has to come through as it is, without a
  // second path in front.
  const wire::ModelReader failing = [](const fs::path&) -> std::expected<render::models::MeshData, std::string> {
    return std::unexpected("cage.glb: no triangle meshes");
  };
  auto refused = wire::load_wire_cage("cage.glb", failing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "cage.glb: no triangle meshes");
}

// An octahedron: its box is centred on the origin and its corners lie one
// unit out, so the model loader's fit leaves its positions as they are.
TEST(WireCageFile, GltfAndGlbCagesReadByTheModelLoaderGiveTheRecordsOfTheSameObjCage) {
  test_support::TempDir dir;
  // +x, +y, +z, -x, -y, -z, each first used in that order, as the weld numbers them.
  const std::vector<float> corners{1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  // The numbering by first use has to match the vertex order of the OBJ file, because the order
  // and seeds of the records depend on vertex numbers.
  const std::vector<std::uint32_t> faces{0, 1, 2, 1, 3, 2, 3, 4, 2, 4, 0, 2, 1, 0, 5, 3, 1, 5, 4, 3, 5, 0, 4, 5};
  std::string obj;
  // std::to_string writes six decimals, which is exact for 0, 1 and -1, so the OBJ text loses
  // nothing against the floats in the model files.
  for (std::size_t i = 0; i < corners.size(); i += 3)
    obj += "v " + std::to_string(corners[i]) + " " + std::to_string(corners[i + 1]) + " " + std::to_string(corners[i + 2]) + "\n";
  // OBJ counts from 1, so the face 0 1 2 is written as "f 1 2 3".
  for (std::size_t i = 0; i < faces.size(); i += 3)
    obj += "f " + std::to_string(faces[i] + 1) + " " + std::to_string(faces[i + 1] + 1) + " " + std::to_string(faces[i + 2] + 1) + "\n";
  write_file(dir / "cage.obj", obj);
  test_support::gltf::Document doc;
  // The corners go in before the faces because the JSON below refers to them by number: POSITION
  // is 0 and the indices are 1.
  doc.floats(corners, "VEC3");
  doc.indices(faces);
  const std::string members = R"("scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],)"
                              R"( "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}])";
  test_support::gltf::write(dir / "cage.gltf", doc.gltf(members));
  test_support::gltf::write(dir / "cage.glb", doc.glb(members));

  const auto read = [](const fs::path& path) { return render::models::load_model_meshes(path, {}); };
  const auto records = [&](const char* name) {
    // The fit is not the identity, so it has to act alike on all three formats: the +y corner goes
    // to (1 - 0.5) / 2 = 0.25. Edges are cut into three pieces, with no skin to snap to.
    const wire::WireMeshRequest request{dir / name, {{0, 0.5f, 0}, 2.0f}, 3, std::nullopt, 1.0f, 0.0f};
    auto mesh = wire::build_wire_mesh(request, read);
    // ASSERT_TRUE can't be used in a lambda that returns a value, so a failed build is reported
    // here and yields an empty list.
    EXPECT_TRUE(mesh) << name << ": " << mesh.error();
    return mesh ? mesh->instances : std::vector<render::wire::WireInst>{};
  };
  const auto from_obj = records("cage.obj");
  // Without this, empty lists on both sides would compare as equal below.
  ASSERT_FALSE(from_obj.empty());
  for (const char* name : {"cage.gltf", "cage.glb"}) {
    const auto cage = wire::load_wire_cage(dir / name, read);
    ASSERT_TRUE(cage) << cage.error();
    EXPECT_EQ(cage->vertices.size(), 6u) << name;
    EXPECT_EQ(cage->polygons.size(), 8u) << name;
    EXPECT_EQ(records(name), from_obj) << name;
  }
}

}  // namespace
