// The part look and the part glow: colours, alpha codes, material codes,
// overrides and the glow of every behaviour.
#include <gtest/gtest.h>

#include "core/gear.hpp"
#include "json/parse.hpp"
#include "render/detail/cine/materials/part_look.hpp"
#include "test_support/log_lines.hpp"

namespace {

using render::gear::Behaviour;
using render::gear::Mix;
using render::cine::materials::PaletteRow;
using render::cine::materials::PaletteRows;
using render::gear::Surface;
using render::gear::SurfaceBand;
using render::frame::math::Vec3;
using render::gear::PartLook;
using render::gear::PartMeta;
namespace v = render::cine;

using Colours = std::vector<core::scene::LinearRgb>;

// Checks the CPU side of a part's look: the glow it gives off, the settings it ends up with, and
// the numbers packed into its draw row. The small builders make a glowing part, a set of palette
// rows and a music frame, which the glow tests pass to part_emissive; two tests call
// behaviour_emissive directly to fix the beat and band levels themselves. The settings tests
// follow overrides by mesh and material name, and when a refused value is logged. The last test
// reads back the alpha and material codes. Colours are compared per channel within 1e-5.
void expect_look_near(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// A group of -1 means the part belongs to no palette row; 0 and up pick one.
PartMeta glowing(Vec3 emissive, std::int32_t group, Behaviour behaviour = Behaviour::None) {
  PartMeta m;
  m.emissive = {emissive.x, emissive.y, emissive.z};
  m.emissive_group = group;
  m.surface.behaviour = behaviour;
  return m;
}

// All rows are alike, so a result does not depend on which row the group picks. A test that cares
// about one row changes it afterwards.
PaletteRows look_rows_of(Vec3 rgb, float level) {
  PaletteRows rows;
  rows.fill(PaletteRow{rgb, level});
  return rows;
}

// Bar and beat must agree, at four beats to the bar: bar 0.5 is beat 2.
core::features::MusicFrame part_at_bar(float bar) {
  core::features::MusicFrame m;
  m.bar = bar;
  m.beat = 4.0f * bar;
  return m;
}

// The glow has to scale with the part's own emissive colour. The blue row at level 1 and the vivid
// palette would show at once if a behaviour added light instead of scaling it.
TEST(PartGlow, ABlackPartNeverGlowsWhateverItsBehaviour) {
  const core::gear::Gear look = core::gear::default_gear();
  const Colours palette{{1, 0, 0}, {0, 1, 0}};
  for (const Behaviour b : {Behaviour::None, Behaviour::Disco, Behaviour::PaletteCycle, Behaviour::BandPulse,
                            Behaviour::Flicker, Behaviour::Scan, Behaviour::Dissolve})
    for (const std::int32_t group : {-1, 0, 3}) {
      PartMeta m = glowing({}, group, b);
      m.island_seed = 11;
      for (const float bar : {0.0f, 0.3f, 5.7f})
        expect_look_near(render::cine::materials::part_emissive(look, m, look_rows_of({0, 0, 1}, 1.0f), palette, part_at_bar(bar)), {});
    }
}

TEST(PartGlow, DiscoDecidesHowFarTheRowColourReplacesTheHue) {
  core::gear::Gear look = core::gear::default_gear();
  // The strongest channel is m = 2, so the hue E/m is (1, 0.5, 0), and with level 0.5 the factor m
  // x R.w is 1.
  const PartMeta m = glowing({2, 1, 0}, 0);
  // The row's blue is only 0.5, so the second result also proves that the row colour is
  // normalised: unnormalised it would give 0.5 instead of 1.
  const PaletteRows rows = look_rows_of({0, 0, 0.5f}, 0.5f);
  look.disco = 0.0f;
  expect_look_near(render::cine::materials::part_emissive(look, m, rows, {}, part_at_bar(0.5f)), {1, 0.5f, 0});  // E/m × m × R.w
  look.disco = 1.0f;
  expect_look_near(render::cine::materials::part_emissive(look, m, rows, {}, part_at_bar(0.5f)), {0, 0, 1});  // n(R) × m × R.w
}

TEST(PartGlow, AnUngroupedPartGlowsByTheLookAndCyclesAtRowZerosLevel) {
  core::gear::Gear look = core::gear::default_gear();
  // Without a group the glow is the emissive colour times this factor, 0.2 x 1.5 = 0.3 and 0.4 x
  // 1.5 = 0.6; the rows' level of 9 must not enter.
  look.emissive = 1.5f;
  expect_look_near(
      render::cine::materials::part_emissive(look, glowing({0.2f, 0.4f, 0}, -1), look_rows_of({0, 0, 1}, 9.0f), {}, part_at_bar(1.0f)),
      {0.3f, 0.6f, 0});
  PaletteRows rows = look_rows_of({1, 1, 1}, 5.0f);
  // Only row 0 differs. The cycle then gives 2 x 0.25 = 0.5, where a level from another row would
  // give 10 and the look's factor of 1.5 would give 0.75.
  rows[0].level = 0.25f;
  const Colours palette{{1, 0, 0}};
  // One vivid colour: the cycle shows it at m × row 0's level.
  expect_look_near(
      render::cine::materials::part_emissive(look, glowing({0, 2, 0}, -1, Behaviour::PaletteCycle), rows, palette, part_at_bar(0.7f)),
      {0.5f, 0, 0});
}

TEST(PartGlow, DiscoTilesHoldTheirColourThroughTheFirstBeat) {
  const core::gear::Gear look = core::gear::default_gear();
  PartMeta m = glowing({1, 1, 1}, 0, Behaviour::Disco);
  m.island_seed = 0x5eed;
  const Colours palette{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  const PaletteRows rows = look_rows_of({1, 1, 1}, 1.0f);
  const Vec3 first = render::cine::materials::part_emissive(look, m, rows, palette, part_at_bar(0.0f));
  // Bar 0.249 is beat 0.996, the last sample before the tile may change colour.
  for (const float bar : {0.05f, 0.12f, 0.2f, 0.249f})
    expect_look_near(render::cine::materials::part_emissive(look, m, rows, palette, part_at_bar(bar)), first);
  // The colour is one of the vivid ones at full strength.
  EXPECT_FLOAT_EQ(std::max({first.x, first.y, first.z}), 1.0f);
}

TEST(PartGlow, AGearKindDiscoPartFlashesOnlyWhenTheLookAsksForTiles) {
  core::gear::Gear look = core::gear::default_gear();
  const Colours palette{{1, 0, 0}, {0, 1, 0}};
  const PaletteRows rows = look_rows_of({0.2f, 0.2f, 0.2f}, 1.0f);  // grey: a flash shows a vivid colour instead
  // The two parts are copies that differ only in where the behaviour came from: a kind of gear, or
  // the part itself.
  PartMeta kind = glowing({1, 1, 1}, 0, Behaviour::Disco);
  kind.island_seed = 3;
  kind.surface.from_gear_kind = true;
  PartMeta named = kind;
  named.surface.from_gear_kind = false;
  const auto flashes = [&](const PartMeta& m) {
    const Vec3 e = render::cine::materials::part_emissive(look, m, rows, palette, part_at_bar(2.5f));
    // The grey row has equal red and green, so the difference is 0; a flash in pure red or green
    // makes it 1.
    return std::abs(e.x - e.y) > 0.5f;
  };
  // The lambda holds the look by reference, so each change of disco_tiles applies to the calls
  // after it. At 0 the gear kind's part stays plain, while the part's own behaviour flashes
  // regardless.
  look.disco_tiles = 0.0f;
  EXPECT_FALSE(flashes(kind));
  EXPECT_TRUE(flashes(named));
  look.disco_tiles = 0.6f;
  EXPECT_TRUE(flashes(kind));
  EXPECT_TRUE(flashes(named));
}

TEST(PartGlow, PaletteCyclePicksItsColoursOrTheVividOnes) {
  const PaletteRows rows = look_rows_of({1, 1, 1}, 1.0f);
  const Vec3 base{0.1f, 0.2f, 0.3f};
  const auto cycle = [&](std::vector<std::uint64_t> picks, const Colours& palette, float beat) {
    Surface s;
    s.behaviour = Behaviour::PaletteCycle;
    s.colors = std::move(picks);
    const render::cine::materials::GlowContext context{palette, rows, {}, beat};
    return render::cine::materials::behaviour_emissive(s, base, 1, 0, context, 1.0f);
  };
  const Colours four{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}};
  // Pick 7 is past the four colours, which leaves nothing to cycle through, and the base glow
  // stays.
  expect_look_near(cycle({7}, four, 2.5f), base);
  // Past the first quarter of a step the step's colour shows alone: the
  // vivid ones in turn, the grey skipped.
  expect_look_near(cycle({}, four, 0.5f), {1, 0, 0});
  expect_look_near(cycle({}, four, 1.5f), {0, 1, 0});
  // Step 3 wraps over the three vivid colours, 3 mod 3 = 0, and is red again. Counting the grey
  // would show grey here.
  expect_look_near(cycle({}, four, 3.5f), {1, 0, 0});
  // With no vivid colour in the palette the cycle falls back to white.
  const Colours greys{{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}};
  expect_look_near(cycle({}, greys, 0.5f), {1, 1, 1});
  expect_look_near(cycle({}, greys, 1.5f), {1, 1, 1});
  // Picks index the whole palette in their own order: step 1 takes the second pick, 0, which is
  // red.
  expect_look_near(cycle({2, 0}, four, 1.5f), {1, 0, 0});
}

TEST(PartGlow, TimedBehavioursScaleTheBaseGlowWithinTheirRanges) {
  const PaletteRows rows = look_rows_of({1, 1, 1}, 1.0f);
  const Vec3 base{1, 1, 1};
  struct Case {
    Behaviour behaviour;
    float low, high;
  };
  for (const Case c : {Case{Behaviour::Flicker, 0.3f, 1.0f}, Case{Behaviour::Scan, 0.25f, 1.0f},
                       Case{Behaviour::Dissolve, 0.0f, 1.0f}, Case{Behaviour::BandPulse, 0.4f, 1.0f}}) {
    Surface s;
    s.behaviour = c.behaviour;
    s.band = SurfaceBand::Mid;
    // Both start outside the possible range, so the first sample replaces them.
    float least = 2.0f, most = -1.0f;
    for (int k = 0; k < 400; ++k) {
      const float beat = 0.05f * static_cast<float>(k);
      // The mid level steps through 0, 0.5 and 1 to drive BandPulse; the other behaviours get
      // their change from the beat, which runs from 0 to 19.95.
      const render::cine::materials::GlowContext context{{}, rows, {0, 0.5f * (k % 3), 0, 0}, beat};
      // The base is white, so the red channel is the scale factor itself.
      const float f = render::cine::materials::behaviour_emissive(s, base, 99, 0, context, 1.0f).x;
      least = std::min(least, f);
      most = std::max(most, f);
    }
    EXPECT_GE(least, c.low - 1e-4f) << static_cast<int>(c.behaviour);
    EXPECT_LE(most, c.high + 1e-4f) << static_cast<int>(c.behaviour);
    // A behaviour stuck at one value inside its range would pass the two bounds, but not this.
    EXPECT_LT(least, most) << static_cast<int>(c.behaviour);
  }
}

TEST(PartSettings, AMeshNameOverrideWinsAndEmptyNamesTakeNone) {
  core::gear::Gear look = core::gear::default_gear();
  look.behaviours = {{"visor", *json::parse(R"({"sv_behaviour": "scan"})")},
                     {"chrome", *json::parse(R"({"sv_behaviour": "flicker", "sv_rate": 2})")},
                     {"", *json::parse(R"({"sv_behaviour": "dissolve"})")}};
  PartMeta m;
  m.mesh_name = "visor";
  m.material_name = "chrome";
  m.reading.rate = 4.0f;
  m.surface.behaviour = Behaviour::BandPulse;
  Surface s = render::gear::resolve_part_settings(m, look);
  EXPECT_EQ(s.behaviour, Behaviour::Scan);
  // The material's override is not merged in: its rate of 2 would show here if both applied.
  EXPECT_EQ(s.rate, 4.0f);  // the part's own reading under the override
  // No override is called "other", so the material name is tried next.
  m.mesh_name = "other";
  s = render::gear::resolve_part_settings(m, look);
  EXPECT_EQ(s.behaviour, Behaviour::Flicker);
  EXPECT_EQ(s.rate, 2.0f);
  m.mesh_name.clear();
  m.material_name.clear();
  // The list does hold an entry with an empty name, which would turn this into Dissolve if empty
  // names were looked up.
  EXPECT_EQ(render::gear::resolve_part_settings(m, look).behaviour, Behaviour::BandPulse);
  look.behaviours.clear();
  m.mesh_name = "visor";
  EXPECT_EQ(render::gear::resolve_part_settings(m, look).behaviour, Behaviour::BandPulse);
}

// Frames resolve a part's settings again and again and say nothing; the
// scene's build tells its renderer of the override's refusals, once.
TEST(PartSettings, AnOverridesRefusalIsToldByTheBuildNotByTheFrames) {
  core::gear::Gear look = core::gear::default_gear();
  look.behaviours = {{"visor", *json::parse(R"({"sv_behaviour": "scan", "sv_rate": -1})")}};
  PartMeta m;
  m.mesh_name = "visor";
  test_support::capture_log();
  // The refused rate of -1 leaves 1 in place, on each call.
  for (int frame = 0; frame < 2; ++frame) EXPECT_EQ(render::gear::resolve_part_settings(m, look).rate, 1.0f);
  EXPECT_EQ(test_support::captured_log(), "");
  // One log object spans both builds, and it is what keeps the second build silent.
  const render::OnceLog renderer;
  test_support::capture_log();
  for (int build = 0; build < 2; ++build) render::gear::report_scene_overrides(m, look, renderer);
  EXPECT_EQ(test_support::captured_log(), "behaviour: override visor: bad sv_rate -1; using none\n");
}

TEST(PartLookRow, AlphaCodesAndMaterialCodes) {
  const core::gear::Gear look = core::gear::default_gear();
  struct Case {
    std::string mode;
    float cutoff, alpha, want;
  };
  // The code's range tells the modes apart: negative for MASK, 0..1 for BLEND with larger alphas
  // cut to 1, and 2 for OPAQUE whatever the alpha. Both MASK rows fit -(cutoff / alpha) with alpha
  // held at 0.001 or more: 0.5 / 0.5 = 1 and 0.5 / 0.001 = 500.
  for (const Case& c : {Case{"MASK", 0.5f, 0.5f, -1.0f}, Case{"MASK", 0.5f, 0.0f, -500.0f},
                       Case{"BLEND", 0.0f, 1.7f, 1.0f}, Case{"BLEND", 0.0f, 0.25f, 0.25f},
                       Case{"OPAQUE", 0.0f, 0.3f, 2.0f}}) {
    PartMeta m;
    m.alpha_mode = c.mode;
    m.alpha_cutoff = c.cutoff;
    const PartLook part{{0.1f, 0.2f, 0.3f, c.alpha}, 0.4f, 0.6f};
    const auto row = render::cine::materials::part_look(look, part, &m, 7.0f, 1.0f);
    EXPECT_FLOAT_EQ(row.col[3], c.want) << c.mode << " " << c.alpha;
    EXPECT_EQ(row.prm, (v::Vec4{7.0f, 0.4f, 0.6f, 1.0f}));
  }
  PartMeta neon;
  neon.surface.snippet = "neon_edge";
  neon.transmission = 1.0f;
  // The snippet's id sits in the lowest bits and transmission in four bits from 128 up: 1 + 15 x
  // 128 = 1921.
  EXPECT_EQ(render::cine::materials::material_code(look, neon), 1921u);
  // The code rides in the fraction above the base. Floats from 1 to 2 are 2^-23 apart, so steps of
  // 2^-22 are held exactly.
  EXPECT_FLOAT_EQ(render::cine::materials::part_look(look, {}, &neon, 0.0f, 1.0f).prm[3], 1.0f + 1921.0f * 0x1p-22f);
  neon.surface.snippet = "prism_sweep";
  neon.clearcoat = 0.5f;  // 7.5 rounds away from zero
  neon.sheen = 1.0f;
  // Clearcoat takes four bits from 2048 and sheen four from 32768, so the fields cannot run into
  // one another. The sum is 509826, below 2^19, which keeps the added fraction under 1/8.
  EXPECT_EQ(render::cine::materials::material_code(look, neon), 2u + 1920u + 2048u * 8 + 32768u * 15);
  EXPECT_EQ(render::cine::materials::material_id("neon_edge"), 1u);
  EXPECT_EQ(render::cine::materials::material_id("no_such"), 0u);
  // Without a record: the part's own colour and the caller's base.
  const auto plain = render::cine::materials::part_look(look, {{1, 0, 0, 0.5f}, 0.1f, 0.9f}, nullptr, 3.0f, 0.0f);
  // With a null record alpha 0.5 passes through uncoded, and the base of 0 carries no material
  // code.
  EXPECT_EQ(plain.col, (v::Vec4{1, 0, 0, 0.5f}));
  EXPECT_EQ(plain.prm, (v::Vec4{3.0f, 0.1f, 0.9f, 0.0f}));
}

}  // namespace
