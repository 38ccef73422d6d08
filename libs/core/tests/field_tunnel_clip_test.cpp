// The field, tunnel, particles and clip element records on the three roads.
#include <gtest/gtest.h>

#include <string>

#include "core/clip_layer.hpp"
#include "core/field.hpp"
#include "core/particles.hpp"
#include "core/ring_tunnel.hpp"
#include "record_values.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::features::Signal;
using core::scene::Blend;
using core::scene::ClipLayer;
using core::scene::Field;
using core::scene::Layout;
using core::scene::Particles;
using core::scene::React;
using core::scene::Target;
using core::scene::Transform;
using core::scene::Tunnel;

// Whole refusal messages are compared, so these lists follow the key order of each record and
// change along with it.
const std::string kFieldKeys =
    "one of `mesh`, `layout`, `count`, `radius`, `size`, `color`, `glow`, `spin`, `flow`, `transform`, `react`";
const std::string kTunnelKeys =
    "one of `sides`, `radius`, `spacing`, `speed`, `color`, `glow`, `twist`, `wobble`, `react`";
const std::string kParticlesKeys = "one of `count`, `spread`, `speed`, `size`, `color`, `react`, `position`, `follow`";
const std::string kClipKeys = "one of `src`, `opacity`, `blend`, `loop`";
const std::string kLayouts = "one of `ring`, `grid`, `sphere`, `helix`, `spiral`, `scatter`, `wall`";
// The count takes in fields that have a default, so it is the full length of the array form and
// not the shortest one accepted.
const std::string kTunnelStruct = "struct Tunnel with 9 elements";

// The layout is given by name and the transform as a nested array of position-like triples and one
// number, so one text reaches through the nested records too.
const std::string kFullField =
    R"(["m", "wall", 12, 3, 0.5, 4, 1, 2, 3, [[1, 2, 3], [4, 5, 6], 2], [["glow", "kick", 1]]])";
const std::string kFullTunnel = R"([8, 2, 1, 0.5, 3, 1, 2, 0.25, [["glow", "kick", 1]]])";
// The react list stands before the position and the follow flag, unlike in Field and Tunnel, where
// it comes last. Array entries depend on that place.
const std::string kFullParticles = R"([100, 2, 1, 0.5, 3, [["glow", "kick", 1]], [1, 2, 3], true])";
const std::string kFullClip = R"(["a.mp4", 0.5, "screen", true])";

using core_test::kGlowOnKick;

TEST(FieldTunnelClipRecords, MinimalEntriesTakeTheTablesDefaults) {
  // The first five values come from the texts below, as those keys are required. The rest, from
  // the colour 1 to the empty react list, are what the reader fills in.
  const Field field{.mesh = "m",
                    .layout = Layout::Ring,
                    .count = 12,
                    .radius = 3.0f,
                    .size = 0.5f,
                    .color = 1,
                    .glow = 0.0f,
                    .spin = 0.0f,
                    .flow = 0.0f,
                    .transform = Transform{},
                    .react = {}};
  // The sides have a default of 6, yet they come first in the record. An object may leave them
  // out, but an array has to state them to reach the radius, which is why the array text below
  // starts with 6.
  const Tunnel tunnel{.sides = 6,
                      .radius = 2.0f,
                      .spacing = 1.0f,
                      .speed = 0.5f,
                      .color = 1,
                      .glow = 0.0f,
                      .twist = 0.0f,
                      .wobble = 0.0f,
                      .react = {}};
  // Four keys are given and four are filled in, with the position at the origin and follow off.
  const Particles particles{.count = 100,
                            .spread = 2.0f,
                            .speed = 1.0f,
                            .size = 0.5f,
                            .color = 1,
                            .react = {},
                            .position = {0.0f, 0.0f, 0.0f},
                            .follow = false};
  // The source alone is enough for a clip, so `["a"]` is a complete array form.
  const ClipLayer clip{.src = "a", .opacity = 1.0f, .blend = Blend::Over, .loop = false};
  // The object and array forms are held to the same expected record on each road, so a default
  // that applied to one form alone would show.
  for (const json::Road& road : core_test::kRoads) {
    EXPECT_EQ(json::read<Field>(R"(["m", "ring", 12, 3, 0.5])", road), field);
    EXPECT_EQ(json::read<Field>(R"({"mesh": "m", "layout": "ring", "count": 12, "radius": 3, "size": 0.5})", road),
              field);
    EXPECT_EQ(json::read<Tunnel>(R"({"radius": 2, "spacing": 1, "speed": 0.5})", road), tunnel);
    EXPECT_EQ(json::read<Tunnel>("[6, 2, 1, 0.5]", road), tunnel);
    EXPECT_EQ(json::read<Particles>(R"({"count": 100, "spread": 2, "speed": 1, "size": 0.5})", road), particles);
    EXPECT_EQ(json::read<ClipLayer>(R"({"src": "a"})", road), clip);
    EXPECT_EQ(json::read<ClipLayer>(R"(["a"])", road), clip);
  }
}

TEST(FieldTunnelClipRecords, ReadTheSameOnEveryRoad) {
  // The second text shows that an empty mesh name and zero numbers are accepted as they are. The
  // edit sets the colour to 0 because the text replaces the default of 1, while the fields left
  // off the end keep their defaults.
  core_test::expect_values<Field>({
      {kFullField,
       [](Field& f) {
         f = Field{"m", Layout::Wall, 12, 3, 0.5f, 4, 1, 2, 3, Transform{{1, 2, 3}, {4, 5, 6}, 2}, {kGlowOnKick}};
       }},
      {R"(["", {"helix": null}, 0, 0, 0, 0])", [](Field& f) { f.layout = Layout::Helix; f.color = 0; }},
  });
  core_test::expect_values<Tunnel>({
      {kFullTunnel, [](Tunnel& t) { t = Tunnel{8, 2, 1, 0.5f, 3, 1, 2, 0.25f, {kGlowOnKick}}; }},
  });
  core_test::expect_values<Particles>({
      {kFullParticles,
       [](Particles& p) { p = Particles{100, 2, 1, 0.5f, 3, {kGlowOnKick}, {1, 2, 3}, true}; }},
  });
  // A blend reads from its name or from a one-key object holding null, and an empty source is
  // accepted.
  core_test::expect_values<ClipLayer>({
      {kFullClip, [](ClipLayer& c) { c = ClipLayer{"a.mp4", 0.5f, Blend::Screen, true}; }},
      {R"({"src": "", "blend": {"screen": null}})", [](ClipLayer& c) { c.blend = Blend::Screen; }},
  });
}

TEST(FieldTunnelClipRecords, RefuseWhatTheyCannotHold) {
  // An array cut short reports how many values it got, while an object names a key. `{"size": 1,
  // "mesh": "m"}` lacks the layout, the count and the radius, and the message names the layout.
  const auto field = read_as<Field>;
  // Both `[]` and `[8]` report length 1. The first value, the sides, has a default, so its absence
  // is passed over and reading fails at the radius, whose index is 1. ClipLayer starts with a
  // required key and so reports length 0 for `[]`.
  const auto tunnel = read_as<Tunnel>;
  // An unknown key is refused as soon as it is met, before any missing key: `{"colour": 1}` lacks
  // the required keys too, yet the message is about the colour. A fourth number in the position
  // gets a different message on each road; on the text road it points at character 31, the extra
  // value itself.
  const auto particles = read_as<Particles>;
  const auto clip = read_as<ClipLayer>;
  // Integers are strict about form and range. `6.0` is refused although it is whole, because it is
  // written as a float, and 4294967296 is 2^32, one more than a u32 holds. Null does not stand for
  // a default: a glow of null is refused, while a missing one is filled in.
  core_test::expect_outcomes({
      {field, R"({"Layout": "ring"})", "unknown field `Layout`, expected " + kFieldKeys + at(9),
       "unknown field `Layout`, expected " + kFieldKeys},
      {tunnel, R"({"radius": 1, "spacing": 1, "speed": 1, "depth": 1})",
       "unknown field `depth`, expected " + kTunnelKeys + at(47), "unknown field `depth`, expected " + kTunnelKeys},
      {particles, R"({"colour": 1})", "unknown field `colour`, expected " + kParticlesKeys + at(9),
       "unknown field `colour`, expected " + kParticlesKeys},
      {clip, R"({"src": "a", "alpha": 1})", "unknown field `alpha`, expected " + kClipKeys + at(20),
       "unknown field `alpha`, expected " + kClipKeys},
      // Required keys: the first one absent, in declaration order.
      {field, R"(["m", "ring", 12, 3])", "invalid length 4, expected struct Field with 11 elements" + at(20),
       "invalid length 4, expected struct Field with 11 elements"},
      {field, R"({"size": 1, "mesh": "m"})", "missing field `layout`" + at(24), "missing field `layout`"},
      {tunnel, "[]", "invalid length 1, expected " + kTunnelStruct + at(2),
       "invalid length 1, expected " + kTunnelStruct},
      {tunnel, "[8]", "invalid length 1, expected " + kTunnelStruct + at(3),
       "invalid length 1, expected " + kTunnelStruct},
      {tunnel, "[8, 2]", "invalid length 2, expected " + kTunnelStruct + at(6),
       "invalid length 2, expected " + kTunnelStruct},
      {tunnel, "[8, 2, 1]", "invalid length 3, expected " + kTunnelStruct + at(9),
       "invalid length 3, expected " + kTunnelStruct},
      {tunnel, R"({"spacing": 1})", "missing field `radius`" + at(14), "missing field `radius`"},
      {particles, R"([1, 2, 3])", "invalid length 3, expected struct Particles with 8 elements" + at(9),
       "invalid length 3, expected struct Particles with 8 elements"},
      {clip, "[]", "invalid length 0, expected struct ClipLayer with 4 elements" + at(2),
       "invalid length 0, expected struct ClipLayer with 4 elements"},
      // Values.
      {tunnel, R"([6.0, 1, 1, 1])", "invalid type: floating point `6.0`, expected u32" + at(4),
       "invalid type: floating point `6.0`, expected u32"},
      {tunnel, R"([-1, 1, 1, 1])", "invalid value: integer `-1`, expected u32" + at(3),
       "invalid value: integer `-1`, expected u32"},
      {tunnel, R"({"radius": 1, "spacing": 1, "speed": 1, "glow": null})",
       "invalid type: null, expected f32" + at(52), "invalid type: null, expected f32"},
      {field, R"(["m", "hex", 1, 1, 1])", "unknown variant `hex`, expected " + kLayouts + at(11),
       "unknown variant `hex`, expected " + kLayouts},
      {field, R"(["m", "ring", 4294967296, 1, 1])", "invalid value: integer `4294967296`, expected u32" + at(24),
       "invalid value: integer `4294967296`, expected u32"},
      {particles, R"([1, 1, 1, 1, 0, [], [1, 2]])", "invalid length 2, expected an array of length 3" + at(26),
       "invalid length 2, expected an array of length 3"},
      {particles, R"([1, 1, 1, 1, 0, [], [1, 2, 3, 4]])", "trailing characters" + at(31),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {particles, R"([1, 1, 1, 1, 0, [], [0, 0, 0], 1])", "invalid type: integer `1`, expected a boolean" + at(32),
       "invalid type: integer `1`, expected a boolean"},
      {clip, R"({"src": "a", "loop": 1})", "invalid type: integer `1`, expected a boolean" + at(22),
       "invalid type: integer `1`, expected a boolean"},
      {clip, R"({"src": "a", "blend": "multiply"})",
       "unknown variant `multiply`, expected one of `over`, `add`, `screen`" + at(32),
       "unknown variant `multiply`, expected one of `over`, `add`, `screen`"},
  });
  // The same text has two outcomes. The text and buffer roads see both keys and refuse the second,
  // whose closing quote is character 47 of the text. On the tree road the later value wins, so the
  // speed is 2.
  const std::string twice = R"({"radius": 1, "spacing": 1, "speed": 1, "speed": 2})";
  EXPECT_EQ(read_as<Tunnel>(twice, json::kTextRoad), "duplicate field `speed`" + at(47));
  EXPECT_EQ(read_as<Tunnel>(twice, json::kBufferRoad), "duplicate field `speed`");
  EXPECT_EQ(json::read<Tunnel>(twice, json::kTreeRoad)->speed, 2.0f);
}

}  // namespace
