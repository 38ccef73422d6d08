// The effect-channel and palette records on the three roads, their defaults
// and their writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fx_channels.hpp"
#include "record_values.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::ErrorRow;
using core_test::read_as;
using core_test::ValueRow;
using core::fx_channels::Channel;
using core::fx_channels::ChannelKeys;
using core::fx_channels::Channels;
using core::fx_channels::Palettes;
using core::visuals::Band;

// The order of these names is part of the expected message. It is also the order of the values
// when the record is given as an array, and the order in which the writer puts out the keys.
const std::string kChannelsKeys =
    "one of `enabled`, `bars`, `density`, `fill_chance`, `list`, `keys`, `grid_full_every`, `big_bars`, "
    "`big_chance`, `palettes`, `seed`";
const std::string kChannelKeysKeys =
    "one of `max_run_bars`, `cooldown_bars`, `intensity`, `size`, `speed`, `band`, `kick`, `weight`, `fade_beats`";
const std::string kPalettesKeys = "one of `enabled`, `bars`, `fade_beats`, `sets`, `prism`";
// All nineteen channels are named here, also `prism` and `eyes`, which the default list leaves
// out. A new channel must be added in its place or the unknown-variant rows fail.
const std::string kChannelNames =
    "one of `moments`, `grid`, `glitch`, `skin`, `lasers`, `glasses`, `bursts`, `aura`, `orbit`, `particles`, "
    "`inner_rays`, `inner_burst`, `gear`, `model_off`, `space_glitch`, `hover_fx`, `camera`, `prism`, `eyes`";
using core_test::kBandNames;

// The values are spelt out by hand instead of being taken from Palettes{}, so a changed default
// shows up as a failure. Counted from zero, the prism positions 8, 9 and 10 are the last three of
// the eleven sets, so inserting or removing a set before them means moving these numbers too.
Palettes table_palettes() {
  return Palettes{
      .enabled = false,
      .bars = {8, 8, 8, 16},
      .fade_beats = 1.0f,
      .sets =
          {
              {"#05060a", "#00e5ff", "#7a5cff", "#ff2bd6", "#2bff88", "#ffd400", "#ff5a1f", "#e8f4ff"},
              {"#07030a", "#ff2bd6", "#9b3bff", "#3b6bff", "#00e5ff", "#ffffff", "#ff7ab8", "#c9b8ff"},
              {"#020806", "#2bff88", "#00e5ff", "#c6ff00", "#00a37a", "#e8fff4", "#66ffd1", "#b8ffe0"},
              {"#0a0503", "#ff7a00", "#ffd400", "#ff2b2b", "#ffb36b", "#fff1d6", "#ff4f8b", "#ffe08a"},
              {"#03050a", "#3b6bff", "#00e5ff", "#7a5cff", "#9bd1ff", "#ffffff", "#5cf2ff", "#b0c4ff"},
              {"#08030a", "#c6ff00", "#ff2bd6", "#00e5ff", "#ffd400", "#ffffff", "#7a5cff", "#2bff88"},
              {"#0a0306", "#ff2b6b", "#ff7a00", "#ffd400", "#ff2bd6", "#fff4e8", "#ff9e5c", "#ffd1e0"},
              {"#030a0a", "#00ffd1", "#00b3ff", "#e8fff9", "#7affe4", "#ffffff", "#3bd6ff", "#b8f6ff"},
              {"#05030a", "#ff2bd6", "#00e5ff", "#8a4bff", "#ffc24b", "#ffffff", "#5cf2ff", "#ff7af0"},
              {"#03040a", "#8a4bff", "#ff2bd6", "#00e5ff", "#ffd400", "#f4e8ff", "#2bffe0", "#ffb36b"},
              {"#04030a", "#00e5ff", "#ffc24b", "#ff2bd6", "#8a4bff", "#ffffff", "#ff5ab8", "#7ab8ff"},
          },
      .prism = {8, 9, 10},
  };
}

TEST(FxChannelsDefaults, AreTheTablesValues) {
  core_test::expect_defaults(table_palettes());
  // The palettes inside a channels record must have the same defaults as a palettes record read
  // alone, hence the shared helper.
  core_test::expect_defaults(Channels{
      .enabled = false,
      .bars = {4, 8, 16, 32},
      .density = {0.4f, 0.18f},
      .fill_chance = 0.85f,
      // `prism` and `eyes` take part only when a scene lists them.
      .list = {Channel::Moments, Channel::Grid, Channel::Glitch, Channel::Skin, Channel::Lasers, Channel::Glasses,
               Channel::Bursts, Channel::Aura, Channel::Orbit, Channel::Particles, Channel::InnerRays,
               Channel::InnerBurst, Channel::Gear, Channel::ModelOff, Channel::SpaceGlitch, Channel::HoverFx,
               Channel::Camera},
      .keys = {},
      .grid_full_every = 16.0f,
      .big_bars = {32, 64},
      .big_chance = 0.5f,
      .palettes = table_palettes(),
      .seed = 0,
  });
  // With no override set there is nothing to list: a default record is one in which each field is
  // absent.
  core_test::expect_defaults(ChannelKeys{});
}

TEST(FxChannelsDefaults, EqualWhatTheTextRoadReadsFromEmptyObject) {
  // Reading fills absent keys, while Channels{} uses the struct's own initialisers. Comparing the
  // two keeps these sources of defaults from drifting apart.
  EXPECT_EQ(json::read<Channels>("{}"), Channels{});
  EXPECT_EQ(json::read<Palettes>("{}"), Palettes{});
  // An empty nested object counts as given but changes nothing, so the palettes still get their
  // full default sets.
  EXPECT_EQ(json::read<Channels>(R"({"palettes": {}})"), Channels{});
}

TEST(ChannelsRecord, ReadsTheSameOnEveryRoad) {
  // The list keeps its order and its repeats, and an empty list stays empty instead of falling
  // back to the seventeen defaults. A channel in the list may also be written as a one-key object
  // holding null, as in `{"grid": null}`.
  core_test::expect_values<Channels>({
      {"[true]", [](Channels& c) { c.enabled = true; }},
      {R"([true, [1], [0.5, 0.25], 0.5, ["eyes"], {"grid": {}}, 8, [1, 2], 0.25, {"enabled": true}, 7])",
       [](Channels& c) {
         // All eleven positions are filled. The `{"grid": {}}` in sixth place makes an entry for
         // the channel even though it overrides nothing.
         c = Channels{true, {1}, {0.5f, 0.25f}, 0.5f, {Channel::Eyes}, {{Channel::Grid, {}}}, 8.0f, {1, 2}, 0.25f,
                      Palettes{}, 7};
         // The text's palettes object gives `enabled` alone, so the other palette fields are
         // expected at their defaults.
         c.palettes.enabled = true;
       }},
      {R"({"list": []})", [](Channels& c) { c.list.clear(); }},
      {R"({"list": ["eyes", "grid", "eyes"]})",
       [](Channels& c) { c.list = {Channel::Eyes, Channel::Grid, Channel::Eyes}; }},
      {R"({"list": [{"grid": null}]})", [](Channels& c) { c.list = {Channel::Grid}; }},
      {R"({"keys": {"lasers": {"kick": 0.5}}})", [](Channels& c) { c.keys[Channel::Lasers].kick = 0.5f; }},
      // A channel given twice keeps its later record whole, without error.
      {R"({"keys": {"lasers": {"kick": 0.5}, "lasers": {"weight": 2}}})",
       [](Channels& c) { c.keys[Channel::Lasers].weight = 2.0f; }},
      {R"({"keys": {"eyes": {}, "moments": {"band": "lowmid"}}})",
       [](Channels& c) {
         // An entry without overrides is not the same as no entry: the map must hold `eyes` after
         // reading, or the comparison fails. The same holds for the row below in which `kick` is
         // null.
         c.keys[Channel::Eyes] = {};
         c.keys[Channel::Moments].band = Band::Lowmid;
       }},
      {R"({"keys": {"grid": {"kick": null}}})", [](Channels& c) { c.keys[Channel::Grid] = {}; }},
      {R"({"keys": {"grid": [null, [2, 4]]}})",
       [](Channels& c) { c.keys[Channel::Grid].cooldown_bars = {{2, 4}}; }},
      {R"({"palettes": {"enabled": true}})", [](Channels& c) { c.palettes.enabled = true; }},
      {R"({"fill_chance": 2, "seed": 18446744073709551615})",
       [](Channels& c) {
         // The chance is kept as written, with no limit at 1, so code that uses it cannot count on
         // the reader for a range.
         c.fill_chance = 2.0f;
         // This is 2^64 - 1, the largest seed. A double cannot hold it exactly, so the number has
         // to stay an integer all the way.
         c.seed = UINT64_MAX;
       }},
  });
}

TEST(ChannelsRecord, RefusesWhatItCannotHold) {
  const auto channels = read_as<Channels>;
  // Most rows expect the same message without a column on the other roads; a row with a third
  // message tells those two apart. With `enabled` given twice, the text road stops at the closing
  // quote of the second key, column 27, one road accepts the object and the last one refuses it.
  // Null is refused for `palettes` and for a channel's record, though single overrides inside that
  // record may be null.
  core_test::expect_outcomes({
      {channels, R"({"palette": {}})", "unknown field `palette`, expected " + kChannelsKeys + at(10),
       "unknown field `palette`, expected " + kChannelsKeys},
      {channels, R"({"keys": []})", "invalid type: sequence, expected a map" + at(9),
       "invalid type: sequence, expected a map"},
      {channels, R"({"keys": {"laser": {}}})", "unknown variant `laser`, expected " + kChannelNames + at(17),
       "unknown variant `laser`, expected " + kChannelNames},
      {channels, R"({"keys": {"Grid": {}}})", "unknown variant `Grid`, expected " + kChannelNames + at(16),
       "unknown variant `Grid`, expected " + kChannelNames},
      {channels, R"({"keys": {"grid": null}})", "invalid type: null, expected struct ChannelKeys" + at(22),
       "invalid type: null, expected struct ChannelKeys"},
      {channels, R"({"keys": {"grid": {"band": "kick"}}})", "unknown variant `kick`, expected " + kBandNames + at(33),
       "unknown variant `kick`, expected " + kBandNames},
      {channels, R"({"list": ["Grid"]})", "unknown variant `Grid`, expected " + kChannelNames + at(16),
       "unknown variant `Grid`, expected " + kChannelNames},
      // Straight from text, a keyword that is neither a name nor a one-key object stops the parser.
      {channels, R"({"list": [7]})", "expected value" + at(11),
       "invalid type: integer `7`, expected string or map"},
      {channels, R"({"list": [{}]})", "expected value" + at(12),
       "invalid value: map, expected map with a single key"},
      {channels, R"({"list": "grid"})", R"(invalid type: string "grid", expected a sequence)" + at(15),
       R"(invalid type: string "grid", expected a sequence)"},
      {channels, R"({"density": [0.5]})", "invalid length 1, expected an array of length 2" + at(17),
       "invalid length 1, expected an array of length 2"},
      {channels, R"({"density": 0.5})", "invalid type: floating point `0.5`, expected an array of length 2" + at(15),
       "invalid type: floating point `0.5`, expected an array of length 2"},
      {channels, R"({"big_bars": [32.5, 64]})", "invalid type: floating point `32.5`, expected u32" + at(18),
       "invalid type: floating point `32.5`, expected u32"},
      {channels, R"({"bars": [-1]})", "invalid value: integer `-1`, expected u32" + at(12),
       "invalid value: integer `-1`, expected u32"},
      {channels, R"({"seed": -1})", "invalid value: integer `-1`, expected u64" + at(11),
       "invalid value: integer `-1`, expected u64"},
      {channels, R"({"palettes": null})", "invalid type: null, expected struct Palettes" + at(17),
       "invalid type: null, expected struct Palettes"},
      {channels, R"({"enabled": true, "enabled": false})", "duplicate field `enabled`" + at(27), "ok",
       "duplicate field `enabled`"},
      {channels, "5", "invalid type: integer `5`, expected struct Channels" + at(1),
       "invalid type: integer `5`, expected struct Channels"},
      // One value more than the record has keys.
      {channels, R"([false, [], [0, 0], 0, [], {}, 0, [0, 0], 0, {}, 0, 1])", "trailing characters" + at(53),
       "invalid length 12, expected fewer elements in array", "invalid length 12, expected 11 elements in sequence"},
  });
}

TEST(ChannelKeysRecord, ReadsOnlyTheOverridesGiven) {
  // Null and a missing key both mean no override. The full array holds five pairs, then the band,
  // then three single numbers, in the order of kChannelKeysKeys.
  core_test::expect_values<ChannelKeys>({
      {R"({"band": null, "size": null})", [](ChannelKeys&) {}},
      {R"({"band": "lowmid"})", [](ChannelKeys& k) { k.band = Band::Lowmid; }},
      {R"([[1, 2], [3, 4], [0.5, 1], [1, 2], [2, 3], "high", 0.5, 2, 4])",
       [](ChannelKeys& k) {
         // Each field is set here, so a reader that mixed up two positions would give a different
         // record: the pairs for cooldown_bars and speed, for example, are 3, 4 and 2, 3.
         k = ChannelKeys{{{1, 2}}, {{3, 4}}, {{0.5f, 1}}, {{1, 2}}, {{2, 3}}, Band::High, 0.5f, 2.0f, 4.0f};
       }},
  });
  const auto keys = read_as<ChannelKeys>;
  // A pair with a third number is refused at the start of that number, column 26, and is not cut
  // to two. In the last row the nine nulls are accepted as absent overrides; it is the tenth,
  // starting at column 56, that is one too many.
  core_test::expect_outcomes({
      {keys, R"({"colour": 1})", "unknown field `colour`, expected " + kChannelKeysKeys + at(9),
       "unknown field `colour`, expected " + kChannelKeysKeys},
      {keys, R"({"intensity": [0.2, 0.9, 1.0]})", "trailing characters" + at(26),
       "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
      {keys, R"({"kick": "1"})", R"(invalid type: string "1", expected f32)" + at(12),
       R"(invalid type: string "1", expected f32)"},
      {keys, "[null, null, null, null, null, null, null, null, null, null]", "trailing characters" + at(56),
       "invalid length 10, expected fewer elements in array", "invalid length 10, expected 9 elements in sequence"},
  });
}

TEST(PalettesRecord, ReadsTheSameOnEveryRoad) {
  core_test::expect_values<Palettes>({
      {R"({"sets": []})", [](Palettes& p) { p.sets.clear(); }},
      // Colours are kept as written and positions are not compared with the sets.
      {R"({"sets": [["red"]], "prism": [42]})",
       [](Palettes& p) {
         // A set may have any number of colours, here one, and the text of a colour is not
         // checked.
         p.sets = {{"red"}};
         // Position 42 is accepted beside a single set, so whoever looks up a set by it has to
         // check the bound.
         p.prism = {42};
       }},
      {R"([true, [4], 2, [["#000000"]], [0]])",
       [](Palettes& p) { p = Palettes{true, {4}, 2.0f, {{"#000000"}}, {0}}; }},
  });
  const auto palettes = read_as<Palettes>;
  // `sets` is a list of lists, so a flat list of colours is refused at its first string. Positions
  // are unsigned whole numbers: -1 is an invalid value, while 2.5 is already the wrong type.
  core_test::expect_outcomes({
      {palettes, R"({"set": []})", "unknown field `set`, expected " + kPalettesKeys + at(6),
       "unknown field `set`, expected " + kPalettesKeys},
      {palettes, R"({"prism": [-1]})", "invalid value: integer `-1`, expected u64" + at(13),
       "invalid value: integer `-1`, expected u64"},
      {palettes, R"({"prism": [2.5]})", "invalid type: floating point `2.5`, expected u64" + at(14),
       "invalid type: floating point `2.5`, expected u64"},
      {palettes, R"({"sets": ["#000000"]})", R"(invalid type: string "#000000", expected a sequence)" + at(19),
       R"(invalid type: string "#000000", expected a sequence)"},
      {palettes, R"({"sets": [[1]]})", "invalid type: integer `1`, expected a string" + at(12),
       "invalid type: integer `1`, expected a string"},
      {palettes, "[false, [], 1, [], [], 0]", "trailing characters" + at(24),
       "invalid length 6, expected fewer elements in array", "invalid length 6, expected 5 elements in sequence"},
  });
}

using Keys = std::vector<std::string>;
using core_test::keys_of;

TEST(FxChannelsWriters, WriteWhatTheValueRoadReadsBackEqual) {
  // Two of the nine overrides are set, to show that the writer leaves out the absent ones instead
  // of writing null.
  ChannelKeys moments;
  moments.band = Band::High;
  moments.kick = 0.75f;
  Channels channels;
  channels.list = {Channel::Eyes, Channel::Grid, Channel::Moments, Channel::Grid};
  // `eyes` goes in before `moments`, the reverse of channel order, so the key check below can tell
  // sorted output from insertion order.
  channels.keys[Channel::Eyes].cooldown_bars = {{2, 4}};
  channels.keys[Channel::Moments] = moments;
  channels.palettes.sets = {{"#000000", "#ffffff"}};
  channels.palettes.bars = {2};
  channels.palettes.fade_beats = 0.1f;
  // Neither 0.3 nor 0.7 is exact in binary. Widened to double, 0.3f would print as
  // 0.30000001192092896, so the writer must give the short form that still reads back to the same
  // float.
  channels.density = {0.3f, 0.7f};

  const json::Value value = json::to_value(channels);
  EXPECT_EQ(keys_of(value), (Keys{"enabled", "bars", "density", "fill_chance", "list", "keys", "grid_full_every",
                                  "big_bars", "big_chance", "palettes", "seed"}));
  // This refers into `value`, which must therefore stay alive and unchanged while the checks below
  // use it.
  const json::Value& keys = *value.if_object()->find("keys");
  EXPECT_EQ(keys_of(keys), (Keys{"moments", "eyes"}));  // channel order
  EXPECT_EQ(json::to_text(*keys.if_object()->find("moments")), R"({"band":"high","kick":0.75})");
  EXPECT_EQ(json::to_text(*keys.if_object()->find("eyes")), R"({"cooldown_bars":[2,4]})");
  // Unlike the keys, the list is written in the order given, with `grid` twice.
  EXPECT_EQ(json::to_text(*value.if_object()->find("list")), R"(["eyes","grid","moments","grid"])");
  EXPECT_EQ(json::to_text(*value.if_object()->find("density")), "[0.3,0.7]");
  EXPECT_EQ(keys_of(*value.if_object()->find("palettes")),
            (Keys{"enabled", "bars", "fade_beats", "sets", "prism"}));
  // The checks above cover the written form; this one shows that nothing is lost, absent overrides
  // included.
  EXPECT_EQ(json::read<Channels>(value), channels);

  const json::Value written = json::to_value(moments);
  EXPECT_EQ(keys_of(written), (Keys{"band", "kick"}));
  EXPECT_EQ(json::read<ChannelKeys>(written), moments);
  // The palettes are also written and read alone, so that their reader is covered without the
  // channels record around it.
  EXPECT_EQ(json::read<Palettes>(json::to_value(channels.palettes)), channels.palettes);
}

}  // namespace
