// The surface keys: reading, the once-only report of refused values, merging
// and resolving.
#include "render/detail/gear/surface.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parse.hpp"
#include "test_support/log_lines.hpp"

namespace {

using namespace render::gear;

// The parse result is dereferenced unchecked, so the text must be valid JSON. Broken text is
// tested through surface_from_extras.
json::Value tree(std::string_view text) { return *json::parse(text); }

// The reading of `extras` and what it printed on standard error, told in
// `once_log` (a log of its own when none is given).
std::pair<SurfaceReading, std::string> read_printing(std::string_view extras, std::string_view label,
                                                     const render::OnceLog& once_log = {}) {
  // The capture starts right before the reading, so the returned text holds what this reading
  // printed and nothing earlier. With the default log each call starts afresh, and a repeated
  // fault is printed again.
  test_support::capture_log();
  SurfaceReading r = read_sv_node_extras(tree(extras), label, once_log);
  return {r, test_support::captured_log()};
}

// Each renderer hears of a fault once, however often its scenes read it.
TEST(SurfaceKeys, AnUnknownBehaviourIsReportedOncePerLogAndReadsNone) {
  const std::string line = "behaviour: material Gold: unknown sv_behaviour \"Disco\"; using none\n";
  // The memory of what has been told lives in this object: a second reading with the same log is
  // silent, and one with another log prints the line again.
  const render::OnceLog renderer;
  const auto [first, printed] = read_printing(R"({"sv_behaviour": "Disco"})", "material Gold", renderer);
  EXPECT_EQ(first.behaviour, Behaviour::None);
  EXPECT_EQ(printed, line);
  const auto [again, silent] = read_printing(R"({"sv_behaviour": "Disco"})", "material Gold", renderer);
  // Only the line is held back the second time; the value is still refused.
  EXPECT_EQ(again.behaviour, Behaviour::None);
  EXPECT_EQ(silent, "");
  const render::OnceLog other;
  EXPECT_EQ(read_printing(R"({"sv_behaviour": "Disco"})", "material Gold", other).second, line);
  // A quiet log prints nothing even for a fault it has not met before.
  EXPECT_EQ(read_printing(R"({"sv_behaviour": "Disco"})", "material Gold", render::OnceLog::quiet()).second, "");
}

// A refused value costs just its own key and one line. The value is quoted as compact JSON, so
// strings keep their quotes and [1, -2] is printed as [1,-2].
TEST(SurfaceKeys, RefusedValuesAreReportedAndLeftUnset) {
  struct Row {
    std::string extras, message;
  };
  // A rate must be a number above 0. A group must be written as an integer, so 1.0 is refused, and
  // 4 is too high while 3 is accepted further down. One negative entry refuses the whole colour
  // list. Names are matched by case: "Bass" is unknown although "kick" is a band.
  const std::vector<Row> rows{
      {R"({"sv_rate": 0})", "bad sv_rate 0"},
      {R"({"sv_rate": -1})", "bad sv_rate -1"},
      {R"({"sv_rate": "fast"})", "bad sv_rate \"fast\""},
      {R"({"sv_group": 1.0})", "bad sv_group 1.0"},
      {R"({"sv_group": 4})", "bad sv_group 4"},
      {R"({"sv_group": -1})", "bad sv_group -1"},
      {R"({"sv_colors": []})", "bad sv_colors []"},
      {R"({"sv_colors": [1, -2]})", "bad sv_colors [1,-2]"},
      {R"({"sv_band": "Bass"})", "unknown sv_band \"Bass\""},
      {R"({"sv_band": 1})", "unknown sv_band 1"},
      {R"({"sv_mix": "c"})", "bad sv_mix \"c\""},
      {R"({"sv_shader": "Neon"})", "bad sv_shader \"Neon\""},
      {R"({"sv_shader": "9lives"})", "bad sv_shader \"9lives\""},
      {R"({"sv_shader": "_edge"})", "bad sv_shader \"_edge\""},
      {R"({"sv_shader": ""})", "bad sv_shader \"\""},
      {R"({"sv_shader": ")" + std::string(49, 'a') + R"("})", "bad sv_shader \"" + std::string(49, 'a') + "\""},
  };
  for (const Row& row : rows) {
    const auto [r, printed] = read_printing(row.extras, "mesh refusals");
    // Comparing with a default reading shows that the refused key stayed unset and that no other
    // key was touched.
    EXPECT_EQ(r, SurfaceReading{}) << row.extras;
    EXPECT_EQ(printed, "behaviour: mesh refusals: " + row.message + "; using none\n") << row.extras;
  }
}

TEST(SurfaceKeys, AcceptedValuesAreSet) {
  // The flags accept numbers as well as booleans: 0.7 sets tiles to true. A colour of 0 is valid,
  // unlike a negative one, and "disco_tiles" is the key's spelling for Behaviour::Disco.
  const auto [r, printed] = read_printing(
      R"({"sv_behaviour": "disco_tiles", "sv_band": "kick", "sv_rate": 2.5, "sv_group": 3, "sv_tiles": 0.7,)"
      R"( "sv_shader": "neon_edge", "sv_mix": "b", "sv_shards": false, "sv_colors": [0, 4]})",
      "node accepted");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(r, (SurfaceReading{.behaviour = Behaviour::Disco,
                               .from_gear_kind = false,
                               .band = SurfaceBand::Kick,
                               .rate = 2.5f,
                               .group = 3,
                               .tiles = true,
                               .snippet = "neon_edge",
                               .mix = Mix::B,
                               .shards = false,
                               .colors = std::vector<std::uint64_t>{0, 4}}));
  // 48 characters is the longest name accepted; the refused rows above hold one of 49.
  EXPECT_TRUE(is_snippet_name(std::string(48, 'z')));
  // Flags of another kind are left unset without a word.
  const auto [flags, quiet] = read_printing(R"({"sv_tiles": "yes", "sv_shards": null})", "node flags");
  EXPECT_EQ(flags, SurfaceReading{});
  EXPECT_EQ(quiet, "");
}

// gear_kind is a fallback. With it alone the reading is Disco and from_gear_kind records where
// that came from; a named sv_behaviour replaces the value and clears the flag.
TEST(SurfaceKeys, GearKindGivesDiscoUntilABehaviourIsNamed) {
  const SurfaceReading kind = read_sv_node_extras(tree(R"({"gear_kind": "disco"})"), "node k", {});
  EXPECT_EQ(kind.behaviour, Behaviour::Disco);
  EXPECT_TRUE(kind.from_gear_kind);
  const SurfaceReading named = read_sv_node_extras(tree(R"({"gear_kind": "disco", "sv_behaviour": "scan"})"), "n", {});
  EXPECT_EQ(named.behaviour, Behaviour::Scan);
  EXPECT_FALSE(named.from_gear_kind);
  // The kind is matched by exact case. "Disco" sets nothing, so the reading equals a default one.
  EXPECT_EQ(read_sv_node_extras(tree(R"({"gear_kind": "Disco"})"), "n", {}), SurfaceReading{});
}

// Merging works key by key, and the last reading that sets a key wins. The node's flicker replaces
// the material's scan, while tiles stays true because no later reading sets it.
TEST(SurfaceKeys, LaterReadingsWinAndResolveFillsTheRest) {
  // The absent extras and the text that is not JSON both give readings with nothing set, so they
  // overwrite nothing from the material before them.
  const std::vector<SurfaceReading> readings{
      surface_from_extras(R"({"sv_behaviour": "scan", "sv_tiles": true, "sv_colors": [1, 2]})", "material m", {}),
      surface_from_extras(std::nullopt, "mesh m", {}),
      surface_from_extras("not json", "mesh m", {}),
      surface_from_extras(R"({"sv_behaviour": "flicker", "sv_colors": [3]})", "node n", {}),
  };
  // Defaults come in after the merge. Filled in earlier, a default rate of 1 could not be told
  // from one that was set, and would override an earlier reading.
  const Surface s = resolve_surface(merge_surfaces(readings));
  // The colours are the node's {3} alone: a later list replaces the earlier one and is not
  // appended to it.
  EXPECT_EQ(s, (Surface{.behaviour = Behaviour::Flicker,
                        .band = std::nullopt,
                        .rate = 1.0f,
                        .group = std::nullopt,
                        .tiles = true,
                        .snippet = std::nullopt,
                        .from_gear_kind = false,
                        .mix = Mix::Unset,
                        .shards = false,
                        .colors = {3}}));
  // The two sets of defaults must agree: a reading with nothing set resolves to exactly a default
  // Surface.
  EXPECT_EQ(resolve_surface(SurfaceReading{}), Surface{});
}

}  // namespace
