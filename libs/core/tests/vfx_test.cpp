// The visual effect record and its trigger, flash and look records on the
// three roads.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/vfx.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::read_as;
using core::vfx::ChainLook;
using core::vfx::Flash;
using core::vfx::FractalLook;
using core::vfx::LatticeLook;
using core::vfx::Vfx;
using core::vfx::VfxAnchor;
using core::vfx::VfxKind;
using core::vfx::VfxMode;
using core::vfx::VfxTrigger;
using core::visuals::Band;

// The order is that of the array form: the n-th key here names the n-th value of kFullVfx. There
// are 35, the count that the last row of the refusal table passes along with kFullVfx, so a key
// added or dropped changes this text, kFullVfx and that count together.
const std::string kVfxKeys =
    "one of `name`, `cue`, `kind`, `src`, `density`, `motion`, `motion_strength`, `glow_mix`, `pulse`, `cols`, "
    "`rows`, `frames`, `fps`, `loop`, `duration`, `anchor`, `position`, `size`, `color`, `color2`, `grade`, "
    "`intensity`, `opacity`, `soft`, `trigger`, `band`, `react`, `speed`, `light`, `light_offset`, `beam`, `flash`, "
    "`fractal`, `lattice`, `chains`";
// A refusal lists the keys of the record in which the unknown key sits, not those of the enclosing
// entry, so the nested records need lists of their own.
const std::string kTriggerKeys = "one of `mode`, `every`, `band`, `threshold`, `cooldown`";
// In the array form the sixth value is itself a list: `[1, 0.25, 0.5, 0.75, 2, [3, 4], 1]` puts 3
// and 4 in colors and the last 1 in rim.
const std::string kFlashKeys = "one of `every`, `share`, `decay`, `radius`, `gain`, `colors`, `rim`";
const std::string kKinds = "one of `flipbook`, `plasma`, `fire`, `smoke`, `clouds`, `fractal`, `lattice`, `chains`";

// Every key given, the nested records in their array forms.
const std::string kFullVfx =
    R"(["glow", 7, "lattice", "atlas.png", "density.png", "motion.png", 0.5, 0.25, 1.5, 8, 4, 30, 60, true, 2.5, )"
    R"("crown", [1, 2, 3], 2, 5, 6, 0.125, 3, 0.75, 0.5, ["bar", 2, "high", 0.25, 1], "mid", 0.75, 2, 1, )"
    R"([4, 5, 6], 4, [1, 0.25, 0.5, 0.75, 2, [3, 4], 1], [2, 0.25], [6, 0.5, 1.25], [2, 0.2, 0.1]])";

// Every field is spelled out, because a designated initializer left out falls back on the struct's
// own initializer, and the test would then compare that default with itself. A default changed in
// a struct has to be changed here too.
TEST(VfxRecords, EmptyEntriesGiveTheTablesDefaults) {
  const VfxTrigger trigger{
      .mode = VfxMode::Always, .every = 4.0f, .band = Band::Bass, .threshold = 0.5f, .cooldown = 0.5f};
  const Flash flash{.every = 2.0f,
                    .share = 0.5f,
                    .decay = 0.4f,
                    .radius = 0.3f,
                    .gain = 4.0f,
                    .colors = {},
                    .rim = 0.0f};
  constexpr FractalLook fractal{.density = 1.0f, .morph = 0.5f};
  constexpr LatticeLook lattice{.rings = 5, .arc = 0.7f, .tilt = 0.9f};
  constexpr ChainLook chains{.strands = 4, .link = 0.1f, .sway = 0.05f};
  core_test::expect_defaults(trigger);
  core_test::expect_defaults(flash);
  core_test::expect_defaults(fractal);
  core_test::expect_defaults(lattice);
  core_test::expect_defaults(chains);
  // The four fields set to nullopt tell a key left out from a value given. For frames that matters
  // at zero: `{"frames": 0}` is held as 0 and not as none.
  core_test::expect_defaults(Vfx{.name = "",
                                 .cue = 0,
                                 .kind = VfxKind::Flipbook,
                                 .src = std::nullopt,
                                 .density = std::nullopt,
                                 .motion = std::nullopt,
                                 .motion_strength = 0.05f,
                                 .glow_mix = 1.0f,
                                 .pulse = 0.0f,
                                 .cols = 1,
                                 .rows = 1,
                                 .frames = std::nullopt,
                                 .fps = 30.0f,
                                 .loop = false,
                                 .duration = 0.0f,
                                 .anchor = VfxAnchor::Head,
                                 .position = {0.0f, 0.0f, 0.0f},
                                 .size = 0.3f,
                                 .color = 0,
                                 .color2 = 0,
                                 .grade = 0.0f,
                                 .intensity = 2.0f,
                                 .opacity = 1.0f,
                                 .soft = 0.04f,
                                 .trigger = trigger,
                                 .band = Band::Bass,
                                 .react = 0.5f,
                                 .speed = 1.0f,
                                 .light = 0.0f,
                                 .light_offset = {0.0f, 0.0f, 0.0f},
                                 .beam = 0.0f,
                                 .flash = flash,
                                 .fractal = fractal,
                                 .lattice = lattice,
                                 .chains = chains});
}

// Rows pair a text with an edit that turns a default record into the expected one, so an empty
// edit says that the text changes nothing. Null for the four optional keys is such a case: it
// reads the same as leaving them out.
TEST(VfxRecords, ReadTheSameOnEveryRoad) {
  core_test::expect_values<Vfx>({
      {kFullVfx,
       [](Vfx& v) {
         // These positional values follow the order of the struct's members, which has to agree
         // with the order of the keys. Each differs from its default, so a dropped value would
         // show. The fractal and chains values are expected although the kind is lattice: what is
         // read does not depend on the kind.
         v = Vfx{"glow", 7, VfxKind::Lattice, "atlas.png", "density.png", "motion.png", 0.5f, 0.25f, 1.5f, 8, 4, 30u,
                 60, true, 2.5f, VfxAnchor::Crown, {1, 2, 3}, 2, 5, 6, 0.125f, 3, 0.75f, 0.5f,
                 VfxTrigger{VfxMode::Bar, 2, Band::High, 0.25f, 1}, Band::Mid, 0.75f, 2, 1, {4, 5, 6}, 4,
                 Flash{1, 0.25f, 0.5f, 0.75f, 2, {3, 4}, 1}, FractalLook{2, 0.25f}, LatticeLook{6, 0.5f, 1.25f},
                 ChainLook{2, 0.2f, 0.1f}};
       }},
      {R"({"frames": null, "src": null, "density": null, "motion": null})", [](Vfx&) {}},
      {R"({"frames": 0})", [](Vfx& v) { v.frames = 0u; }},
      // Read as written; the scene logic refuses an atlas this large.
      {R"({"cols": 4294967295, "color": 3})",
       [](Vfx& v) {
         // 2^32 - 1 is the largest value a u32 holds; 4294967296, one more, is refused in the next
         // test.
         v.cols = 4294967295u;
         v.color = 3;
       }},
      {R"({"kind": "fire", "anchor": {"world": null}, "band": "high"})",
       [](Vfx& v) {
         // A variant can be a plain string, as `"fire"`, or an object with the variant as its one
         // key and null as its value, as `{"world": null}`.
         v.kind = VfxKind::Fire;
         v.anchor = VfxAnchor::World;
         v.band = Band::High;
       }},
      {R"({"position": [1, 2, 3], "light_offset": [-1, 0.5, 2]})",
       [](Vfx& v) {
         // Whole numbers in the text are accepted for float fields. The reverse does not hold: an
         // integer field such as color refuses `3.0` even though nothing would be lost.
         v.position = {1, 2, 3};
         v.light_offset = {-1, 0.5f, 2};
       }},
      // A nested record given keeps its own defaults for the keys it leaves out.
      {R"({"lattice": [6], "chains": {"sway": 0.1}})",
       [](Vfx& v) {
         // `[6]` is an array form cut short: 6 goes to rings, and arc and tilt stay at 0.7 and
         // 0.9. For chains the sway changes while strands and link stay at 4 and 0.1.
         v.lattice.rings = 6;
         v.chains.sway = 0.1f;
       }},
      {R"({"lattice": {"tilt": 1.2}, "fractal": []})", [](Vfx& v) { v.lattice.tilt = 1.2f; }},
      {R"({"trigger": {"mode": "bar"}})", [](Vfx& v) { v.trigger.mode = VfxMode::Bar; }},
      {R"({"flash": {"colors": [0, 2, 2]}})", [](Vfx& v) { v.flash.colors = {0, 2, 2}; }},
  });
}

// A row gives the reader, the text, the message with its position and the message without one.
// Columns count from 1, and for a refused key or value they point at its last character: in
// `{"cols": 2.5}` the 5 is column 12, and in `{"Name": "a"}` the quote that closes the key is
// column 7.
TEST(VfxRecords, RefuseWhatTheyCannotHold) {
  const auto vfx = read_as<Vfx>;
  // An array with too many values is worded in three ways, so such rows carry a third message. The
  // road that reports positions stops at the first extra value, which for `[1, 2, 3, 4]` under
  // `position` is the 4 in column 24, and calls it trailing characters. The other two report the
  // full length of 4, each in its own words.
  core_test::expect_outcomes({
      {vfx, R"({"Name": "a"})", "unknown field `Name`, expected " + kVfxKeys + at(7),
       "unknown field `Name`, expected " + kVfxKeys},
      {vfx, R"({"trigger": {"every": 1, "kick": 1}})", "unknown field `kick`, expected " + kTriggerKeys + at(31),
       "unknown field `kick`, expected " + kTriggerKeys},
      {vfx, R"({"flash": {"color": 1}})", "unknown field `color`, expected " + kFlashKeys + at(18),
       "unknown field `color`, expected " + kFlashKeys},
      {vfx, R"({"fractal": {"speed": 1}})", "unknown field `speed`, expected `density` or `morph`" + at(20),
       "unknown field `speed`, expected `density` or `morph`"},
      {vfx, R"({"lattice": {"Rings": 1}})", "unknown field `Rings`, expected one of `rings`, `arc`, `tilt`" + at(20),
       "unknown field `Rings`, expected one of `rings`, `arc`, `tilt`"},
      {vfx, R"({"chains": {"links": 1}})", "unknown field `links`, expected one of `strands`, `link`, `sway`" + at(19),
       "unknown field `links`, expected one of `strands`, `link`, `sway`"},
      {vfx, R"({"cols": 2.5})", "invalid type: floating point `2.5`, expected u32" + at(12),
       "invalid type: floating point `2.5`, expected u32"},
      {vfx, R"({"cols": -1})", "invalid value: integer `-1`, expected u32" + at(11),
       "invalid value: integer `-1`, expected u32"},
      {vfx, R"({"cols": 4294967296})", "invalid value: integer `4294967296`, expected u32" + at(19),
       "invalid value: integer `4294967296`, expected u32"},
      {vfx, R"({"frames": -1})", "invalid value: integer `-1`, expected u32" + at(13),
       "invalid value: integer `-1`, expected u32"},
      {vfx, R"({"color": 3.0})", "invalid type: floating point `3.0`, expected usize" + at(13),
       "invalid type: floating point `3.0`, expected usize"},
      {vfx, R"({"flash": {"colors": [0, -2]}})", "invalid value: integer `-2`, expected usize" + at(27),
       "invalid value: integer `-2`, expected usize"},
      {vfx, R"({"kind": "Fire"})", "unknown variant `Fire`, expected " + kKinds + at(15),
       "unknown variant `Fire`, expected " + kKinds},
      {vfx, R"({"anchor": "face"})",
       "unknown variant `face`, expected one of `world`, `head`, `crown`, `shoulders`, `bottom`" + at(17),
       "unknown variant `face`, expected one of `world`, `head`, `crown`, `shoulders`, `bottom`"},
      {vfx, R"({"trigger": {"mode": "beat"}})",
       "unknown variant `beat`, expected one of `always`, `bar`, `kick`, `band`, `manual`" + at(27),
       "unknown variant `beat`, expected one of `always`, `bar`, `kick`, `band`, `manual`"},
      // Null means none only for the four optional keys.
      {vfx, R"({"flash": null})", "invalid type: null, expected struct Flash" + at(14),
       "invalid type: null, expected struct Flash"},
      {vfx, R"({"name": null})", "invalid type: null, expected a string" + at(13),
       "invalid type: null, expected a string"},
      {vfx, R"({"color": null})", "invalid type: null, expected usize" + at(14), "invalid type: null, expected usize"},
      {vfx, R"({"lattice": 5})", "invalid type: integer `5`, expected struct LatticeLook" + at(13),
       "invalid type: integer `5`, expected struct LatticeLook"},
      {vfx, R"({"trigger": "bar"})", R"(invalid type: string "bar", expected struct VfxTrigger)" + at(17),
       R"(invalid type: string "bar", expected struct VfxTrigger)"},
      {vfx, "7", "invalid type: integer `7`, expected struct Vfx" + at(1), "invalid type: integer `7`, expected struct Vfx"},
      {vfx, R"({"loop": 1})", "invalid type: integer `1`, expected a boolean" + at(10),
       "invalid type: integer `1`, expected a boolean"},
      {vfx, R"({"position": [1, 2]})", "invalid length 2, expected an array of length 3" + at(19),
       "invalid length 2, expected an array of length 3"},
      {vfx, R"({"position": [1, 2, 3, 4]})", "trailing characters" + at(24),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      {vfx, R"({"lattice": [5, 0.7, 0.9, 1]})", "trailing characters" + at(27),
       "invalid length 4, expected fewer elements in array", "invalid length 4, expected 3 elements in sequence"},
      core_test::one_value_too_many(vfx, kFullVfx, 35),
  });
  // A repeated key is refused even when both values would fit, so the last one does not silently
  // win. The check stands outside the table because it names a single road.
  EXPECT_EQ(read_as<Vfx>(R"({"cue": 1, "cue": 2})", json::kBufferRoad), "duplicate field `cue`");
}

}  // namespace
