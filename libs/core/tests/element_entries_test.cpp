// The element records as entries of a scene's element list: the tag taken
// out and the rest buffered, whether the list is read from text or from a
// value tree, so both roads meet buffered content.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "core/character.hpp"
#include "core/clip_layer.hpp"
#include "core/emitter.hpp"
#include "core/field.hpp"
#include "core/floor.hpp"
#include "core/fog.hpp"
#include "core/light.hpp"
#include "core/march.hpp"
#include "core/mesh_particles.hpp"
#include "core/orbit.hpp"
#include "core/particles.hpp"
#include "core/prism.hpp"
#include "core/ring_tunnel.hpp"
#include "core/tunnel.hpp"
#include "core/vfx.hpp"
#include "core/world.hpp"
#include "roads.hpp"

namespace core_test {

// The element kinds built so far, tagged as the scene's element list tags them.
using Entry = std::variant<core::visuals::Emitter, core::visuals::FogVolume, core::visuals::Light,
                           core::visuals::MeshParticles, core::visuals::Character,
                           core::visuals::World, core::visuals::Floor, core::scene::Field,
                           core::scene::Tunnel, core::scene::Particles, core::scene::ClipLayer,
                           core::vfx::Vfx, core::vfx::Orbit, core::march::MarchWorld,
                           core::prism::PrismField, core::tunnel::FractalTunnel>;

}  // namespace core_test

// Tags and variant alternatives are matched by position: the first tag belongs to Emitter, the
// last to FractalTunnel. A new element kind needs its tag at the same place in this list as its
// record has in `Entry`; swapped tags would read an entry as the wrong record.
template <>
inline constexpr auto json::shape<core_test::Entry> = json::internally_tagged<core_test::Entry>(
    "Element", "type", "emitter", "fog", "light", "mesh_particles", "character", "world", "floor", "field", "tunnel",
    "particles", "clip", "vfx", "orbit", "march_world", "prism_field", "fractal_tunnel");

namespace {

using core_test::at;
using core_test::Entry;
using core_test::read_as;

// One input that must fail, with the message it must give. The position is left out of `error`
// because only the text road reports one, and `expect_entry_errors` adds it there.
struct EntryRow {
  std::string json;
  std::string error;  // the same on both roads, with the position after the entry from text
};

// From text, the whole entry is buffered before its record is read, so the record's error is
// reported at the end of the entry and not at the faulty value. The expected position is therefore
// the length of the JSON, which holds only while a row is a single line with nothing after the
// entry. A value tree has no positions, so there the bare message is expected.
void expect_entry_errors(const std::vector<EntryRow>& rows) {
  for (const EntryRow& row : rows) {
    EXPECT_EQ(read_as<Entry>(row.json, json::kTextRoad), row.error + at(static_cast<int>(row.json.size())))
        << row.json;
    EXPECT_EQ(read_as<Entry>(row.json, json::kTreeRoad), row.error) << row.json;
  }
}

// In the array form the first item is the tag and is not counted. The tunnel row has ten values
// after "tunnel" where the record takes nine, so the message says 10 and 9, not 11 and 10. The
// rows for whole entries fill every field and add one extra 0, so a record that gains a field
// needs its row and both numbers updated. Nested arrays carry no tag, so all their items count: a
// `position` of [1, 2, 3, 4] has length 4 where 3 are expected.
TEST(ElementEntries, TooLongArraysCountTheRecordsKeysOnBothRoads) {
  expect_entry_errors({
      {R"(["emitter", 1, "flow", "sphere", 1, [0, 0, 0], 1, 4, 0.35, 0.5, 0.02, 0, 1, 2, 1, "lorenz", [], 0])",
       "invalid length 17, expected 16 elements in sequence"},
      {R"(["light", "spot", [0, 0, 0], [0, 0, 0], 1, 10, 30, false, 0, [], null, false, 0, "", [], 0])",
       "invalid length 15, expected 14 elements in sequence"},
      {R"(["fog", 0.04, 4, 0, 0.6, 0.5, 0.3, [], null, 0])", "invalid length 9, expected 8 elements in sequence"},
      {R"(["mesh_particles", "m", 1, {}, 0.02, 1, 2, 1, 0, 0, 0, null, [], 0, 0, null, 0, 0, null, 0])",
       "invalid length 19, expected 18 elements in sequence"},
      {R"(["character", "c", "vocal", null, 1, {}, 0.02, 1, 2, 1, [], 0])",
       "invalid length 11, expected 10 elements in sequence"},
      {R"(["world", "ocean", 0, 20, 1, 0.5, 0, {}, 0, 0, null, {}, [], 0])",
       "invalid length 13, expected 12 elements in sequence"},
      {R"(["floor", 0, 0, 0.15, 0.8, 0, 0, 0, 0, 0, 3, 0, 0, 0, [], 0])",
       "invalid length 15, expected 14 elements in sequence"},
      {R"(["field", "m", "ring", 1, 1, 1, 1, 0, 0, 0, {}, [], 0])",
       "invalid length 12, expected 11 elements in sequence"},
      {R"(["tunnel", 6, 1, 1, 1, 1, 0, 0, 0, [], 0])", "invalid length 10, expected 9 elements in sequence"},
      {R"(["particles", 1, 1, 1, 1, 1, [], [0, 0, 0], false, 0])", "invalid length 9, expected 8 elements in sequence"},
      {R"(["clip", "a", 1, "over", false, 0])", "invalid length 5, expected 4 elements in sequence"},
      {R"(["vfx", "", 0, "flipbook", null, null, null, 0.05, 1, 0, 1, 1, null, 30, false, 0, "head", [0, 0, 0], 0.3, )"
       R"(0, 0, 0, 2, 1, 0.04, {}, "bass", 0.5, 1, 0, [0, 0, 0], 0, {}, {}, {}, {}, 0])",
       "invalid length 36, expected 35 elements in sequence"},
      {R"(["orbit", 10, [], [1.7, 3.2], [0.05, 0.16], 1.15, 0, 0, 1, 0.6, "high", 0.25, "mid", 1, null, 0.025, 0.5, )"
       R"(0, 0.5, "mid", null, 0])",
       "invalid length 21, expected 20 elements in sequence"},
      {R"(["march_world", 0, [0, 0, 0], 1, [1, 2, 3, 4], [1, 2, 3, 4], 1, {}, [], {}, 0])",
       "invalid length 10, expected 9 elements in sequence"},
      {R"(["prism_field", 64, 10, 2, 2.2, 9, 0.22, 0.5, [0, 0], 0, 1, 0.04, 16, 3.2, 0.05, 2.2, 0.5, 1.2, 0.03, 0.6, )"
       R"(0.5, [1, 4, 6], {}, {}, {}, {}, 0, 2, 1, 1, 0, 0])",
       "invalid length 31, expected 30 elements in sequence"},
      {R"(["fractal_tunnel", 72, 48, 2.4, 6, 0.55, 0.1, 0.6, [0, 0], 0, 1, 4, 0.05, 0.6, 0.035, 2.5, 1.5, 0.06, 0.55, )"
       R"([1, 6, 2], {}, {}, {}, 2, 1, 0, null, 0])",
       "invalid length 27, expected 26 elements in sequence"},
      // Records nested in an entry are read from the same buffer.
      {R"({"type": "fog", "volume": [[0, 0, 0], 1, 2, 0, 0.15, 0]})",
       "invalid length 6, expected 5 elements in sequence"},
      {R"({"type": "light", "audio": ["bass", 1, 0.3, 0.06, 0.3, 0]})",
       "invalid length 6, expected 5 elements in sequence"},
      {R"({"type": "mesh_particles", "src": "m", "count": 1, "window": [0, 1, 0.3, "smooth", 0]})",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"type": "mesh_particles", "src": "m", "count": 1, "face": [1, 1, 1, true, 0.08, 0]})",
       "invalid length 6, expected 5 elements in sequence"},
      {R"({"type": "world", "kind": "city", "surface": [1, 2, 0, 0.5, 1, 0]})",
       "invalid length 6, expected 5 elements in sequence"},
      {R"({"type": "particles", "count": 1, "spread": 1, "speed": 1, "size": 1, "position": [1, 2, 3, 4]})",
       "invalid length 4, expected 3 elements in sequence"},
      {R"({"type": "vfx", "lattice": [5, 0.7, 0.9, 1]})", "invalid length 4, expected 3 elements in sequence"},
      {R"({"type": "prism_field", "glitch": {"bands": [1, 1, 1, 1, 1]}})",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"type": "fractal_tunnel", "held": [3, 0.35, 1]})", "invalid length 3, expected 2 elements in sequence"},
  });
}

// Buffering must not replace the errors a record gives by itself. An array that is too short names
// the struct, as in "struct Emitter with 16 elements", while one that is too long speaks only of
// elements in sequence.
TEST(ElementEntries, CarryTheRecordsOwnErrorsAndKeywordRules) {
  // In the row with two drives the message reports length 0, so it comes from the empty second
  // one: ["glow"] alone is already accepted as a drive. The row after it shows which key cannot be
  // left out, `to`.
  expect_entry_errors({
      {R"(["emitter"])", "invalid length 0, expected struct Emitter with 16 elements"},
      {R"({"type": "tunnel", "spacing": 1})", "missing field `radius`"},
      {R"({"type": "light", "kind": {"spot": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"type": "world", "kind": {}})", "invalid value: map, expected map with a single key"},
      {R"({"type": "world", "kind": null})", "invalid type: null, expected string or map"},
      {R"({"type": "march_world", "drives": [["glow"], []]})",
       "invalid length 0, expected struct Drive with 12 elements"},
      {R"({"type": "march_world", "drives": [{"from": "kick"}]})", "missing field `to`"},
      {R"({"type": "vfx", "kind": {"fire": 0}})", "invalid type: integer `0`, expected unit"},
      {R"({"type": "orbit", "kinds": [{}]})", "invalid value: map, expected map with a single key"},
  });
  // Inside an entry an empty object under a keyword is a unit, from text and from a tree.
  for (const json::Road& road : {json::kTextRoad, json::kTreeRoad}) {
    // The tag stands after `kind` here. An object's keys may come in any order, so the record can
    // be chosen only once the tag is found, and what was read before it has to be kept.
    const auto light = json::read<Entry>(R"({"kind": {"sun": {}}, "type": "light"})", road);
    // This has to be an ASSERT, because the next line dereferences the result and an entry that
    // failed to read holds no value.
    ASSERT_TRUE(light) << light.error().message;
    EXPECT_EQ(std::get<core::visuals::Light>(*light).kind, core::visuals::LightKind::Sun);
    // Without the tag, 500 is the first value of the record and lands in `count`; the fields after
    // it take their defaults.
    const auto emitter = json::read<Entry>(R"(["emitter", 500])", road);
    ASSERT_TRUE(emitter) << emitter.error().message;
    EXPECT_EQ(std::get<core::visuals::Emitter>(*emitter).count, 500u);
  }
  // Buffered from text, a repeated key reaches the record; a value tree keeps the last value.
  const std::string twice = R"({"type": "tunnel", "radius": 1, "spacing": 1, "speed": 1, "speed": 2})";
  // Both `speed` keys survive in the buffer, so the record itself refuses the second one, again
  // with the position at the end of the entry.
  EXPECT_EQ(read_as<Entry>(twice, json::kTextRoad), "duplicate field `speed`" + at(static_cast<int>(twice.size())));
  // The tree has already dropped the first `speed` before the entry is read, so the record sees
  // one key and has nothing to refuse.
  EXPECT_EQ(read_as<Entry>(twice, json::kTreeRoad), "ok");
}

// An entry holding only its tag is the record of defaults; inside an entry a
// keyword's unit may be an empty object, and a named map keeps a repeated
// name's later value, though the entry keeps the repeat from text.
TEST(ElementEntries, WorldLogicEntriesReadFromTheirBuffers) {
  using core::march::MarchWorld;
  // Both roads run through the same checks, so each failure message carries the road's name;
  // without it a failure would not show which road broke.
  for (const json::Road& road : {json::kTextRoad, json::kTreeRoad}) {
    const std::string name = core_test::road_name(road);
    // Comparing with a whole `Entry` checks two things at once: variants are equal only if they
    // hold the same alternative and that record's fields are equal. A tag matched to the wrong
    // record fails here even if both records are all defaults.
    EXPECT_EQ(json::read<Entry>(R"({"type": "vfx"})", road), Entry(core::vfx::Vfx{})) << name;
    EXPECT_EQ(json::read<Entry>(R"(["orbit"])", road), Entry(core::vfx::Orbit{})) << name;
    EXPECT_EQ(json::read<Entry>(R"({"type": "march_world"})", road), Entry(MarchWorld{})) << name;
    EXPECT_EQ(json::read<Entry>(R"(["prism_field"])", road), Entry(core::prism::PrismField{})) << name;
    EXPECT_EQ(json::read<Entry>(R"({"type": "fractal_tunnel"})", road), Entry(core::tunnel::FractalTunnel{}))
        << name;

    // The empty object after "fire" stands for a keyword without a value. The same place with a 0
    // inside is refused in the test above, so only the empty object may be taken as a unit.
    const auto fire = json::read<Entry>(R"({"type": "vfx", "kind": {"fire": {}}})", road);
    ASSERT_TRUE(fire) << name << ": " << fire.error().message;
    EXPECT_EQ(std::get<core::vfx::Vfx>(*fire).kind, core::vfx::VfxKind::Fire) << name;

    // `params` is a map with free names, not a record with fixed fields, so a repeated name is no
    // error. From text both `gap` values reach the map and 2 replaces 1; from a tree only the 2 is
    // left to read. Both roads end with the single pair `gap` and 2.
    const auto params = json::read<Entry>(R"({"type": "march_world", "params": {"gap": 1, "gap": 2}})", road);
    ASSERT_TRUE(params) << name << ": " << params.error().message;
    EXPECT_EQ(std::get<MarchWorld>(*params).params, (core::march::Params{{"gap", 2.0f}})) << name;
  }
}

}  // namespace
