// The wire face's index remap onto the welded vertices.
#include <gtest/gtest.h>

#include "render/detail/wire/cage.hpp"
#include "render/detail/wire/remap.hpp"

namespace {

namespace wire = render::wire;

TEST(WireRemap, MapsEachIndexThroughTheWeldTableWithTheBaseVertex) {
  // The table has six entries but four distinct targets, 0 to 3, so source vertices 1 and 2 share
  // a welded vertex, as do 0 and 4.
  const std::vector<std::uint32_t> weld{0, 1, 1, 2, 0, 3};
  struct Case {
    std::vector<std::uint32_t> indices;
    std::int32_t base_vertex;
    std::vector<std::uint32_t> expected;
  };
  // The base vertex is added before the table is read: 3, 4, 5 with -3 read entries 0, 1, 2 and
  // give 0, 1, 1.
  const Case cases[] = {
      {{0, 1, 2, 3, 4, 5}, 0, {0, 1, 1, 2, 0, 3}},
      {{3, 4, 5}, -3, {0, 1, 1}},
      {{0, 1, 2}, 3, {2, 0, 3}},
      {{}, 7, {}},
  };
  for (const Case& c : cases) {
    auto remapped = wire::remap_wire_indices(c.indices, weld, c.base_vertex, 0);
    ASSERT_TRUE(remapped) << remapped.error();
    EXPECT_EQ(*remapped, c.expected) << c.base_vertex;
  }
  auto past = wire::remap_wire_indices(std::vector<std::uint32_t>{0, 6}, weld, 0, 2);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), "sub-mesh 2: index 6 with base vertex 0 is outside the 6 vertices");
  // Here 1 - 2 = -1, which must be refused as negative and not wrap to a huge unsigned index.
  auto before = wire::remap_wire_indices(std::vector<std::uint32_t>{1}, weld, -2, 0);
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error(), "sub-mesh 0: index 1 with base vertex -2 is outside the 6 vertices");
}

TEST(WireRemap, AModelTriangleOutsideItsVerticesRefusesTheCage) {
  render::models::MeshData mesh;
  for (float x : {0.0f, 1.0f, 0.0f}) mesh.vertices.push_back({{x, x == 0.0f ? 0.0f : 1.0f, 0}, {0, 0, 1}, {0, 0}});
  mesh.indices = {0, 1, 2, 0, 1, 2};
  mesh.parts.push_back({{}, 0, 3, 0});
  // The second part adds base vertex 1 to indices 0, 1, 2, so its last corner asks for vertex 3 of
  // 0 to 2.
  mesh.parts.push_back({{}, 3, 3, 1});
  auto cage = wire::cage_of_mesh(mesh);
  ASSERT_FALSE(cage);
  EXPECT_EQ(cage.error(), "sub-mesh 1: index 2 with base vertex 1 is outside the 3 vertices");
}

}  // namespace
