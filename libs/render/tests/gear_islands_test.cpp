// Splitting model primitives into islands: which parts split, how positions
// weld, the order of the islands, the cap of 512 with its once-only warning,
// and a gear document whose shard node is split and capped while it loads.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "render/detail/gear/island_cap.hpp"
#include "render/detail/gear/mesh_build.hpp"
#include "render/detail/gear/model.hpp"
#include "test_support/log_lines.hpp"

namespace {

using namespace render::gear;
using render::gear::Behaviour;

// The shards flag is enough for split_islands to split a part, glowing or not. The node name turns
// up in the cap warning, as "node Shards".
PartMeta shards(std::string node = "Shards") {
  PartMeta part;
  part.node_name = std::move(node);
  part.surface.shards = true;
  return part;
}

// `count` triangles, each with its own three positions, 10 units apart along x.
struct Soup {
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;
};
// Triangle i starts at x = 10 * i and is 1 wide, so no two triangles share a corner and each is an
// island of its own. Indices are handed out in the order of the positions, so indices[n] == n,
// which the cap tests rely on.
Soup separate_triangles(std::size_t count) {
  Soup soup;
  for (std::size_t i = 0; i < count; ++i) {
    const float x = 10.0f * static_cast<float>(i);
    const auto first = static_cast<std::uint32_t>(soup.positions.size());
    soup.positions.insert(soup.positions.end(), {Vec3{x, 0, 0}, Vec3{x + 1, 0, 0}, Vec3{x, 1, 0}});
    soup.indices.insert(soup.indices.end(), {first, first + 1, first + 2});
  }
  return soup;
}

// Islands made of single triangles 0..count-1, as split_islands would give them.
Islands single_triangle_islands(std::size_t count) {
  Islands islands;
  for (std::uint32_t i = 0; i < count; ++i) islands.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  return islands;
}

// Wraps a text in the fixed prefix and ending that the log gives it. Comparing the whole captured
// log with one such line also proves that it was printed exactly once.
std::string warning(const std::string& text) { return "behaviour: " + text + "; using none\n"; }

// Shards split in any case. Another part needs both a glow and a surface that moves: tiles, or one
// of Disco, Flicker, Scan and Dissolve. PaletteCycle and BandPulse leave a glowing part whole, and
// tiles with Disco do not split without a glow.
TEST(SplitIslands, SplitsOnlyShardsAndGlowingMovingSurfaces) {
  struct Case {
    const char* name;
    bool shards;
    Vec3 emissive;
    // -1 means no emissive group. Group 0 is a real one and counts as a glow even with a black
    // emissive colour, as the disco case shows.
    std::int32_t group;
    bool tiles;
    Behaviour behaviour;
    bool splits;
  };
  const Case cases[] = {
      {"shards", true, {}, -1, false, Behaviour::None, true},
      {"glowing tiles", false, {0, 0.2f, 0}, -1, true, Behaviour::None, true},
      {"glow group disco", false, {}, 0, false, Behaviour::Disco, true},
      {"glowing flicker", false, {1, 0, 0}, -1, false, Behaviour::Flicker, true},
      {"glowing scan", false, {1, 0, 0}, -1, false, Behaviour::Scan, true},
      {"glowing dissolve", false, {1, 0, 0}, -1, false, Behaviour::Dissolve, true},
      {"glowing palette cycle", false, {1, 0, 0}, 2, false, Behaviour::PaletteCycle, false},
      {"glowing band pulse", false, {1, 0, 0}, -1, false, Behaviour::BandPulse, false},
      {"glowing, nothing moves", false, {1, 1, 1}, 3, false, Behaviour::None, false},
      {"tiles without glow", false, {}, -1, true, Behaviour::Disco, false},
  };
  Soup soup = separate_triangles(2);
  soup.indices.push_back(0);  // a trailing incomplete group stays in an unsplit list
  for (const Case& c : cases) {
    PartMeta part;
    part.surface.shards = c.shards;
    part.emissive = c.emissive;
    part.emissive_group = c.group;
    part.surface.tiles = c.tiles;
    part.surface.behaviour = c.behaviour;
    // The list holds seven indices. A split leaves the seventh out, while an unsplit part comes
    // back as one island with all seven.
    const Islands islands = split_islands(part, soup.positions, soup.indices, {});
    if (c.splits) {
      EXPECT_EQ(islands, (Islands{{0, 1, 2}, {3, 4, 5}})) << c.name;
    } else {
      EXPECT_EQ(islands, Islands{soup.indices}) << c.name;
    }
  }
}

TEST(SplitIslands, SeparateQuadsApartAndACubeOfLooseFacesWhole) {
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;
  for (std::uint32_t q = 0; q < 6; ++q) {
    const float x = 3.0f * static_cast<float>(q);
    positions.insert(positions.end(), {Vec3{x, 0, 0}, Vec3{x + 1, 0, 0}, Vec3{x + 1, 1, 0}, Vec3{x, 1, 0}});
    indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
  }
  EXPECT_EQ(split_islands(shards(), positions, indices, {}).size(), 6u);

  // Each face of the unit cube with its own four corner vertices.
  const int faces[6][4][3] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
      {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}}};
  // Just the positions are rebuilt. Each cube face lists four corners as each quad did, so the 36
  // indices from above fit unchanged.
  positions.clear();
  for (const auto& face : faces)
    for (const auto& corner : face)
      positions.push_back(
          {static_cast<float>(corner[0]), static_cast<float>(corner[1]), static_cast<float>(corner[2])});
  // The faces share no index; they join because their 24 vertices weld by position into the 8
  // corners of the cube. The island still holds the original indices, not welded ones.
  const Islands cube = split_islands(shards(), positions, indices, {});
  ASSERT_EQ(cube.size(), 1u);
  EXPECT_EQ(cube[0], indices);
}

TEST(SplitIslands, PositionsWeldWhenTheyRoundToTheSameStep) {
  struct Case {
    const char* name;
    float a, b;  // x of one corner of the first and one of the second triangle
    std::size_t islands;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The first pair lies 0.000003 apart and shares a step, the second 0.000012 apart and does not.
  // NaN, infinity and 1e30 need rules of their own, since converting a float that does not fit to
  // an integer is undefined in C++.
  const Case cases[] = {
      {"same step", 0.300001f, 0.300004f, 1},
      {"next step", 0.300004f, 0.300016f, 2},
      {"negative same step", -0.200001f, -0.200004f, 1},
      {"opposite signs apart", -0.00002f, 0.00002f, 2},
      {"not a number reads as 0", nan, 0.0f, 1},
      {"beyond 64 bits saturates", 1e30f, inf, 1},
      {"saturated ends apart", -1e30f, 1e30f, 2},
  };
  for (const Case& c : cases) {
    // Two triangles far apart but for the corners at x = a and x = b.
    const std::vector<Vec3> positions{{c.a, 0, 0}, {50, 1, 0}, {50, 0, 1}, {c.b, 0, 0}, {-50, 1, 0}, {-50, 0, 1}};
    // The two triangles have no index in common and their other corners lie at x = 50 and x = -50,
    // so they can join only if positions 0 and 3 weld.
    const std::vector<std::uint32_t> indices{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(split_islands(shards(), positions, indices, {}).size(), c.islands) << c.name;
  }
}

TEST(SplitIslands, IslandsFollowTheirFirstTrianglesAndIgnoreATrailingGroup) {
  // Triangles 0 and 2 share position 1 (listed twice); triangle 1 stands apart.
  const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 0, 0}, {10, 0, 0},
                                    {9, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
  // The triangles are (2, 1, 0), (3, 4, 5) and (8, 7, 6), then a lone 3. Position 6 equals
  // position 1, so the third joins the first, whose island comes first. The corner order within
  // each triangle is kept.
  const std::vector<std::uint32_t> indices{2, 1, 0, 3, 4, 5, 8, 7, 6, 3};
  EXPECT_EQ(split_islands(shards(), positions, indices, {}), (Islands{{2, 1, 0, 8, 7, 6}, {3, 4, 5}}));

  const Soup two = separate_triangles(3);
  // Two whole triangles and one corner of the third, which must not form an island.
  const std::vector<std::uint32_t> seven(two.indices.begin(), two.indices.begin() + 7);
  EXPECT_EQ(split_islands(shards(), two.positions, seven, {}), (Islands{{0, 1, 2}, {3, 4, 5}}));
}

TEST(SplitIslands, AnIndexPastThePositionsLeavesThePrimitiveWhole) {
  const Soup soup = separate_triangles(2);
  std::vector<std::uint32_t> indices = soup.indices;
  // Six positions make 5 the last valid index, so 6 is the first one past them. One bad index
  // stops the whole split: even the sound first triangle is not set apart.
  indices[4] = static_cast<std::uint32_t>(soup.positions.size());
  EXPECT_EQ(split_islands(shards(), soup.positions, indices, {}), Islands{indices});
}

TEST(SplitIslands, SevenHundredIslandsAreCappedWithOneWarning) {
  const Soup soup = separate_triangles(700);
  // Both calls share this log, so the second caps again with the same result but prints nothing.
  const render::OnceLog once_log;
  test_support::capture_log();
  const Islands islands = split_islands(shards("Shards"), soup.positions, soup.indices, once_log);
  const Islands again = split_islands(shards("Shards"), soup.positions, soup.indices, once_log);
  EXPECT_EQ(test_support::captured_log(), warning("node Shards: 700 islands, capped at 512"));
  EXPECT_EQ(again, islands);
  ASSERT_EQ(islands.size(), kIslandCap);
  // Islands 0 to 510 stay as they were, the last of them starting at index 3 * 510 = 1530. The
  // 512th takes the remaining 700 - 511 = 189 triangles, from index 1533 on.
  EXPECT_EQ(islands[510], (std::vector<std::uint32_t>{1530, 1531, 1532}));
  std::vector<std::uint32_t> rest(soup.indices.begin() + 3 * 511, soup.indices.end());
  EXPECT_EQ(islands.back(), rest);
}

TEST(CapIslands, KeepsUpTo512AndJoinsTheRestInOrder) {
  test_support::capture_log();
  EXPECT_EQ(cap_islands("node Exact", single_triangle_islands(512), {}), single_triangle_islands(512));
  EXPECT_EQ(test_support::captured_log(), "");

  test_support::capture_log();
  const Islands capped = cap_islands("node OneOver", single_triangle_islands(513), {});
  EXPECT_EQ(test_support::captured_log(), warning("node OneOver: 513 islands, capped at 512"));
  // One island over the cap joins two: the 512th (1533 to 1535) and the 513th (1536 to 1538) share
  // the last place, so that the result is 512 and not 513.
  Islands expected = single_triangle_islands(511);
  expected.push_back({1533, 1534, 1535, 1536, 1537, 1538});
  EXPECT_EQ(capped, expected);
}

// One renderer's log: two parts of one name and count, in a scene built
// twice, and two loader threads. A second renderer's log tells it again.
TEST(CapIslands, OneTextPrintsOncePerRendererAcrossPartsScenesAndThreads) {
  const render::OnceLog renderer;
  test_support::capture_log();
  for (int build = 0; build < 2; ++build)
    for (int part = 0; part < 2; ++part) cap_islands("node Twin", single_triangle_islands(600), renderer);
  {
    // Each thread works on its own copy of the log, and the single expected line shows that copies
    // share one record of what was told. The jthreads join at the end of this block, so both are
    // done before the log is read.
    std::jthread first([renderer] { cap_islands("node Twin", single_triangle_islands(600), renderer); });
    std::jthread second([renderer] { cap_islands("node Twin", single_triangle_islands(600), renderer); });
  }
  EXPECT_EQ(test_support::captured_log(), warning("node Twin: 600 islands, capped at 512"));

  const render::OnceLog other;
  test_support::capture_log();
  for (int build = 0; build < 2; ++build) cap_islands("node Twin", single_triangle_islands(600), other);
  EXPECT_EQ(test_support::captured_log(), warning("node Twin: 600 islands, capped at 512"));
}

// A gear document of one node, "Lens shards" (surface key sv_shards), holding
// `count` separate triangles in one primitive.
tinygltf::Model shard_document(std::size_t count) {
  const Soup soup = separate_triangles(count);
  tinygltf::Model model;
  tinygltf::Buffer buffer;
  // Positions fill the buffer from byte 0 and indices follow directly, so this size is also the
  // byte offset of the index view. Vec3 must be three packed floats, as the accessor declares.
  const std::size_t position_bytes = soup.positions.size() * sizeof(Vec3);
  const std::size_t index_bytes = soup.indices.size() * sizeof(std::uint32_t);
  buffer.data.resize(position_bytes + index_bytes);
  std::memcpy(buffer.data.data(), soup.positions.data(), position_bytes);
  std::memcpy(buffer.data.data() + position_bytes, soup.indices.data(), index_bytes);
  model.buffers.push_back(buffer);
  tinygltf::BufferView positions;
  positions.buffer = 0;
  positions.byteLength = position_bytes;
  tinygltf::BufferView indices = positions;
  indices.byteOffset = position_bytes;
  indices.byteLength = index_bytes;
  model.bufferViews = {positions, indices};
  tinygltf::Accessor position_accessor;
  position_accessor.bufferView = 0;
  position_accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  position_accessor.type = TINYGLTF_TYPE_VEC3;
  position_accessor.count = soup.positions.size();
  tinygltf::Accessor index_accessor;
  index_accessor.bufferView = 1;
  index_accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  index_accessor.type = TINYGLTF_TYPE_SCALAR;
  index_accessor.count = soup.indices.size();
  // The order here and in bufferViews is what the numbers refer to: accessor 0 reads view 0 for
  // positions, accessor 1 reads view 1 for indices. Swapping either list breaks the primitive
  // below.
  model.accessors = {position_accessor, index_accessor};
  tinygltf::Primitive primitive;
  primitive.attributes["POSITION"] = 0;
  primitive.indices = 1;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  tinygltf::Mesh mesh;
  mesh.name = "glass";
  mesh.primitives.push_back(primitive);
  model.meshes.push_back(mesh);
  tinygltf::Node node;
  node.name = "Lens shards";
  node.mesh = 0;
  // The key that makes the reader treat the node as shards is given as raw JSON text. The mesh is
  // named "glass", so the warning checked below shows that the node's name is the one reported.
  node.extras_json_string = R"({"sv_shards": true})";
  model.nodes.push_back(node);
  return model;
}

TEST(SplitIslands, AGearDocumentSplitsAndCapsItsShardNodeOnce) {
  const tinygltf::Model document = shard_document(700);
  const render::OnceLog once_log;
  test_support::capture_log();
  const GearMesh mesh = read_gear_document(document, {}, once_log);
  // Loading the document again with the same log must cap again but not warn again.
  const GearMesh rebuilt = read_gear_document(document, {}, once_log);
  EXPECT_EQ(test_support::captured_log(), warning("node Lens shards: 700 islands, capped at 512"));
  ASSERT_EQ(mesh.parts.size(), kIslandCap);
  ASSERT_EQ(mesh.metas.size(), kIslandCap);
  EXPECT_EQ(mesh.parts[0].index_count, 3u);
  // The last part holds 189 triangles, 567 indices. With the 511 * 3 = 1533 before it that makes
  // 2100, so the cap joins islands and loses no triangle.
  EXPECT_EQ(mesh.parts.back().index_count, 3u * (700 - 511));
  EXPECT_EQ(mesh.indices.size(), 3u * 700);
  EXPECT_EQ(rebuilt.parts.size(), kIslandCap);
  EXPECT_TRUE(mesh.metas.back().island_seed.has_value());
}

}  // namespace
