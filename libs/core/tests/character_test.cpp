// The character element record and the face of a mesh-particle element on
// the three roads.
#include "core/character.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using core::scene::Transform;
using core::visuals::Character;
using CharacterDrive = core::visuals::Drive;
using core::visuals::Face;

// The keys stand in the record's order, which is also the order of the positions in the array
// form. A new or moved key changes this text and the arrays below.
const std::string kCharacterKeys =
    "one of `src`, `drive`, `mocap`, `count`, `transform`, `size`, `color`, `color2`, `brightness`, `react`";
const std::string kFaceKeys = "one of `jaw`, `lips`, `brows`, `blink`, `sway`";
// The element count is part of the expected message, so it must grow with the record.
const std::string kCharacterStruct = "struct Character with 10 elements";

// Every position holds a value other than its default, so a field that was skipped or swapped
// while reading would show.
const std::string kFullCharacter =
    R"(["c.glb", "mocap", "m.bvh", 7, [[1, 2, 3], [4, 5, 6], 2], 0.5, 3, 4, 2, [["glow", "kick", 1]]])";
const std::string kFullFace = "[0.5, 0.25, 2, false, 0.125]";

TEST(CharacterRecords, TheRequiredKeysAloneTakeTheTablesDefaults) {
  // Only `src` and `count` come from the input. The other fields spell out the defaults, so
  // changing one in the record fails here.
  const Character want{.src = "c.glb",
                       .drive = CharacterDrive::Vocal,
                       .mocap = std::nullopt,
                       .count = 7,
                       .transform = Transform{},
                       .size = 0.02f,
                       .color = 1,
                       .color2 = 2,
                       .brightness = 1.0f,
                       .react = {}};
  for (const json::Road& road : core_test::kRoads) {
    // The object gives its keys in the reverse of the record's order, which must not matter.
    EXPECT_EQ(json::read<Character>(R"({"count": 7, "src": "c.glb"})", road), want);
    // "drive" and "mocap" stand between the two required keys.
    EXPECT_EQ(json::read<Character>(R"(["c.glb", "vocal", null, 7])", road), want);
  }
  core_test::expect_defaults(Face{.jaw = 1.0f, .lips = 1.0f, .brows = 1.0f, .blink = true, .sway = 0.08f});
}

TEST(CharacterRecords, ReadTheSameOnEveryRoad) {
  // The object rows have to give `src` and `count` because both are required. They use the empty
  // string and 0, and their lambdas leave those two fields alone, so the record they start from
  // must hold the same values.
  core_test::expect_values<Character>({
      {kFullCharacter,
       [](Character& c) {
         // The values follow the positions of `kFullCharacter` one by one.
         c = Character{"c.glb", CharacterDrive::Mocap, "m.bvh", 7, Transform{{1, 2, 3}, {4, 5, 6}, 2}, 0.5f, 3, 4, 2,
                       {React{Target::Glow, Signal::Kick, 1.0f}}};
       }},
      // Drive and motion file are tied together by the scene's validation, not here.
      {R"({"src": "", "count": 0, "drive": "idle", "mocap": "m.bvh"})",
       [](Character& c) {
         c.drive = CharacterDrive::Idle;
         c.mocap = "m.bvh";
       }},
      {R"({"src": "", "count": 0, "drive": "mocap", "mocap": null})",
       [](Character& c) { c.drive = CharacterDrive::Mocap; }},
  });
  // The array of three shows that a shorter one is accepted when the remaining fields have
  // defaults: `blink` and `sway` keep theirs.
  core_test::expect_values<Face>({
      {kFullFace, [](Face& f) { f = Face{0.5f, 0.25f, 2, false, 0.125f}; }},
      {"[2, 2, 2]", [](Face& f) { f.jaw = f.lips = f.brows = 2; }},
      {R"({"blink": false})", [](Face& f) { f.blink = false; }},
  });
}

TEST(CharacterRecords, RefuseWhatTheyCannotHold) {
  // Each row names its reader, so one table can hold cases for both records.
  const auto character = read_as<Character>;
  const auto face = read_as<Face>;
  // Each row gives the message twice, with and without the position. The position counts
  // characters from 1 up to where reading stopped: in the first row the closing quote of `Drive`
  // is character 32. With both required keys absent, `{}` names `src`, the first in record order.
  // Numbers are not taken as booleans, so 0 for `blink` is refused.
  core_test::expect_outcomes({
      {character, R"({"src": "c", "count": 1, "Drive": "idle"})",
       "unknown field `Drive`, expected " + kCharacterKeys + at(32),
       "unknown field `Drive`, expected " + kCharacterKeys},
      {face, R"({"mouth": 1})", "unknown field `mouth`, expected " + kFaceKeys + at(8),
       "unknown field `mouth`, expected " + kFaceKeys},
      // Required keys: the array form reports where "count" stands, whatever its length.
      {character, "[]", "invalid length 0, expected " + kCharacterStruct + at(2),
       "invalid length 0, expected " + kCharacterStruct},
      {character, R"(["c"])", "invalid length 3, expected " + kCharacterStruct + at(5),
       "invalid length 3, expected " + kCharacterStruct},
      {character, R"(["c", "idle", null])", "invalid length 3, expected " + kCharacterStruct + at(19),
       "invalid length 3, expected " + kCharacterStruct},
      {character, R"({"count": 1})", "missing field `src`" + at(12), "missing field `src`"},
      {character, R"({"src": "c"})", "missing field `count`" + at(12), "missing field `count`"},
      {character, "{}", "missing field `src`" + at(2), "missing field `src`"},
      // Values.
      {character, R"({"src": "c", "count": -1})", "invalid value: integer `-1`, expected u32" + at(24),
       "invalid value: integer `-1`, expected u32"},
      {character, R"({"src": "c", "count": 1, "drive": "dance"})",
       "unknown variant `dance`, expected one of `vocal`, `tracking`, `mocap`, `idle`" + at(41),
       "unknown variant `dance`, expected one of `vocal`, `tracking`, `mocap`, `idle`"},
      {character, R"({"src": "c", "count": 1, "mocap": 2})", "invalid type: integer `2`, expected a string" + at(35),
       "invalid type: integer `2`, expected a string"},
      {face, R"({"blink": 0})", "invalid type: integer `0`, expected a boolean" + at(11),
       "invalid type: integer `0`, expected a boolean"},
      {face, "[1, 1, 1, 1]", "invalid type: integer `1`, expected a boolean" + at(11),
       "invalid type: integer `1`, expected a boolean"},
  });
}

}  // namespace
