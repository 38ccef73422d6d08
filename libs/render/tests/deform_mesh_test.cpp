// Face meshes cut into pieces for the deformers: the grid cells of
// triangles, the skin vertices each piece gets, the walls along piece
// borders, the meshes left alone, and a "#pieces" model load.
#include "render/detail/models/deform_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/detail/models/model_load.hpp"

namespace {

using namespace render::models::deform;
using render::models::FractureVert;
using render::models::MeshData;
using render::models::Part;
using render::models::Vertex;

// Checks how triangles are sorted into the cells of a grid and how build_deform_mesh rebuilds a
// mesh in place so that each cell's triangles form a piece of their own. Small hand-made meshes go
// in; out come the skin vertices, followed by a wall of four vertices and six indices for each
// edge on a piece's border, with one fracture entry per vertex. Most expected numbers follow from
// those counts and from a grid of 22 cells per unit. A mesh that cannot be cut must come back as
// it was, with no fracture entries.
Vertex at(float x, float y, float z) { return {{x, y, z}, {0, 0, 1}, {x, y}}; }

// One part over all of `indices`.
MeshData mesh_of(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
  MeshData mesh;
  mesh.vertices = std::move(vertices);
  mesh.indices = std::move(indices);
  Part part;
  // A value to recognise: the cutting tests check that the part's material survives the rebuild.
  part.material.roughness = 0.25f;
  // Counted from the mesh, since the parameter has already been moved from.
  part.index_count = static_cast<std::uint32_t>(mesh.indices.size());
  mesh.parts.push_back(part);
  return mesh;
}

// A small triangle inside one grid cell, counter-clockwise seen from +z.
MeshData one_triangle() {
  // Times 22 the corners stay within 0.22 to 0.66 in x and y and at 4.4 in z, so the cell is 0, 0,
  // 4.
  return mesh_of({at(0.01f, 0.01f, 0.2f), at(0.03f, 0.01f, 0.2f), at(0.01f, 0.03f, 0.2f)}, {0, 1, 2});
}

// The first three values of piece are the site, shared by the whole piece; the fourth is the
// vertex's kind.
std::array<float, 3> site_of(const FractureVert& f) { return {f.piece[0], f.piece[1], f.piece[2]}; }

// Counts wall vertices, not walls: each wall adds four.
std::size_t walls(const MeshData& mesh) {
  std::size_t count = 0;
  for (const FractureVert& f : mesh.fracture) count += f.piece[3] != 1.0f;
  return count;
}

TEST(DeformCells, CellsMirrorAcrossTheMiddleOfTheFace) {
  const std::vector<Vertex> vertices{at(-0.12f, 0.3f, 0.1f), at(-0.08f, 0.3f, 0.1f), at(-0.1f, 0.33f, 0.1f),
                                     at(0.12f, 0.3f, 0.1f),  at(0.08f, 0.3f, 0.1f),  at(0.1f, 0.33f, 0.1f)};
  const std::vector<Triangle> triangles{{0, 1, 2}, {3, 4, 5}};
  const std::vector<DeformCell> cells = deform_items(triangles, vertices);
  ASSERT_EQ(cells.size(), 2u);
  // The corners' mean is (-0.1, 0.31, 0.1), times 22 (-2.2, 6.82, 2.2). The size of x and its side
  // are kept apart, giving 2 and -1; rounding -2.2 down would give -3, which does not mirror the
  // right side's 2.
  EXPECT_EQ(cells[0], (DeformCell{2, 6, 2, -1}));
  EXPECT_EQ(cells[1], (DeformCell{2, 6, 2, 1}));

  const float nan = std::nanf("");
  const std::vector<Vertex> odd{at(nan, -0.5f, 1e30f), at(nan, -0.5f, 1e30f), at(nan, -0.5f, 1e30f)};
  // Not-a-number falls to cell 0 on the positive side, -0.5 times 22 is -11, and a value too large
  // for an int stops at the largest one.
  EXPECT_EQ(deform_items(std::vector<Triangle>{{0, 1, 2}}, odd)[0], (DeformCell{0, -11, 2147483647, 1}));
}

TEST(DeformMesh, OneTriangleGetsItsSkinAndThreeWalls) {
  MeshData mesh = one_triangle();
  build_deform_mesh(mesh);
  // 3 skin vertices and 3 walls of 4 make 15; 3 skin indices and 3 walls of 6 make 21.
  ASSERT_EQ(mesh.vertices.size(), 15u);
  ASSERT_EQ(mesh.fracture.size(), 15u);
  ASSERT_EQ(mesh.indices.size(), 21u);
  ASSERT_EQ(mesh.parts.size(), 1u);
  EXPECT_EQ(mesh.parts[0].first_index, 0u);
  EXPECT_EQ(mesh.parts[0].index_count, 21u);
  EXPECT_EQ(mesh.parts[0].base_vertex, 0);
  EXPECT_EQ(mesh.parts[0].material.roughness, 0.25f);
  EXPECT_EQ(std::vector<std::uint32_t>(mesh.indices.begin(), mesh.indices.begin() + 9),
            (std::vector<std::uint32_t>{0, 1, 2, 3, 5, 4, 4, 5, 6}));
  const std::array<float, 3> site{0.5f / 22.0f, 0.5f / 22.0f, 4.5f / 22.0f};
  // The skin is kind 1. Each wall has two vertices of kind 2, then two of kind 3; vertices 3 and 5
  // share a position, so kind is what tells the wall's two rims apart.
  const float kinds[15] = {1, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3, 2, 2, 3, 3};
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(site_of(mesh.fracture[i]), site) << i;
    EXPECT_EQ(mesh.fracture[i].piece[3], kinds[i]) << i;
    EXPECT_EQ(mesh.fracture[i].side[3], 0.0f) << i;
  }
  EXPECT_EQ(mesh.fracture[0].side, (std::array<float, 4>{}));
  // The first wall stands on the edge 0 -> 1 (along +x) and faces away from the triangle.
  EXPECT_EQ(mesh.vertices[3].position, mesh.vertices[0].position);
  EXPECT_EQ(mesh.vertices[4].position, mesh.vertices[1].position);
  EXPECT_EQ(mesh.vertices[5].position, mesh.vertices[0].position);
  EXPECT_NEAR(mesh.fracture[3].side[1], -1.0f, 1e-6f);
  EXPECT_NEAR(mesh.fracture[3].side[0], 0.0f, 1e-6f);
  // The third wall (edge 2 -> 0) faces -x.
  EXPECT_NEAR(mesh.fracture[11].side[0], -1.0f, 1e-6f);
}

TEST(DeformMesh, SharedEdgesGetWallsOnlyBetweenPieces) {
  struct Case {
    const char* name;
    // At 0.03 the second triangle's mean x is about 0.018, in cell 0 with the first. At 0.2 it is
    // 0.075, times 22 1.65, which is cell 1.
    float far_x;  // the second triangle's far corner
    std::size_t vertices, indices;
  };
  const Case cases[] = {
      {"one block", 0.03f, 4 + 4 * 4, 6 + 4 * 6},
      {"two blocks", 0.2f, 6 + 6 * 4, 6 + 6 * 6},
  };
  // In one block the shared edge gets no wall and its corners are used by both triangles: 4 skin
  // vertices and 4 outer edges. In two blocks nothing is shared, leaving 6 vertices and 6 edges.
  for (const Case& c : cases) {
    // Two triangles sharing the edge 1-2.
    MeshData mesh =
        mesh_of({at(0.005f, 0.005f, 0.2f), at(0.02f, 0.005f, 0.2f), at(0.005f, 0.02f, 0.2f), at(c.far_x, 0.02f, 0.2f)},
                {0, 1, 2, 1, 3, 2});
    build_deform_mesh(mesh);
    EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.name;
    EXPECT_EQ(mesh.fracture.size(), c.vertices) << c.name;
    EXPECT_EQ(mesh.indices.size(), c.indices) << c.name;
    EXPECT_EQ(mesh.parts[0].index_count, c.indices) << c.name;
    for (const std::uint32_t i : mesh.indices) EXPECT_LT(i, mesh.vertices.size()) << c.name;
  }
}

TEST(DeformMesh, MirrorTrianglesGetMirrorSites) {
  MeshData mesh = mesh_of({at(-0.32f, 0.1f, 0.05f), at(-0.28f, 0.1f, 0.05f), at(-0.3f, 0.13f, 0.05f),
                           at(0.32f, 0.1f, 0.05f), at(0.28f, 0.1f, 0.05f), at(0.3f, 0.13f, 0.05f)},
                          {0, 1, 2, 3, 4, 5});
  build_deform_mesh(mesh);
  const std::array<float, 3> left = site_of(mesh.fracture[0]);
  const std::array<float, 3> right = site_of(mesh.fracture[3]);
  EXPECT_LT(left[0], 0.0f);
  EXPECT_EQ(left[0], -right[0]);
  EXPECT_EQ(left[1], right[1]);
  EXPECT_EQ(left[2], right[2]);
  // The left mean is (-0.3, 0.11, 0.05), times 22 (-6.6, 2.42, 1.1); the site is the middle of
  // that cell.
  EXPECT_EQ(left, (std::array<float, 3>{-6.5f / 22.0f, 2.5f / 22.0f, 1.5f / 22.0f}));
}

TEST(DeformMesh, PartsAreCutApartAndStartAtVertexZero) {
  // Two triangles sharing an edge in one block, in two parts; the second
  // part reaches its vertices through its base vertex.
  MeshData mesh;
  mesh.vertices = {at(0.005f, 0.005f, 0.2f), at(0.02f, 0.005f, 0.2f), at(0.005f, 0.02f, 0.2f), at(0.9f, 0.9f, 0.9f),
                   at(0.02f, 0.005f, 0.2f),  at(0.03f, 0.02f, 0.2f),  at(0.005f, 0.02f, 0.2f)};
  // With the base vertex 3 added, the second part's 1, 2, 3 become vertices 4, 5, 6.
  mesh.indices = {0, 1, 2, 1, 2, 3};
  mesh.parts.resize(2);
  mesh.parts[0].index_count = 3;
  mesh.parts[1].first_index = 3;
  mesh.parts[1].index_count = 3;
  mesh.parts[1].base_vertex = 3;
  build_deform_mesh(mesh);
  ASSERT_EQ(mesh.parts.size(), 2u);
  EXPECT_EQ(mesh.parts[0].first_index, 0u);
  EXPECT_EQ(mesh.parts[0].index_count, 21u);
  EXPECT_EQ(mesh.parts[1].first_index, 21u);
  EXPECT_EQ(mesh.parts[1].index_count, 21u);
  EXPECT_EQ(mesh.parts[1].base_vertex, 0);
  EXPECT_EQ(mesh.vertices.size(), 30u) << "the unused vertex 3 is dropped, every edge gets a wall";
  // Each part yields 15 vertices, so 15 is the second part's first, taken from old vertex 4.
  EXPECT_EQ(mesh.vertices[15].position, (std::array<float, 3>{0.02f, 0.005f, 0.2f}));
  // Two parts with three walls of four vertices: the common edge is walled on both sides although
  // the block is the same.
  EXPECT_EQ(walls(mesh), 24u);
}

TEST(DeformMesh, MeshesItCannotCutStayAsTheyWere) {
  struct Case {
    const char* name;
    MeshData mesh;
  };
  std::vector<Case> cases;
  cases.push_back({"skinned", one_triangle()});
  // An empty skin is enough; having one at all rules the mesh out.
  cases.back().mesh.skin = std::make_shared<render::anim::SkinData>();
  cases.push_back({"no vertices", mesh_of({}, {})});
  cases.push_back({"index past the vertices", one_triangle()});
  // The mesh has vertices 0 to 2, so 3 is the first index out of range. Below, a base of 1 pushes
  // index 2 to the same place, and a base of -1 takes index 0 below zero.
  cases.back().mesh.indices[2] = 3;
  cases.push_back({"base vertex past the vertices", one_triangle()});
  cases.back().mesh.parts[0].base_vertex = 1;
  cases.push_back({"base vertex below zero", one_triangle()});
  cases.back().mesh.parts[0].base_vertex = -1;
  cases.push_back({"range past the indices", one_triangle()});
  cases.back().mesh.parts[0].index_count = 6;
  for (Case& c : cases) {
    // Copied first, because the mesh is changed in place.
    const MeshData before = c.mesh;
    build_deform_mesh(c.mesh);
    EXPECT_EQ(c.mesh.vertices.size(), before.vertices.size()) << c.name;
    EXPECT_EQ(c.mesh.indices, before.indices) << c.name;
    EXPECT_TRUE(c.mesh.fracture.empty()) << c.name;
    ASSERT_EQ(c.mesh.parts.size(), before.parts.size()) << c.name;
    for (std::size_t p = 0; p < before.parts.size(); ++p) {
      EXPECT_EQ(c.mesh.parts[p].first_index, before.parts[p].first_index) << c.name;
      EXPECT_EQ(c.mesh.parts[p].index_count, before.parts[p].index_count) << c.name;
      EXPECT_EQ(c.mesh.parts[p].base_vertex, before.parts[p].base_vertex) << c.name;
    }
  }
}

TEST(DeformMesh, APiecesKeyLoadsAFacePreparedForTheDeformers) {
  render::models::ModelServices services = render::models::default_model_services({});
  // Stands in for reading the file, so the path need not exist.
  services.load_meshes = [](const std::filesystem::path&) -> std::expected<MeshData, std::string> {
    return one_triangle();
  };
  const auto pieces = render::models::load_model("/w/head.glb#face#pieces", services);
  ASSERT_TRUE(pieces) << pieces.error();
  EXPECT_EQ(pieces->vertices.size(), 15u);
  EXPECT_EQ(pieces->fracture.size(), 15u);
  // The same key without "#pieces" gives no fracture entries, so the suffix alone asks for the
  // cutting.
  const auto plain = render::models::load_model("/w/head.glb#face", services);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_TRUE(plain->fracture.empty());
}

}  // namespace
