// The runway element record on the three roads: its defaults, its nested
// records, materials, pieces and skies.
#include "core/runway.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roads.hpp"
#include "record_values.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::fx_channels::Channels;
using core::fx_channels::Palettes;
using core::runway::Deconstruct;
using core::runway::Mat;
using core::runway::Piece;
using RunwayReact = core::runway::React;
using core::runway::Runway;
using core::runway::SkyPreset;
using core::runway::Snap;
using core::runway::Strip;
using core::runway::StripPattern;
using core::runway::Transformer;
using core::runway::WorldGrid;

// The fifteen names stand in positional order, the same order that kFullRunway fills, and the
// refusal of `speed` prints them all. A new field touches this list, that array and the count of
// 15 further down.
const std::string kRunwayKeys =
    "one of `materials`, `pieces`, `palettes`, `transform`, `repeat`, `behind`, `react`, `snap`, `deconstruct`, "
    "`skies`, `sky_intensity`, `grid`, `prism`, `director`, `hero`";
// The refusal of `Stars` prints these names, which shows that sky keywords are case-sensitive.
const std::string kSkies = "one of `black`, `stars`, `nebula`, `gradient`, `aurora`";
using core_test::kRunwayGridKeys;

// All fifteen fields are given by position, with nested records in both forms: palettes and
// director as objects, transform, react, snap, deconstruct and grid as arrays of one value. The
// text is two adjacent raw literals that the language joins, so the comma and space at the end of
// the first are part of the JSON.
const std::string kFullRunway =
    R"([{"m": {}}, [{}], {"enabled": true}, [false], 1, 2, [0], [0], [3], ["stars"], 0.5, [2], 0.25, )"
    R"({"enabled": true}, true])";

// Gives the T that results when no field is named, so the defaults of Palettes and Channels need
// not be repeated here. Their individual values are therefore not pinned by this test; it ties a
// Runway's nested records to what an empty object reads as.
template <typename T>
T read_empty_object() {
  return json::read<T>("{}", json::kBufferRoad).value();
}

TEST(RunwayRecord, DefaultsAreTheTablesValues) {
  // The nested records are written out with numbers, so a Runway that gave react, snap,
  // deconstruct or grid other defaults than those records have by themselves would fail. The
  // positional braces depend on the order of the fields in each struct.
  core_test::expect_defaults(Runway{
      .materials = {},
      .pieces = {},
      .palettes = read_empty_object<Palettes>(),
      .transform = Transformer{.enabled = true,
                               .phrase = 8.0f,
                               .first = 8.0f,
                               .bars = {4.0f, 8.0f},
                               .cooldown = {8.0f, 24.0f},
                               .ease_beats = 4.0f,
                               .seed = 0},
      .repeat = 0.0f,
      .behind = 12.0f,
      .react = RunwayReact{0.6f, 0.8f, 0.2f, 0.5f, 0.7f, 1.0f, 0.5f, 1.0f},
      .snap = Snap{1.2f, 14.0f, 0.6f, 1.0f, 1.7f},
      .deconstruct = Deconstruct{2.5f, 0.5f, 0.6f},
      .skies = {},
      .sky_intensity = 0.35f,
      .grid = WorldGrid{1.2f, 6.0f, 0.05f, {1, 4}, 9.0f},
      .prism = 0.6f,
      .director = read_empty_object<Channels>(),
      .hero = false,
  });
}

TEST(RunwayRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<Runway>({
      {kFullRunway,
       [](Runway& r) {
         // `{"m": {}}` makes an entry even though its object is empty: the name is kept and the
         // material holds Mat's defaults. The same goes for `[{}]`, which is one default Piece and
         // not an empty list.
         r.materials = {{"m", Mat{}}};
         r.pieces = {Piece{}};
         r.palettes.enabled = true;
         // `[false]` reaches enabled, the first field of Transformer, whose default is true;
         // phrase, bars and the rest stay as they were.
         r.transform.enabled = false;
         r.repeat = 1;
         r.behind = 2;
         // A one-value array changes the first field of the nested record and nothing else. After
         // `[0]`, react still has kick_line 0.8, and snap still has rotate 14.
         r.react.kick_chase = 0;
         r.snap.slide = 0;
         r.deconstruct.distance = 3;
         r.skies = {SkyPreset::Stars};
         r.sky_intensity = 0.5f;
         r.grid.cells = 2;
         r.prism = 0.25f;
         r.director.enabled = true;
         r.hero = true;
       }},
      // A list or map that is given, even empty, replaces its default whole.
      {"[{}, []]", [](Runway&) {}},
      {R"({"grid": {"colors": []}})", [](Runway& r) { r.grid.colors.clear(); }},
      // The clamp to 0 .. 1 applies where the value is used.
      {R"({"prism": 3})", [](Runway& r) { r.prism = 3; }},
      {R"({"skies": ["stars", {"aurora": null}, "black", "nebula", "gradient"]})",
       [](Runway& r) {
         // The list keeps the order of the text, not that of the keyword list, and the two keyword
         // forms can be mixed: `{"aurora": null}` lands second, between two plain strings.
         r.skies = {SkyPreset::Stars, SkyPreset::Aurora, SkyPreset::Black, SkyPreset::Nebula, SkyPreset::Gradient};
       }},
      {R"({"react": {"kick_chase": 2}, "snap": [], "deconstruct": {}})", [](Runway& r) { r.react.kick_chase = 2; }},
      {R"({"react": [0, 0], "deconstruct": [3]})",
       [](Runway& r) {
         // The nested arrays set the leading fields, two of react and one of deconstruct, and the
         // other parts of the Runway are untouched.
         r.react.kick_chase = 0;
         r.react.kick_line = 0;
         r.deconstruct.distance = 3;
       }},
      {R"({"materials": {"neon": {"emissive_palette": 3, "strip": ["chase"]}},
           "pieces": [{"src": "deck.glb", "mat": "neon", "cable": {"count": 500}}, {"deconstruct": true}]})",
       [](Runway& r) {
         // Indexing by a new name creates the material with Mat's defaults, and the two
         // assignments then change what the text names. The strip was given as `["chase"]`, so its
         // speed, length, segments and beat stay at their defaults.
         r.materials["neon"].emissive_palette = 3;
         r.materials["neon"].strip.pattern = StripPattern::Chase;
         // The pieces have to exist before they are indexed, so the resize comes first. It adds
         // two default pieces; the second, `{"deconstruct": true}`, keeps an empty src, which the
         // reader accepts.
         r.pieces.resize(2);
         r.pieces[0].src = "deck.glb";
         r.pieces[0].mat = "neon";
         // cable is empty in a default Piece, so emplace() has to create the Cable before count
         // can be set. Its other fields keep Cable's defaults.
         r.pieces[0].cable.emplace().count = 500;
         r.pieces[1].deconstruct = true;
       }},
  });
}

TEST(RunwayRecord, ReadsSkiesInTheKeywordFormsOfBufferedContent) {
  const auto runway = json::read<Runway>(R"({"skies": ["stars", {"aurora": null}, {"black": {}}]})", json::kBufferRoad);
  // ASSERT_TRUE leaves the test on a failed read, so the line below does not reach into a result
  // that holds an error.
  ASSERT_TRUE(runway) << runway.error().message;
  EXPECT_EQ(runway->skies, (std::vector<SkyPreset>{SkyPreset::Stars, SkyPreset::Aurora, SkyPreset::Black}));
}

// Repeated names are treated differently in a map and in a record: a second `a` among the
// materials replaces the first, whereas a second `grid` in the Runway itself is refused.
TEST(RunwayRecord, KeepsMaterialsInByteOrderAndTheLaterOfARepeatedName) {
  const std::string text = R"({"materials": {"b": {}, "\u00e9": {}, "a": {"wear": 1}, "B": {}, "a": {"rim": 2}}})";
  // wear stays at its default 0 here. The first `a` set it to 1, so equality with this value shows
  // that the later entry replaces the earlier one whole and is not merged into it.
  Mat second;
  second.rim = 2;
  for (const json::Road& road : core_test::kRoads) {
    const auto runway = json::read<Runway>(text, road);
    ASSERT_TRUE(runway) << core_test::road_name(road) << ": " << runway.error().message;
    std::vector<std::string> names;
    // The names are collected in the order the map yields them. Comparing that list checks the
    // order `B` (0x42), `a` (0x61), `b` (0x62), then the accented letter, and also that `a` occurs
    // once.
    for (const auto& [name, mat] : runway->materials) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "\u00e9"})) << core_test::road_name(road);
    EXPECT_EQ(runway->materials.at("a"), second) << core_test::road_name(road);
  }
}

TEST(RunwayRecord, RefusesWhatItCannotHold) {
  const auto runway = read_as<Runway>;
  // An error inside a nested record has the same wording as when that record is read alone,
  // without a path to the field; on the text road the column tells where it is, such as 34 for the
  // `null` in `{"materials": {"m": {"strip": null}}}`. A scalar of the wrong type is counted to
  // its last character, but a container of the wrong kind is reported before its bracket:
  // `{"materials": []}` gives 14, though the bracket is at 15.
  core_test::expect_outcomes({
      {runway, R"({"speed": 1})", "unknown field `speed`, expected " + kRunwayKeys + at(8),
       "unknown field `speed`, expected " + kRunwayKeys},
      core_test::one_value_too_many(runway, kFullRunway, 15),
      {runway, "[{}, [], {}, {}, 0, 12, {}, {}, {}, [], 0.35, {}, 0.6, {}, false, 0]", "trailing characters" + at(67),
       "invalid length 16, expected fewer elements in array", "invalid length 16, expected 15 elements in sequence"},
      {runway, R"({"hero": 1})", "invalid type: integer `1`, expected a boolean" + at(10),
       "invalid type: integer `1`, expected a boolean"},
      {runway, R"({"repeat": "2"})", R"(invalid type: string "2", expected f32)" + at(14),
       R"(invalid type: string "2", expected f32)"},
      {runway, R"({"prism": null})", "invalid type: null, expected f32" + at(14), "invalid type: null, expected f32"},
      {runway, R"({"behind": null})", "invalid type: null, expected f32" + at(15), "invalid type: null, expected f32"},
      {runway, R"({"skies": ["Stars"]})", "unknown variant `Stars`, expected " + kSkies + at(18),
       "unknown variant `Stars`, expected " + kSkies},
      {runway, R"({"skies": "stars"})", R"(invalid type: string "stars", expected a sequence)" + at(17),
       R"(invalid type: string "stars", expected a sequence)"},
      {runway, R"({"skies": [{"stars": 1}]})", "invalid type: integer `1`, expected unit" + at(22),
       "invalid type: integer `1`, expected unit"},
      // Straight from text, a keyword that is neither a name nor a one-key object stops the parser.
      {runway, R"({"skies": [{}]})", "expected value" + at(13), "invalid value: map, expected map with a single key"},
      {runway, R"({"skies": [1]})", "expected value" + at(12), "invalid type: integer `1`, expected string or map"},
      {runway, R"({"skies": null})", "invalid type: null, expected a sequence" + at(14),
       "invalid type: null, expected a sequence"},
      {runway, R"({"materials": []})", "invalid type: sequence, expected a map" + at(14),
       "invalid type: sequence, expected a map"},
      {runway, R"({"materials": null})", "invalid type: null, expected a map" + at(18),
       "invalid type: null, expected a map"},
      {runway, R"({"materials": {"m": {"strip": null}}})", "invalid type: null, expected struct Strip" + at(34),
       "invalid type: null, expected struct Strip"},
      {runway, R"({"pieces": {}})", "invalid type: map, expected a sequence" + at(11),
       "invalid type: map, expected a sequence"},
      {runway, R"({"pieces": [{}, 1]})", "invalid type: integer `1`, expected struct Piece" + at(17),
       "invalid type: integer `1`, expected struct Piece"},
      {runway, R"({"react": [1, 1, 1, 1, 1, 1, 1, 1, 1]})", "trailing characters" + at(36),
       "invalid length 9, expected fewer elements in array", "invalid length 9, expected 8 elements in sequence"},
      {runway, R"({"react": null})", "invalid type: null, expected struct React" + at(14),
       "invalid type: null, expected struct React"},
      {runway, R"({"snap": {"slide": null}})", "invalid type: null, expected f32" + at(23),
       "invalid type: null, expected f32"},
      {runway, R"({"deconstruct": 3})", "invalid type: integer `3`, expected struct Deconstruct" + at(17),
       "invalid type: integer `3`, expected struct Deconstruct"},
      {runway, R"({"grid": {"cell": 1}})", "unknown field `cell`, expected " + kRunwayGridKeys + at(16),
       "unknown field `cell`, expected " + kRunwayGridKeys},
      {runway, R"({"grid": "on"})", R"(invalid type: string "on", expected struct WorldGrid)" + at(13),
       R"(invalid type: string "on", expected struct WorldGrid)"},
      {runway, R"({"transform": true})", "invalid type: boolean `true`, expected struct Transformer" + at(18),
       "invalid type: boolean `true`, expected struct Transformer"},
      {runway, R"({"palettes": null})", "invalid type: null, expected struct Palettes" + at(17),
       "invalid type: null, expected struct Palettes"},
      {runway, R"({"director": 1})", "invalid type: integer `1`, expected struct Channels" + at(14),
       "invalid type: integer `1`, expected struct Channels"},
  });
  // Equal values do not excuse a repeat, and the two `grid` keys of the next check are refused
  // although `hero` stands between them, so a repeat need not be adjacent to be found.
  EXPECT_EQ(read_as<Runway>(R"({"behind": 7, "behind": 7})", json::kBufferRoad), "duplicate field `behind`");
  EXPECT_EQ(read_as<Runway>(R"({"grid": {}, "hero": true, "grid": {}})", json::kBufferRoad), "duplicate field `grid`");
}

}  // namespace
