// A whole show of a scene with a world director, against the tables that
// tests/data/world_director_reference.py, a second writing of the director's
// schedule, overrides and travel and of the face worlds, made: the roster
// from the scene, the automatic picks and flights for two records and two
// seeds, a script of world commands with and without settling every frame,
// and the palette blocks, palettes and breaks.
#include <gtest/gtest.h>

#include <sstream>

#include "core/scene.hpp"
#include "core/world_breaks.hpp"
#include "core/world_override.hpp"
#include "core/world_palette.hpp"
#include "golden_tables.hpp"

namespace {

using core_test::case_lines;
using core_test::number;
using core_test::words_of;
using namespace core;
using namespace core::world_director;

// The order of the elements matters: `load` takes the director from position 4, the roster numbers
// the worlds in this order, and the set `break` refers to the vfx element by type and name. The
// held tunnel offers three looks.
constexpr const char* kScene = R"({
  "name": "show", "palette": ["#000000", "#ffffff", "#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff"],
  "elements": [
    {"type": "prism_field"},
    {"type": "vfx", "name": "sparkles", "kind": "plasma"},
    {"type": "fractal_tunnel", "held": {"start": 4, "quiet": 0.5}},
    {"type": "march_world"},
    {"type": "world_director", "sets": [{"name": "break", "members": ["vfx:sparkles"]}],
     "world_palette": {"sets": [["#ff2bd6"], ["#00e5ff", "#1b1b3a"], ["#ffd400", "#ff6a00", "#7a00ff"]]},
     "break": {"enabled": true}}
  ]
})";

// Director and roster are taken from the scene once, in `load`. A test that wants other settings
// changes a copy of the director.
struct Show {
  scene::Scene scene;
  WorldDirector director;
  Roster roster;
};

// Reads and validates the scene first, then copies out the director and builds the roster from
// both. The error texts are evaluated only when a check fails.
Show load() {
  Show show;
  auto scene = scene::read_scene(kScene);
  EXPECT_TRUE(scene) << scene.error().message;
  show.scene = *scene;
  EXPECT_TRUE(show.scene.validate()) << show.scene.validate().error();
  show.director = std::get<WorldDirector>(show.scene.elements[4]);
  show.roster = Roster::of(show.scene, show.director);
  return show;
}

float f(const std::string& word) { return number<float>(word); }
std::uint64_t u(const std::string& word) { return number<std::uint64_t>(word); }

// Reads five words from `at` on: kind, index, look, weight and start. The kind is stored as a
// number, so reordering SegmentKind would break the tables. Only the weight, which comes out of a
// fade, gets a tolerance.
void expect_pick(const WorldPick& pick, const std::vector<std::string>& w, std::size_t at, const std::string& where) {
  EXPECT_EQ(static_cast<std::uint64_t>(pick.kind), u(w[at])) << where;
  EXPECT_EQ(pick.index, u(w[at + 1])) << where;
  EXPECT_EQ(pick.look, u(w[at + 2])) << where;
  EXPECT_NEAR(pick.weight, f(w[at + 3]), 1e-5f) << where;
  EXPECT_EQ(pick.start, f(w[at + 4])) << where;
}

// Reads five words from `at` on: amount, progress, start beat, distance and the from-face flag,
// written as 1. Distance has the widest tolerance, as it adds up over all flights so far and its
// rounding error grows with it.
void expect_travel(const TravelState& state, const std::vector<std::string>& w, std::size_t at,
                   const std::string& where) {
  EXPECT_NEAR(state.amount, f(w[at]), 1e-5f) << where;
  EXPECT_NEAR(state.progress, f(w[at + 1]), 1e-6f) << where;
  EXPECT_EQ(state.start_beat, f(w[at + 2])) << where;
  EXPECT_NEAR(state.distance, f(w[at + 3]), 1e-3f) << where;
  EXPECT_EQ(state.from_face, w[at + 4] == "1") << where;
}

TEST(WorldShow, TheRosterComesFromTheScene) {
  const Show show = load();
  EXPECT_EQ(show.roster.entries, (std::vector<RosterEntry>{{"prism_field", 0, 4},
                                                           {"fractal_tunnel", 1, 3},
                                                           {"march_world", 2, 1},
                                                           {"break", kBackdropSlot, 1}}));
  // Set members are positions in the scene, not roster slots: the vfx is element 1, while slot 1
  // belongs to the tunnel.
  EXPECT_EQ(face_worlds::members(show.scene, show.director.sets[0].members[0]), std::vector<std::size_t>{1});
}

TEST(WorldShow, TheScheduleAndItsFlightsFollowTheTables) {
  const Show show = load();
  for (const bool faces : {true, false}) {
    // A fresh copy for each round keeps the faceless settings out of the scene's own director.
    WorldDirector director = show.director;
    if (!faces) {
      director.face = false;
      director.variation = 0.6f;
    }
    for (const std::uint64_t seed : {0u, 7u}) {
      // Builds the name of the table case, for example director-defaults-seed-0.
      const std::string name =
          std::string("director-") + (faces ? "defaults" : "faceless") + "-seed-" + std::to_string(seed);
      const auto lines = case_lines("world_director_golden.txt", name);
      // Lines come in pairs, the pick and then the flight for the same bar, so the index moves by
      // two. The bar is read from the pick line and turned into beats.
      for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const auto pick = words_of(lines[i]);
        const auto flight = words_of(lines[i + 1]);
        const float beat = 4.0f * f(pick[1]);
        const std::string where = name + " bar " + pick[1];
        expect_pick(auto_at(director, seed, show.roster, beat), pick, 2, where);
        expect_travel(travel_at(director, seed, show.roster, beat), flight, 2, where);
      }
    }
  }
}

// The show director's script, applied between frames as the renderer does.
const std::vector<std::pair<float, std::string>> kScript{
    {40.0f, "hold"},    {70.0f, "auto"},          {150.0f, "next"},  {230.0f, "face"},
    {330.0f, "prism_field"}, {390.0f, "prism_field"}, {470.0f, "auto"}, {471.0f, "auto"},
    {700.0f, "fractal_tunnel"}, {780.0f, "face"}, {900.0f, "nowhere"}, {1000.0f, "auto"},
    {1300.0f, "break"}, {1500.0f, "hold"},         {1600.0f, "auto"}};

TEST(WorldShow, AScriptOfWorldCommandsGivesTheTablesPicksWithAndWithoutSettling) {
  const Show show = load();
  for (const bool settling : {false, true}) {
    for (const std::uint64_t seed : {0u, 7u}) {
      const std::string name = "script-seed-" + std::to_string(seed);
      // Chain and script position start anew for each seed and mode, so no command carries over
      // from the run before.
      Override chain{Auto{}};
      std::size_t next_command = 0;
      for (const std::string& line : case_lines("world_director_golden.txt", name)) {
        const auto w = words_of(line);
        const float beat = f(w[1]);
        // Applies all commands due by this line's beat, which can be several, such as the autos at
        // 470 and 471. The position only moves forward, so the lines have to be in rising order of
        // beat.
        while (next_command < kScript.size() && kScript[next_command].first <= beat) {
          const auto& [when, text] = kScript[next_command++];
          // The command gets its own beat from the script, not that of the line. Otherwise fades
          // and flights would start late by the gap between the two.
          auto parsed = Override::parse(text, std::move(chain), when);
          ASSERT_TRUE(parsed) << text;
          chain = std::move(*parsed);
        }
        // Runs after the commands and before the answers, as in a frame. Both modes are checked
        // against the same table, so settling must not alter a single row.
        if (settling) settle(show.director, seed, show.roster, chain, beat);
        const std::string where = name + (settling ? " settled" : "") + " beat " + w[1];
        expect_pick(now(show.director, seed, show.roster, chain, beat), w, 2, where);
        // The pick fills words 2 to 6, so the flight starts at word 7 of the same line.
        expect_travel(travel(show.director, seed, show.roster, chain, beat), w, 7, where);
      }
    }
  }
}

TEST(WorldShow, PaletteBlocksPalettesAndBreaksFollowTheTables) {
  const Show show = load();
  // An empty provider: the colours have to come from the scene's own palette sets.
  const face_worlds::PaletteProvider none;
  for (const std::uint64_t seed : {0u, 7u}) {
    const std::string name = "face-worlds-seed-" + std::to_string(seed);
    for (const std::string& line : case_lines("world_director_golden.txt", name)) {
      const auto w = words_of(line);
      // A palette line carries twelve numbers, so the label in failure messages is cut to its
      // first 24 characters.
      const std::string where = name + " " + line.substr(0, 24);
      if (w[0] == "block") {
        const auto block = face_worlds::block_at(show.director.world_palette, seed, number<std::uint32_t>(w[1]));
        EXPECT_EQ(block.start, u(w[2])) << where;
        EXPECT_EQ(block.length, u(w[3])) << where;
      } else if (w[0] == "palette") {
        const auto colours = face_worlds::palette_at(show.director.world_palette, seed, none, f(w[1]));
        ASSERT_TRUE(colours) << where;
        // Twelve words make four colours of three channels. For k = 5 that is colour 1, channel 2,
        // read from word 7.
        for (std::size_t k = 0; k < 12; ++k) EXPECT_NEAR((*colours)[k / 3][k % 3], f(w[2 + k]), 1e-6f) << where;
      } else {
        // Lines with any other first word are taken as break lines: a position and the expected
        // strength.
        EXPECT_NEAR(face_worlds::break_at(show.director.world_break, seed, f(w[1])), f(w[2]), 1e-6f) << where;
      }
    }
  }
}

}  // namespace
