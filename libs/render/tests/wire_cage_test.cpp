// The wire cage reader: OBJ text line by line with its error texts, the path
// prefix of file errors, and glTF and GLB cages welded from the model loader.
#include <fstream>

#include <gtest/gtest.h>

#include "render/wire_cage.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace wire = render::wire;
using render::frame::math::Vec3;

wire::ModelReader no_model_reader() {
  return [](const fs::path& path) -> std::expected<render::meshes::MeshData, std::string> {
    ADD_FAILURE() << "model reader called for " << path;
    return std::unexpected("unexpected");
  };
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(ObjCage, LinesReadAndRefused) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // empty: reads
    std::vector<Vec3> vertices;
    std::vector<std::vector<std::uint32_t>> polygons;
  };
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
  for (const Case& c : cases) {
    auto cage = wire::read_obj_cage(c.text);
    if (!c.error.empty()) {
      ASSERT_FALSE(cage) << c.name;
      EXPECT_EQ(cage.error(), c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(cage) << c.name << ": " << cage.error();
    EXPECT_EQ(cage->vertices, c.vertices) << c.name;
    EXPECT_EQ(cage->polygons, c.polygons) << c.name;
  }
}

TEST(WireCageFile, ObjErrorsNameTheFile) {
  test_support::TempDir dir;
  write_file(dir / "bad.obj", "v 0 0 0\nf 0\n");
  auto bad = wire::load_wire_cage(dir / "bad.obj", no_model_reader());
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), (dir / "bad.obj").string() + ": face index 0 out of range");

  auto missing = wire::load_wire_cage(dir / "missing.obj", no_model_reader());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (dir / "missing.obj").string() + ": No such file or directory");

  write_file(dir / "cage.txt", "v 1 2 3\n");
  auto other_extension = wire::load_wire_cage(dir / "cage.txt", no_model_reader());
  ASSERT_TRUE(other_extension) << other_extension.error();
  EXPECT_EQ(other_extension->vertices.size(), 1u);
}

// Two triangles over four distinct positions, one repeated within 0.00001,
// placed at centre (1, 0, 0) with scale 2, and two stray indices.
render::meshes::MeshData two_triangles() {
  render::meshes::MeshData mesh;
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2, 0, 0}, Vec3{0, 2, 0}, Vec3{2, 0, 0.000004f}, Vec3{2, 2, 0}, Vec3{0, 2, 0}}) {
    mesh.vertices.push_back({{p.x, p.y, p.z}, {0, 0, 1}, {0, 0}});
  }
  mesh.indices = {0, 1, 2, 3, 4, 5, 0, 1};
  mesh.parts.push_back({{}, 0, 8, 0});
  mesh.placement = {{1, 0, 0}, 2};
  return mesh;
}

TEST(WireCageFile, GltfAndGlbCagesAreWeldedModelTriangles) {
  for (const char* name : {"cage.gltf", "cage.GLB"}) {
    std::vector<fs::path> asked;
    const wire::ModelReader reader = [&](const fs::path& path) -> std::expected<render::meshes::MeshData, std::string> {
      asked.push_back(path);
      return two_triangles();
    };
    auto cage = wire::load_wire_cage(name, reader);
    ASSERT_TRUE(cage) << cage.error();
    EXPECT_EQ(asked, std::vector<fs::path>{name});
    // (p - centre) / scale, each distinct position once, in order of first use.
    const std::vector<Vec3> expected{{-0.5f, 0, 0}, {0.5f, 0, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}};
    EXPECT_EQ(cage->vertices, expected);
    const std::vector<std::vector<std::uint32_t>> polygons{{0, 1, 2}, {1, 3, 2}};
    EXPECT_EQ(cage->polygons, polygons) << "the two indices after the last whole triangle are dropped";
  }
  const wire::ModelReader failing = [](const fs::path&) -> std::expected<render::meshes::MeshData, std::string> {
    return std::unexpected("cage.glb: no triangle meshes");
  };
  auto refused = wire::load_wire_cage("cage.glb", failing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "cage.glb: no triangle meshes");
}

}  // namespace
