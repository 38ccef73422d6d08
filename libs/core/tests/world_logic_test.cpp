// The world logics' palette slots and checks: the tunnel, the prism field
// and the march world with its names, drives and cube moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "check_rows.hpp"
#include "core/march.hpp"
#include "core/march_params.hpp"
#include "core/prism.hpp"
#include "core/tunnel.hpp"
#include "core/world_logic.hpp"
#include "test_support/float_specials.hpp"

namespace {

using core_test::kNaN;
using core::march::Drive;
using core::march::MarchPreset;
using core::march::MarchWorld;
using core::march::Source;
using core::prism::PrismField;
using core::tunnel::FractalTunnel;
using core::tunnel::Held;
using core::worlds::slots;
using core::worlds::validate;

using test_support::kInf;

// The 55 parameter names as the march world's messages list them.
std::string param_names() {
  std::string names;
  // The separator goes before each name but the first. The list is built from the same table the
  // check reads, so a new parameter changes the wanted messages along with it.
  for (const auto& p : core::march::kParams) names += (names.empty() ? "" : ", ") + std::string(p.name);
  return names;
}

TEST(MarchCheck, ListsTheFiftyFiveParameterNames) {
  EXPECT_EQ(core::march::kParams.size(), 55u);
  const std::string names = param_names();
  // 55 names joined by commas have 54 of them, which also shows that no name contains a comma.
  EXPECT_EQ(std::count(names.begin(), names.end(), ','), 54);
}

TEST(WorldSlots, AreTheColoursInOrder) {
  FractalTunnel tunnel;
  // A repeated slot stays repeated and slot 0 is kept: the result follows the colours one for one,
  // so an index into it is an index into the colours.
  tunnel.colors = {7, 0, 7};
  EXPECT_EQ(slots(tunnel), (std::vector<std::size_t>{7, 0, 7}));
  EXPECT_EQ(slots(PrismField{}), (std::vector<std::size_t>{1, 4, 6}));
  MarchWorld march;
  march.colors = {1, 2, 3, 4};
  march.colors_b = {64, 65, 66, 67};
  EXPECT_EQ(slots(march), (std::vector<std::size_t>{1, 2, 3, 4, 64, 65, 66, 67}));
}

// The rules run look, then spacing and radius, then the held settings, and the first broken one is
// reported. The rows that break two rules pin that order.
TEST(TunnelCheck, EachRuleInOrder) {
  // Each row holds a label, a change to the record and the message wanted, empty for a record that
  // passes. NaN has its own rows because each comparison with it is false, so a rule that only
  // looks for values that are too small would let it through. Spacing 0.05 and radius 0.1 are
  // refused although above 0, while a held start of 0.1 passes.
  core_test::expect_checks<FractalTunnel>(FractalTunnel{}, {
      {"defaults", [](FractalTunnel&) {}, ""},
      {"look 3 without held", [](FractalTunnel& t) { t.look = 3; }, ""},
      {"look 4", [](FractalTunnel& t) { t.look = 4; }, "fractal_tunnel: look 4 is not one of 0..4"},
      {"spacing 0.05", [](FractalTunnel& t) { t.spacing = 0.05f; },
       "fractal_tunnel: spacing and radius must be positive"},
      {"radius NaN", [](FractalTunnel& t) { t.radius = kNaN; }, "fractal_tunnel: spacing and radius must be positive"},
      {"held with the star look", [](FractalTunnel& t) { t.held = Held{}; t.look = 3; },
       "fractal_tunnel: a held tunnel has no star look"},
      {"held from 0", [](FractalTunnel& t) { t.held = Held{.start = 0.0f, .quiet = 0.5f}; },
       "fractal_tunnel: held.start must be positive, held.quiet in [0, 1]"},
      {"held quiet 1.5", [](FractalTunnel& t) { t.held = Held{.start = 3.0f, .quiet = 1.5f}; },
       "fractal_tunnel: held.start must be positive, held.quiet in [0, 1]"},
      {"held quiet NaN", [](FractalTunnel& t) { t.held = Held{.start = 3.0f, .quiet = kNaN}; },
       "fractal_tunnel: held.start must be positive, held.quiet in [0, 1]"},
      {"held quiet 0 and 1", [](FractalTunnel& t) { t.held = Held{.start = 0.1f, .quiet = 1.0f}; }, ""},
      {"look 4 before the spacing", [](FractalTunnel& t) { t.look = 4; t.spacing = 0.0f; },
       "fractal_tunnel: look 4 is not one of 0..4"},
      {"the spacing before the held star", [](FractalTunnel& t) { t.held = Held{}; t.look = 3; t.radius = 0.1f; },
       "fractal_tunnel: spacing and radius must be positive"},
  }, [](const FractalTunnel& t) { return validate(t); });
}

TEST(PrismCheck, EachRuleInOrder) {
  // The gain rules share one message and come before those in `glitch_rest`, so an amount of -0.1
  // with a rate of 0 reports this one.
  const std::string glitch_gains = "prism_field: glitch amount 0..1, slices 2..32, band gains 0..2";
  // `quiet_size` belongs to the field and not to the glitch, yet it is checked with this group and
  // shares its text.
  const std::string glitch_rest =
      "prism_field: glitch offset 0..4, split 0..1, blocks 0..1, rate 0.25..1, quiet span > 0, quiet_size 0..1";
  const std::string shape = "prism_field: spacing and size must be positive and outer > inner";
  // The order is look, shape, glitch gains, then the rest. The check is stricter than the glitch's
  // own functions: `step` holds a rate of 0.1 to 0.25 and `gate` widens a zero span to 0.01, while
  // here a rate of 0.2 and a zero span are refused. Both ends of a range pass, such as 2 and 32
  // slices, and the values just outside, 1 and 33, do not.
  core_test::expect_checks<PrismField>(PrismField{}, {
      {"defaults", [](PrismField&) {}, ""},
      {"look 4 before the shape", [](PrismField& p) { p.look = 4; p.size = 0.0f; },
       "prism_field: look 4 is not one of 0..4"},
      {"inner below 0", [](PrismField& p) { p.inner = -1.0f; }, shape},
      {"outer at inner", [](PrismField& p) { p.outer = p.inner; }, shape},
      {"size 0.01", [](PrismField& p) { p.size = 0.01f; }, shape},
      {"amount 1.1", [](PrismField& p) { p.glitch.amount = 1.1f; }, glitch_gains},
      {"one slice", [](PrismField& p) { p.glitch.slices = 1; }, glitch_gains},
      {"a band gain 2.1", [](PrismField& p) { p.glitch.bands[2] = 2.1f; }, glitch_gains},
      {"offset 5", [](PrismField& p) { p.glitch.offset = 5.0f; }, glitch_rest},
      {"rate 0.25", [](PrismField& p) { p.glitch.rate = 0.25f; }, ""},
      {"rate 0.2", [](PrismField& p) { p.glitch.rate = 0.2f; }, glitch_rest},
      {"quiet span 0", [](PrismField& p) { p.glitch.quiet = {0.35f, 0.0f}; }, glitch_rest},
      {"quiet size NaN", [](PrismField& p) { p.quiet_size = kNaN; }, glitch_rest},
      {"look 3", [](PrismField& p) { p.look = 3; }, ""},
      {"spacing NaN", [](PrismField& p) { p.spacing = kNaN; }, shape},
      {"two slices", [](PrismField& p) { p.glitch.slices = 2; }, ""},
      {"thirty-two slices", [](PrismField& p) { p.glitch.slices = 32; }, ""},
      {"thirty-three slices", [](PrismField& p) { p.glitch.slices = 33; }, glitch_gains},
      {"rate 1", [](PrismField& p) { p.glitch.rate = 1.0f; }, ""},
      {"rate 1.01", [](PrismField& p) { p.glitch.rate = 1.01f; }, glitch_rest},
      {"rate NaN", [](PrismField& p) { p.glitch.rate = kNaN; }, glitch_rest},
      {"the gains before the rate", [](PrismField& p) { p.glitch.amount = -0.1f; p.glitch.rate = 0.0f; },
       glitch_gains},
      {"the shape before the glitch", [](PrismField& p) { p.outer = 1.0f; p.glitch.slices = 0; }, shape},
  }, [](const PrismField& p) { return validate(p); });
}

TEST(MarchCheck, NamesOfFormsParametersAndPresets) {
  // The 21 names stand in the order of their numbers, from cube as 0 to orbit as 20, and are
  // written out here, so a new or moved form has to be changed in this text too.
  const std::string forms =
      "cube, gimbal, tesseract, crystal, tower, sponge, helix, petals, pins, fan, chain, turbine, monolith, lattice, "
      "beacon, obelisk, knot, reactor, blades, pylon, orbit";
  // Names must match whole and in the same case: "gap" is known, "Gap" and "gapp" are not, so a
  // match on the beginning alone would fail here. The message gives the first unknown name, even
  // after a known one. A preset's parameters follow the same rule, with the preset named in the
  // message. The form is checked before the parameters.
  core_test::expect_checks<MarchWorld>(MarchWorld{}, {
      {"defaults", [](MarchWorld&) {}, ""},
      {"form 20", [](MarchWorld& w) { w.form = 20; }, ""},
      {"form 21", [](MarchWorld& w) { w.form = 21; }, "march_world: form 21 is not one of 0..20 (" + forms + ")"},
      {"known params", [](MarchWorld& w) { w.params = {{"gap", 0.2f}, {"twist_gap", 1.0f}}; }, ""},
      {"an unknown param", [](MarchWorld& w) { w.params = {{"gap", 0.2f}, {"Gap", 1.0f}}; },
       "march_world: param Gap is not one of: " + param_names()},
      {"an unknown preset param", [](MarchWorld& w) { w.presets["calm"].params = {{"nope", 1.0f}}; },
       "march_world: preset calm param nope is not one of: " + param_names()},
      {"a param gapp", [](MarchWorld& w) { w.params = {{"gapp", 0.2f}}; },
       "march_world: param gapp is not one of: " + param_names()},
      {"a preset param gapp", [](MarchWorld& w) { w.presets["calm"].params = {{"gap", 1.0f}, {"gapp", 1.0f}}; },
       "march_world: preset calm param gapp is not one of: " + param_names()},
      {"the form before the params", [](MarchWorld& w) { w.form = 99; w.params = {{"gapp", 0.2f}}; },
       "march_world: form 99 is not one of 0..20 (" + forms + ")"},
      {"the size last", [](MarchWorld& w) { w.size = 0.0f; }, "march_world: size must be positive"},
      {"the size NaN", [](MarchWorld& w) { w.size = kNaN; }, "march_world: size must be positive"},
  }, [](const MarchWorld& w) { return validate(w); });
}

TEST(MarchCheck, EachDriveInOrder) {
  MarchWorld world;
  // Gives the worlds one known preset, so that in the row with "calm" and "wild" only "wild" is
  // missing.
  world.presets["calm"] = MarchPreset{};
  // The kick is the default source, so a row fails only for what it changes. Passing `nullopt`
  // takes the source away, for the rows about drives that nothing fires.
  const auto drive = [](std::string to, std::optional<Source> from = Source::Kick) {
    Drive d;
    d.to = std::move(to);
    d.from = from;
    return d;
  };
  const std::string nothing = "march_world: drive to twist, fires on nothing: give it `every` or `from`";
  // The drives are checked before the size, one after another, and each one's target name before
  // its times. Besides negative values, NaN and infinity are refused for the times, and an
  // infinite offset gives the same message. A drive to an action such as twist needs a clock or a
  // source; one to a parameter needs them only once it has a time.
  core_test::expect_checks<MarchWorld>(world, {
      {"a kick twist", [&](MarchWorld& w) { w.drives = {drive("twist")}; }, ""},
      {"an unknown target", [&](MarchWorld& w) { w.drives = {drive("twist"), drive("spin2")}; },
       "march_world: drive target spin2 is not one of: twist, scramble, solve, preset, " + param_names()},
      {"a negative period", [&](MarchWorld& w) { w.drives = {drive("gap")}; w.drives[0].every = -1.0f; },
       "march_world: drive to gap : every and ms must be 0 or more"},
      {"a negative time", [&](MarchWorld& w) { w.drives = {drive("gap")}; w.drives[0].ms = -1.0f; },
       "march_world: drive to gap : every and ms must be 0 or more"},
      {"an infinite offset", [&](MarchWorld& w) { w.drives = {drive("gap")}; w.drives[0].offset = kInf; },
       "march_world: drive to gap : every and ms must be 0 or more"},
      {"a period NaN", [&](MarchWorld& w) { w.drives = {drive("gap")}; w.drives[0].every = kNaN; },
       "march_world: drive to gap : every and ms must be 0 or more"},
      {"a time NaN", [&](MarchWorld& w) { w.drives = {drive("gap")}; w.drives[0].ms = kNaN; },
       "march_world: drive to gap : every and ms must be 0 or more"},
      {"an infinite period", [&](MarchWorld& w) { w.drives = {drive("gap")}; w.drives[0].every = kInf; },
       "march_world: drive to gap : every and ms must be 0 or more"},
      {"a twist too deep for the default grid", [&](MarchWorld& w) {
         // No source, so the clock on the next line is what lets this drive reach the check of its
         // moves.
         w.drives = {drive("twist", std::nullopt)};
         w.drives[0].every = 1.0f;
         w.drives[0].moves = "5R";
       }, "march_world: drive to twist: move 5R: depth 5 is outside 1..4"},
      {"the first broken drive wins", [&](MarchWorld& w) {
         // All three drives are broken in different ways: the first by its move, the second by its
         // target, the third by its period. The first is reported, so each drive is checked in
         // full before the next one; going rule by rule would have named spin2.
         w.drives = {drive("twist"), drive("spin2"), drive("gap")};
         w.drives[0].moves = "5R";
         w.drives[2].every = -1.0f;
       }, "march_world: drive to twist: move 5R: depth 5 is outside 1..4"},
      {"a drive's target before its clock", [&](MarchWorld& w) {
         // Both the name and the period are wrong, and the name is reported.
         w.drives = {drive("spin2")};
         w.drives[0].every = -1.0f;
       }, "march_world: drive target spin2 is not one of: twist, scramble, solve, preset, " + param_names()},
      {"an action without clock or source", [&](MarchWorld& w) { w.drives = {drive("twist", std::nullopt)}; },
       nothing},
      {"an action on a clock", [&](MarchWorld& w) {
         w.drives = {drive("twist", std::nullopt)};
         // A period alone is enough to fire an action; no source is needed beside it.
         w.drives[0].every = 4.0f;
       }, ""},
      {"a steady parameter drive without source", [&](MarchWorld& w) { w.drives = {drive("gap", std::nullopt)}; },
       ""},
      {"a timed parameter drive without source", [&](MarchWorld& w) {
         w.drives = {drive("gap", std::nullopt)};
         // The time is the only difference from the row above, which passes: a timed drive needs
         // something to start it, a steady one does not.
         w.drives[0].ms = 10.0f;
       }, "march_world: drive to gap, fires on nothing: give it `every` or `from`"},
      {"a bad move", [&](MarchWorld& w) { w.drives = {drive("twist")}; w.drives[0].moves = "R Q"; },
       "march_world: drive to twist: move Q: expected [depth]face[w]['|2], face one of U D L R F B, or x y z"},
      {"a missing preset", [&](MarchWorld& w) {
         w.drives = {drive("preset")};
         // "calm" exists, so the search has to go through the whole list to find the missing name.
         w.drives[0].presets = {"calm", "wild"};
       }, "march_world: drive to preset: no preset wild"},
      {"drives before the size", [&](MarchWorld& w) {
         w.drives = {drive("preset")};
         w.drives[0].presets = {"wild"};
         // The size is wrong too, but the drives come first, so the preset is reported.
         w.size = 0.0f;
       }, "march_world: drive to preset: no preset wild"},
  }, [](const MarchWorld& w) { return validate(w); });
}

TEST(MarchCheck, MovesAreReadOnTheCubeTheGridParameterGives) {
  // Without a value the parameter is not set at all, so the base value from the parameter table
  // counts.
  const auto with_grid = [](std::optional<float> grid) {
    MarchWorld w;
    if (grid) w.params["grid"] = *grid;
    Drive d;
    d.to = "twist";
    // The clock keeps the drive from being refused for firing on nothing, which would hide the
    // message about the move.
    d.every = 1.0f;
    // Turns the fourth layer, so it is valid only on a cube of at least four.
    d.moves = "4R";
    w.drives = {d};
    return w;
  };
  // Left open at the end: each row adds the cube size that the grid value should come to.
  const std::string refused = "march_world: drive to twist: move 4R: depth 4 is outside 1..";
  EXPECT_EQ(core_test::outcome(validate(with_grid(std::nullopt))), "") << "the base grid is 4";
  EXPECT_EQ(core_test::outcome(validate(with_grid(3.0f))), refused + "3");
  // 3.5 becomes 4, so depth 4 is allowed; cutting off the fraction would give 3 and a refusal.
  EXPECT_EQ(core_test::outcome(validate(with_grid(3.5f))), "") << "half rounds away from zero";
  // The size is never below 1, so a negative grid still leaves a cube that can be named in the
  // message.
  EXPECT_EQ(core_test::outcome(validate(with_grid(-5.0f))), refused + "1");
  // The largest cube is 8. The value has to be held to that before it becomes an integer, since
  // converting a float as large as 1e30 is undefined. The move is 9R because 4R would pass on a
  // cube of eight.
  MarchWorld huge = with_grid(1e30f);
  huge.drives[0].moves = "9R";
  EXPECT_EQ(core_test::outcome(validate(huge)), "march_world: drive to twist: move 9R: depth 9 is outside 1..8");
}

TEST(MarchBase, ReplacesNamedParametersOnly) {
  MarchWorld world;
  const auto defaults = world.base();
  // A world without parameters of its own gives the table's base values, in the table's order.
  for (std::size_t i = 0; i < defaults.size(); ++i) EXPECT_EQ(defaults[i], core::march::kParams[i].base);
  // `base` passes over the unknown name without an error; refusing it is the work of `validate`.
  world.params = {{"grid", 3.0f}, {"twist_gap", 0.5f}, {"nope", 9.0f}};
  const auto values = world.base();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view name = core::march::kParams[i].name;
    // Two values are replaced and the rest must keep their base, which also shows that the unknown
    // 9 did not land in another parameter's place.
    const float want = name == "grid" ? 3.0f : name == "twist_gap" ? 0.5f : core::march::kParams[i].base;
    EXPECT_EQ(values[i], want) << name;
  }
}

}  // namespace
