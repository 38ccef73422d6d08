// Gear models built in the test: the parts, manifests and surfaces their
// nodes give, and the malformed files that must load safely or not at all.
#include "render/detail/gear/model.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace render::gear;

// Each group of three bytes becomes one 24-bit number, read out as four 6-bit digits, highest
// first. A short tail is padded: the single byte 0x4D gives n = 0x4D0000, digits 19 and 16, and so
// "TQ==". An empty input gives an empty string.
std::string base64(const std::vector<unsigned char>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero bits. The same bounds tests come again below, because a
    // digit of value zero prints as 'A' while an absent byte has to print as '='.
    const std::uint32_t n =
        (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

// Seven positions (a unit quad, 0-3, and a triangle apart from it, 4-6),
// then 16-bit indices: the quad and the triangle (9), and a triangle whose
// last index equals the position count (3).
std::vector<unsigned char> geometry() {
  const std::array<float, 21> positions{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 0, 0, 6, 0, 0, 5, 1, 0};
  const std::array<std::uint16_t, 12> indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 0, 1, 7};
  // 21 floats take 84 bytes and 12 indices take 24, 108 in all. gltf() spells out these sizes and
  // offsets as fixed numbers, so a change to either array has to be carried over there.
  std::vector<unsigned char> bytes(sizeof positions + sizeof indices);
  // memcpy keeps the host's byte order and glTF buffers are little-endian, so these bytes are
  // right on a little-endian host.
  std::memcpy(bytes.data(), positions.data(), sizeof positions);
  std::memcpy(bytes.data() + sizeof positions, indices.data(), sizeof indices);
  return bytes;
}

// Accessors: 0 positions, 1 the quad and the triangle, 2 the bad triangle,
// 3 the quad alone, 4 indices stored as floats.
std::string gltf(const std::string& nodes, const std::string& meshes, const std::string& materials = "[]",
                 const std::string& uri = "data:application/octet-stream;base64," + base64(geometry())) {
  // The scene has node 0 as its one root, so other nodes take part only as its descendants. All
  // index accessors share the second view: byte offset 18 skips the nine good indices at two bytes
  // each, and the float accessor starts at 12 so that its three 4-byte values end exactly at 24.
  // The default uri embeds the geometry; a test that passes its own must supply the same 108
  // bytes.
  return R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": )" + nodes +
         R"(, "meshes": )" + meshes + R"(, "materials": )" + materials +
         R"(, "buffers": [{"byteLength": 108, "uri": ")" + uri +
         R"("}], "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 84},)" +
         R"( {"buffer": 0, "byteOffset": 84, "byteLength": 24}], "accessors": [)" +
         R"({"bufferView": 0, "componentType": 5126, "count": 7, "type": "VEC3", "min": [0, 0, 0], "max": [6, 1, 0]},)" +
         R"( {"bufferView": 1, "componentType": 5123, "count": 9, "type": "SCALAR"},)" +
         R"( {"bufferView": 1, "byteOffset": 18, "componentType": 5123, "count": 3, "type": "SCALAR"},)" +
         R"( {"bufferView": 1, "componentType": 5123, "count": 6, "type": "SCALAR"},)" +
         R"( {"bufferView": 1, "byteOffset": 12, "componentType": 5126, "count": 3, "type": "SCALAR"}]})";
}

// The mesh names no material, which is why parts built from it have an empty material_name.
const std::string kQuadMesh = R"([{"name": "shell", "primitives": [{"attributes": {"POSITION": 0}, "indices": 3}]}])";

// Models go into the "model" subfolder, so that a file written straight into dir_ lies outside the
// model's folder but is still removed with the test.
class GearModel : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests apart when several run at once, in one process
    // or in many.
    dir_ = fs::temp_directory_path() / ("gear_model_test_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would otherwise leak its files
    // into this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "model");
  }
  // remove_all deletes a symbolic link itself and doesn't follow it, so the link back to dir_ that
  // one test makes does no harm here.
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is handed to the loader. Binary mode keeps raw buffer bytes unchanged, and a
    // second write to the same name replaces the first.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The parts of a one-node model whose node has these extras.
  std::vector<PartMeta> parts_with_extras(const std::string& extras, const std::string& node_fields = "") {
    // node_fields is pasted straight after the extras value, so it has to begin with a comma, as
    // in `, "translation": [0, 5, 0]`.
    const auto mesh =
        load_gear_model(write("model/gear.gltf",
                              gltf(R"([{"name": "n", "mesh": 0, "extras": )" + extras + node_fields + "}]", kQuadMesh)),
                        {}, {});
    // An ASSERT can't be used in a function that returns a value. The failure is recorded and an
    // empty list returned, which callers notice by their size check or by at(0) throwing.
    if (!mesh) ADD_FAILURE() << mesh.error();
    return mesh ? mesh->metas : std::vector<PartMeta>{};
  }

  fs::path dir_;
};

TEST_F(GearModel, ANodeWithoutAManifestGetsTheDefaults) {
  // The four forms are no object at all, a JSON string whose text is not JSON, an object without
  // keys, and an array. None of them may stop the part from loading.
  for (const std::string extras : {"null", R"("{not json")", "{}", "[1, 2]"}) {
    const auto parts = parts_with_extras(extras, R"(, "translation": [3, 7, 4])");
    ASSERT_EQ(parts.size(), 1u) << extras;
    const PartMeta& p = parts[0];
    // The default start offset is 0.25 long and points away from the vertical axis, with the
    // height left out: (3, 4) has length 5, so the direction is (0.6, 0.8) and the offset (0.15,
    // 0, 0.2).
    EXPECT_EQ(p.assemble_from, (Vec3{0.15f, 0.0f, 0.2f})) << extras;
    EXPECT_EQ(p.laser_origin, (Vec3{3, 7, 4}));
    // The position is the node's origin, not the middle of its quad, which would be (3.5, 7.5, 4).
    EXPECT_EQ(p.position, (Vec3{3, 7, 4}));
    EXPECT_EQ(p.laser_dir, (Vec3{0, 0, 1}));
    EXPECT_FALSE(p.hover);
    EXPECT_EQ(p.hover_amp, 0.0f);
    EXPECT_EQ(p.assemble_order, 0);
    EXPECT_FALSE(p.laser);
    EXPECT_FALSE(p.spin_axis || p.fold_axis || p.look_axis || p.aperture || p.hinge || p.pump_offset || p.shutter);
    EXPECT_EQ(p.emissive_group, -1);
    EXPECT_EQ(p.node_name, "n");
    EXPECT_EQ(p.mesh_name, "shell");
    EXPECT_EQ(p.material_name, "");
  }
  // On the vertical axis the pieces come from the front.
  EXPECT_EQ(parts_with_extras("{}", R"(, "translation": [0, 5, 0])").at(0).assemble_from, (Vec3{0, 0, 0.25f}));
}

// Each row states only how its extras make a part differ from one with empty extras. A row with an
// empty change says that the value is ignored or ends up equal to the default.
TEST_F(GearModel, ManifestValueForms) {
  struct Row {
    std::string extras;
    std::function<void(PartMeta&)> change;  // applied to the part of "{}"
  };
  // A vector of the wrong length is dropped as a whole, and so is an axis of zero length. For the
  // laser, "laser_emitter": false outranks "laser": true.
  const std::vector<Row> rows{
      {R"({"assemble_from": [1, 2]})", [](PartMeta&) {}},
      {R"({"assemble_from": [1, "x", 2]})",
       [](PartMeta& p) {
         // With the right length, an element that is not a number reads as 0 and the others are
         // kept.
         p.assemble_from = {1, 0, 2};
       }},
      {R"({"spin_axis": [0, 0, 0]})", [](PartMeta&) {}},
      {R"({"spin_axis": [0, 2, 0]})",
       [](PartMeta& p) {
         // Axes are brought to unit length, here from 2 to 1.
         p.spin_axis = Vec3{0, 1, 0};
       }},
      {R"({"laser_emitter": false, "laser": true})", [](PartMeta&) {}},
      {R"({"laser_emitter": "yes", "laser": true})", [](PartMeta& p) { p.laser = true; }},
      {R"({"laser": 0.6, "hover": true, "hover_amp": -2, "assemble_order": 1e30})",
       [](PartMeta& p) {
         // Any number but zero should count as true here, as 0.6 does. The negative hover_amp
         // needs no line, because it ends at 0, the default.
         p.laser = true;
         p.hover = true;
         // 1e30 doesn't fit a 64-bit integer, so the order stops at the largest one instead of
         // overflowing.
         p.assemble_order = std::numeric_limits<std::int64_t>::max();
       }},
      {R"({"aperture": true})",
       [](PartMeta& p) {
         // A bare true turns the aperture on with its default axis and its default limits.
         p.aperture = Aperture{{0, 0, 1}, 0.25f, 1.15f};
       }},
      {R"({"hinge_point": [0, 1, 0], "flap_axis": [1, 0, 0], "flap_deg": 30})",
       [](PartMeta& p) {
         p.hinge = Hinge{{0, 1, 0}, HingeKind::Flap, {1, 0, 0}, 30};
       }},
      {R"({"hinge_point": [0, 1, 0], "flap_axis": [1, 0, 0], "flap_deg": 30, "blink_axis": [0, 0, 3], "blink_deg": true})",
       [](PartMeta& p) {
         // When both a flap and a blink are given, the blink wins. Its axis (0, 0, 3) is brought
         // to unit length, and true read as a number is 1.
         p.hinge = Hinge{{0, 1, 0}, HingeKind::Blink, {0, 0, 1}, 1};
       }},
      {R"({"hinge_point": [0, 1, 0], "fold_axis": [1, 0, 0]})",
       [](PartMeta& p) {
         // A hinge point with just a fold axis makes no hinge: want.hinge stays empty, and
         // compare() checks that.
         p.fold_axis = Vec3{1, 0, 0};
       }},
      {R"({"kick_pump": true})",
       [](PartMeta& p) {
         p.pump_offset = Vec3{0, 0, 0.01f};
       }},
      {R"({"shutter_blade": 1})",
       [](PartMeta& p) {
         // The number 1 switches the shutter on just as true would, with the default axis and
         // closing angle. The emissive_group rows that follow show truncation first, 2.9 to 2, and
         // then a clamp to the range -1 to 3.
         p.shutter = Shutter{{0, 0, 1}, 26};
       }},
      {R"({"emissive_group": 7})", [](PartMeta& p) { p.emissive_group = 3; }},
      {R"({"emissive_group": -4})", [](PartMeta& p) { p.emissive_group = -1; }},
      {R"({"emissive_group": 2.9})", [](PartMeta& p) { p.emissive_group = 2; }},
      {R"({"emissive_group": true})", [](PartMeta& p) { p.emissive_group = 1; }},
      {R"({"emissive_group": 1e12})", [](PartMeta& p) { p.emissive_group = 3; }},
  };
  // The reference part comes from the loader itself, so the defaults are not written out a second
  // time here.
  const PartMeta plain = parts_with_extras("{}").at(0);
  // Presence is compared before contents, so once the has_value() checks agree, testing a's
  // optional is enough to dereference both. Positions, names and surfaces are left out, as no row
  // changes them; a row for a new field needs that field added here.
  const auto compare = [](const PartMeta& a, const PartMeta& b) {
    return std::tie(a.assemble_from, a.laser_dir, a.hover_amp, a.assemble_order, a.hover, a.laser, a.spin_axis,
                    a.fold_axis, a.look_axis,
                    a.emissive_group) == std::tie(b.assemble_from, b.laser_dir, b.hover_amp, b.assemble_order, b.hover,
                                                  b.laser, b.spin_axis, b.fold_axis, b.look_axis, b.emissive_group) &&
           a.aperture.has_value() == b.aperture.has_value() && a.hinge.has_value() == b.hinge.has_value() &&
           a.pump_offset == b.pump_offset && a.shutter.has_value() == b.shutter.has_value() &&
           (!a.aperture || (a.aperture->axis == b.aperture->axis && a.aperture->min == b.aperture->min &&
                            a.aperture->max == b.aperture->max)) &&
           (!a.hinge || (a.hinge->point == b.hinge->point && a.hinge->kind == b.hinge->kind &&
                         a.hinge->axis == b.hinge->axis && a.hinge->amount == b.hinge->amount)) &&
           (!a.shutter || (a.shutter->axis == b.shutter->axis && a.shutter->close_deg == b.shutter->close_deg));
  };
  for (const Row& row : rows) {
    // A fresh copy for each row keeps one row's change out of the next.
    PartMeta want = plain;
    row.change(want);
    const auto parts = parts_with_extras(row.extras);
    ASSERT_EQ(parts.size(), 1u) << row.extras;
    EXPECT_TRUE(compare(parts[0], want)) << row.extras;
  }
}

// Points have the origin subtracted and are then divided by the scale, while lengths and offsets
// are just divided.
TEST_F(GearModel, ScaleAndOriginNormaliseLengthsAndPoints) {
  const auto mesh = load_gear_model(
      write(
          "model/gear.gltf",
          gltf(R"([{"mesh": 0, "translation": [4, 0, 0], "extras": {"kick_pump": true, "hover_amp": 1}}])", kQuadMesh)),
      Normalisation{{2, 0, 0}, 2.0f}, {});
  // The text after << is evaluated only when the check fails, so error() is not called on a model
  // that loaded.
  ASSERT_TRUE(mesh) << mesh.error();
  const PartMeta& p = mesh->metas.at(0);
  // (4 - 2) / 2 = 1. The lengths below are halved: the default offset 0.25 to 0.125, and the
  // pump's 0.01 to 0.005.
  EXPECT_EQ(p.position, (Vec3{1, 0, 0}));
  EXPECT_EQ(p.assemble_from, (Vec3{0.125f, 0, 0}));
  EXPECT_EQ(p.hover_amp, 0.5f);
  EXPECT_EQ(p.pump_offset, (Vec3{0, 0, 0.005f}));
  // Vertices carry the node's translation too: corner 1 of the quad is at 1 + 4 = 5, and (5 - 2) /
  // 2 = 1.5.
  EXPECT_EQ(mesh->vertices.at(1).position, (Vec3{1.5f, 0, 0}));
}

TEST_F(GearModel, SurfacesAndEmissiveGroupsFromMaterialMeshAndNode) {
  const std::string materials =
      R"([{"name": "Lit", "emissiveFactor": [0, 0.2, 0], "extras": {"sv_behaviour": "scan", "sv_tiles": true}},)"
      R"( {"name": "Dark", "extras": {"sv_group": 2}}, {"name": "Black"}])";
  const std::string meshes = R"([{"name": "m", "extras": {"sv_rate": 3}, "primitives": [)"
                             R"({"attributes": {"POSITION": 0}, "indices": 3, "material": 0},)"
                             R"( {"attributes": {"POSITION": 0}, "indices": 3, "material": 1},)"
                             R"( {"attributes": {"POSITION": 0}, "indices": 3, "material": 2}]}])";
  const auto mesh = load_gear_model(
      write("model/gear.gltf",
            gltf(R"([{"name": "n", "mesh": 0, "extras": {"sv_behaviour": "flicker", "emissive_group": 1}}])", meshes,
                 materials)),
      {}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  // One node with three primitives gives three parts, in the order of the primitives, so a part's
  // index here is also its material's index.
  ASSERT_EQ(mesh->metas.size(), 3u);
  EXPECT_EQ(mesh->metas[0].surface.behaviour, render::gear::Behaviour::Flicker);  // node over material
  EXPECT_TRUE(mesh->metas[0].surface.tiles);                                              // kept from the material
  EXPECT_EQ(mesh->metas[0].surface.rate, 3.0f);                                           // from the mesh
  EXPECT_EQ(mesh->metas[0].emissive_group, 1);  // the node's group before the emissive colour
  EXPECT_EQ(mesh->metas[1].emissive_group, 2);  // the material's sv_group over the node's
  EXPECT_EQ(mesh->metas[1].material_name, "Dark");

  const auto plain = [&](const std::string& material) {
    const auto m = load_gear_model(
        write("model/plain.gltf",
              gltf(R"([{"mesh": 0}])",
                   R"([{"primitives": [{"attributes": {"POSITION": 0}, "indices": 3, "material": 0}]}])",
                   "[" + material + "]")),
        {}, {});
    EXPECT_TRUE(m) << m.error();
    // -99 lies outside the range of groups, so a failed load can't pass for an expected value.
    return m ? m->metas.at(0).emissive_group : -99;
  };
  // With no group named anywhere, a material that emits some colour falls into group 0 and a black
  // one into none, -1.
  EXPECT_EQ(plain(R"({"emissiveFactor": [0, 0.2, 0]})"), 0);
  EXPECT_EQ(plain(R"({"emissiveFactor": [0, 0, 0]})"), -1);
}

TEST_F(GearModel, MaterialLanesAreClamped) {
  const std::string material =
      R"([{"extensions": {"KHR_materials_transmission": {"transmissionFactor": 2},)"
      R"( "KHR_materials_clearcoat": {"clearcoatFactor": -1, "clearcoatRoughnessFactor": 0.5},)"
      R"( "KHR_materials_sheen": {"sheenColorFactor": [-3, 0.25, 0.5]}}}])";
  const auto mesh = load_gear_model(
      write("model/gear.gltf",
            gltf(R"([{"mesh": 0}])",
                 R"([{"primitives": [{"attributes": {"POSITION": 0}, "indices": 3, "material": 0}]}])", material)),
      {}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  const PartMeta& p = mesh->metas.at(0);
  EXPECT_EQ(p.transmission, 1.0f);
  EXPECT_EQ(p.clearcoat, 0.0f);
  EXPECT_EQ(p.clearcoat_roughness, 0.5f);
  // Three colour channels become one value, the largest: of -3, 0.25 and 0.5 that is 0.5.
  EXPECT_EQ(p.sheen, 0.5f);
}

TEST_F(GearModel, APrimitiveThatCannotBeReadIsSkippedAndTheNextLoads) {
  const std::string meshes =
      R"([{"primitives": [{"attributes": {"POSITION": 0}, "indices": 2},)"  // an index equal to the count
      R"( {"attributes": {"POSITION": 0}, "indices": 4},)"                  // indices stored as floats
      R"( {"attributes": {"POSITION": 0}, "indices": 3, "mode": 1},)"       // lines
      R"( {"attributes": {"NORMAL": 0}, "indices": 3},)"                    // no positions
      R"( {"attributes": {"POSITION": 0}, "indices": 3}]}])";
  const auto mesh = load_gear_model(write("model/gear.gltf", gltf(R"([{"mesh": 0}])", meshes)), {}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  // Each of the first four primitives has one fault of its own, so a lost check shows up as an
  // extra part or a failed load.
  ASSERT_EQ(mesh->parts.size(), 1u);
  EXPECT_EQ(mesh->parts[0].index_count, 6u);
  EXPECT_EQ(mesh->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh->vertices.size(), 7u);  // without texture coordinates each reads (0, 0)
}

// The mesh asks for shards and uses the indices of both the quad and the triangle. These share no
// vertex, so each node yields two islands, and with them two parts.
TEST_F(GearModel, IslandSeedsDependOnlyOnTheNodeIndexAndIslandPosition) {
  const std::string shards =
      R"([{"extras": {"sv_shards": true}, "primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}])";
  const auto seeds = [&](const std::string& nodes, std::size_t node) {
    const auto mesh = load_gear_model(write("model/gear.gltf", gltf(nodes, shards)), {}, {});
    std::vector<std::uint64_t> out;
    if (!mesh) {
      ADD_FAILURE() << mesh.error();
      return out;
    }
    // value() throws if a part has no seed, which also fails the test.
    for (const PartMeta& p : mesh->metas)
      if (p.node_index == node) out.push_back(p.island_seed.value());
    return out;
  };
  const auto first = seeds(R"([{"mesh": 0, "children": [1]}, {"mesh": 0}])", 1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]);
  // Node 0 has lost its mesh, and node 1 has been moved and given extras, yet the seeds stay the
  // same. They can't depend on how many parts come before, on placement or on behaviour.
  EXPECT_EQ(seeds(R"([{"children": [1]}, {"mesh": 0, "translation": [9, 9, 9], "extras": {"hover": true}}])", 1),
            first);
  EXPECT_NE(seeds(R"([{"mesh": 0}])", 0), first);
  // One island: no seed.
  EXPECT_FALSE(parts_with_extras("{}").at(0).island_seed);
}

TEST_F(GearModel, ANodeGraphThatLoopsLoadsEachNodeOnce) {
  // In the first graph the two nodes are each other's child; in the second each node lists itself.
  // A walk that didn't remember visited nodes would not end.
  for (const std::string nodes : {R"([{"mesh": 0, "children": [1]}, {"mesh": 0, "children": [0]}])",
                                  R"([{"mesh": 0, "children": [0, 1]}, {"mesh": 0, "children": [1]}])"}) {
    const auto mesh = load_gear_model(write("model/gear.gltf", gltf(nodes, kQuadMesh)), {}, {});
    ASSERT_TRUE(mesh) << mesh.error();
    ASSERT_EQ(mesh->metas.size(), 2u) << nodes;
    EXPECT_EQ(mesh->metas[0].node_index, 0u);
    EXPECT_EQ(mesh->metas[1].node_index, 1u);
  }
}

TEST_F(GearModel, BuffersLoadOnlyFromInsideTheModelsFolder) {
  const auto bytes = geometry();
  // Built from iterators, the string keeps the zero bytes that the floats are full of; a C string
  // would stop at the first.
  const std::string raw(bytes.begin(), bytes.end());
  write("outside.bin", raw);
  write("model/inside.bin", raw);
  // "up/outside.bin" has no ".." step and still leads out through this link, so a check of the
  // name's text alone would let it pass.
  fs::create_directory_symlink(dir_, dir_ / "model" / "up");
  EXPECT_TRUE(load_gear_model(write("model/ok.gltf", gltf(R"([{"mesh": 0}])", kQuadMesh, "[]", "inside.bin")), {}, {}));
  // An absolute name is looked for below the model's folder, where it is not.
  for (const auto& [uri, why] : std::vector<std::pair<std::string, std::string>>{
           {"../outside.bin", "refused a file outside the model's folder"},
           {"up/outside.bin", "refused a file outside the model's folder"},
           {(dir_ / "outside.bin").string(), "File not found"}}) {
    const fs::path path = write("model/bad.gltf", gltf(R"([{"mesh": 0}])", kQuadMesh, "[]", uri));
    const auto mesh = load_gear_model(path, {}, {});
    ASSERT_FALSE(mesh) << uri;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the model's path.
    EXPECT_EQ(mesh.error().rfind(path.string() + ": ", 0), 0u) << mesh.error();
    EXPECT_NE(mesh.error().find(why), std::string::npos) << mesh.error();
  }
}

TEST_F(GearModel, AModelWithoutTrianglesFails) {
  const fs::path path = write("model/empty.gltf", gltf(R"([{"name": "empty"}])", "[]"));
  EXPECT_EQ(load_gear_model(path, {}, {}).error(), path.string() + ": no triangle meshes");
  const fs::path missing = dir_ / "model" / "missing.gltf";
  // Just the path in front is checked for a missing file, not the wording after it.
  EXPECT_EQ(load_gear_model(missing, {}, {}).error().rfind(missing.string() + ": ", 0), 0u);
}

}  // namespace
