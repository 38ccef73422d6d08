// The world element with its surface, and the floor element, on the three
// roads.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/floor.hpp"
#include "core/world.hpp"
#include "record_values.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using core::scene::Transform;
using core::visuals::Floor;
using core::visuals::Surface;
using core::visuals::World;
using core::visuals::WorldKind;

// Twelve keys in array order. Only `kind` is required, yet the refusal of an empty array speaks of
// 12 elements, since it counts the whole record.
const std::string kWorldKeys =
    "one of `kind`, `seed`, `size`, `height`, `detail`, `flow`, `surface`, `build_from`, `build_bars`, `build_at`, "
    "`transform`, `react`";
const std::string kSurfaceKeys = "one of `color`, `accent`, `metallic`, `roughness`, `glow`";
const std::string kFloorKeys =
    "one of `height`, `color`, `roughness`, `reflect`, `ripple`, `grid`, `lane`, `line`, `tint`, `tile`, `patch`, "
    "`grime`, `cracks`, `react`";
const std::string kWorldKinds =
    "one of `terrain`, `crystals`, `growth`, `tunnel`, `city`, `blob`, `pillars`, `ocean`, `ribbons`, `lattice`, "
    "`monoliths`";

// The same surface numbers stand inside kFullWorld, and kFullSurfaceRecord is the expected record
// for both, so the three change together.
const std::string kFullSurface = "[3, 4, 1, 0.25, 2]";
// The seed is 2^64 - 1, the largest u64. A double cannot hold it and would round it to 2^64, so an
// exact match shows that whole numbers are not read through floating point.
const std::string kFullWorld =
    R"(["monoliths", 18446744073709551615, 10, 2, 0.25, 0.5, [3, 4, 1, 0.25, 2], 1, 2, 8, [[1, 2, 3], [4, 5, 6], 2], )"
    R"([["glow", "kick", 1]]])";
// From ripple to cracks the values run from 1 to 9, so one that lands a field too early or too
// late compares unequal. The closing list is the written form of kGlowOnKick.
const std::string kFullFloor = R"([1, 3, 0.5, 0.25, 1, 2, 3, 4, 5, 6, 7, 8, 9, [["glow", "kick", 1]]])";

constexpr Surface kFullSurfaceRecord{3, 4, 1, 0.25f, 2};
using core_test::kGlowOnKick;

// A World cannot be read from an empty entry, as `kind` has no default, so the smallest texts that
// name a kind are compared road by road instead. Surface and Floor have defaults throughout and
// take the shared check.
TEST(WorldAndFloorRecords, MinimalEntriesTakeTheTablesDefaults) {
  const World ocean{.kind = WorldKind::Ocean,
                    .seed = 0,
                    .size = 20.0f,
                    .height = 1.0f,
                    .detail = 0.5f,
                    .flow = 0.0f,
                    .surface = Surface{.color = 1, .accent = 2, .metallic = 0.0f, .roughness = 0.5f, .glow = 1.0f},
                    .build_from = 0.0f,
                    .build_bars = 0.0f,
                    .build_at = std::nullopt,
                    .transform = Transform{},
                    .react = {}};
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<World>(R"({"kind": "ocean"})", road), ocean);
    // A one-value array stops after kind, and the other eleven fields take the same defaults as in
    // the object form.
    EXPECT_EQ(json::read<World>(R"(["ocean"])", road), ocean);
  }
  core_test::expect_defaults(ocean.surface);
  // The floor's colour is 0, not 1 as in the other elements.
  core_test::expect_defaults(Floor{.height = 0.0f,
                                   .color = 0,
                                   .roughness = 0.15f,
                                   .reflect = 0.8f,
                                   .ripple = 0.0f,
                                   .grid = 0.0f,
                                   .lane = 0.0f,
                                   .line = 0.0f,
                                   .tint = 0.0f,
                                   .tile = 3.0f,
                                   .patch = 0.0f,
                                   .grime = 0.0f,
                                   .cracks = 0.0f,
                                   .react = {}});
}

TEST(WorldAndFloorRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<Surface>({{kFullSurface, [](Surface& s) { s = kFullSurfaceRecord; }}});
  // The terrain row edits just the metallic value, so the record the edits start from already has
  // the terrain kind. Null for build_at gives the same none as leaving it out.
  core_test::expect_values<World>({
      {kFullWorld,
       [](World& w) {
         w = World{WorldKind::Monoliths, std::numeric_limits<std::uint64_t>::max(), 10, 2, 0.25f, 0.5f,
                   kFullSurfaceRecord, 1, 2, 8.0f, Transform{{1, 2, 3}, {4, 5, 6}, 2}, {kGlowOnKick}};
       }},
      {R"({"kind": "terrain", "surface": {"metallic": 1}, "build_at": null})",
       [](World& w) { w.surface.metallic = 1.0f; }},
      {R"({"kind": {"lattice": null}, "build_at": 8})",
       [](World& w) {
         // `{"lattice": null}` is the object form of the variant, and the whole number 8 becomes
         // 8.0 in the optional float.
         w.kind = WorldKind::Lattice;
         w.build_at = 8.0f;
       }},
  });
  core_test::expect_values<Floor>({
      {kFullFloor, [](Floor& f) { f = Floor{1, 3, 0.5f, 0.25f, 1, 2, 3, 4, 5, 6, 7, 8, 9, {kGlowOnKick}}; }},
      {R"({"color": 900})", [](Floor& f) { f.color = 900; }},  // checked against the palette by validation
  });
}

// Where another key is under test the world rows also give `kind`, so its absence cannot be the
// reason for a refusal.
TEST(WorldAndFloorRecords, RefuseWhatTheyCannotHold) {
  const auto world = read_as<World>;
  const auto surface = read_as<Surface>;
  const auto floor = read_as<Floor>;
  // Null is accepted for build_at but not for seed or surface, which have defaults yet no empty
  // state. A quoted `"8"` is not turned into a number, and the message names the inner type f32. A
  // react entry has no defaults to fill in: `["glow", "kick"]` lacks its third value and is
  // refused at the bracket that closes it, column 27.
  core_test::expect_outcomes({
      {world, R"({"kind": "city", "colour": 1})", "unknown field `colour`, expected " + kWorldKeys + at(25),
       "unknown field `colour`, expected " + kWorldKeys},
      {surface, R"({"emissive": 1})", "unknown field `emissive`, expected " + kSurfaceKeys + at(11),
       "unknown field `emissive`, expected " + kSurfaceKeys},
      {floor, R"({"Height": 1})", "unknown field `Height`, expected " + kFloorKeys + at(9),
       "unknown field `Height`, expected " + kFloorKeys},
      // The one required key.
      {world, R"({"seed": 1})", "missing field `kind`" + at(11), "missing field `kind`"},
      {world, "[]", "invalid length 0, expected struct World with 12 elements" + at(2),
       "invalid length 0, expected struct World with 12 elements"},
      // Values.
      {world, R"({"kind": "sea"})", "unknown variant `sea`, expected " + kWorldKinds + at(14),
       "unknown variant `sea`, expected " + kWorldKinds},
      {world, R"({"kind": "city", "seed": -1})", "invalid value: integer `-1`, expected u64" + at(27),
       "invalid value: integer `-1`, expected u64"},
      {world, R"({"kind": "city", "seed": 1.0})", "invalid type: floating point `1.0`, expected u64" + at(28),
       "invalid type: floating point `1.0`, expected u64"},
      {world, R"({"kind": "city", "seed": null})", "invalid type: null, expected u64" + at(29),
       "invalid type: null, expected u64"},
      // The surface has no optional form.
      {world, R"({"kind": "city", "surface": null})", "invalid type: null, expected struct Surface" + at(32),
       "invalid type: null, expected struct Surface"},
      {world, R"({"kind": "city", "surface": {"accent": 2.5}})",
       "invalid type: floating point `2.5`, expected usize" + at(42),
       "invalid type: floating point `2.5`, expected usize"},
      {world, R"({"kind": "city", "build_at": "8"})", R"(invalid type: string "8", expected f32)" + at(32),
       R"(invalid type: string "8", expected f32)"},
      {floor, R"({"color": -1})", "invalid value: integer `-1`, expected usize" + at(12),
       "invalid value: integer `-1`, expected usize"},
      {floor, R"({"react": [["glow", "kick"]]})", "invalid length 2, expected struct React with 3 elements" + at(27),
       "invalid length 2, expected struct React with 3 elements"},
  });
}

}  // namespace
