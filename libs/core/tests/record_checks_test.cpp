// The checks the vfx, orbit, background grid and world director elements
// pass before their scene is accepted: each rule's bounds, the order of the
// rules, and how a NaN fares.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "check_rows.hpp"
#include "core/bggrid.hpp"
#include "core/orbit.hpp"
#include "core/vfx.hpp"
#include "core/world_director.hpp"

namespace {

using core_test::kNaN;
using core::bggrid::BgGrid;
using core::face_worlds::BackdropSet;
using core::face_worlds::WorldPalette;
using core::vfx::Orbit;
using core::vfx::Vfx;
using core::vfx::VfxKind;
using core::vfx::VfxMode;
using core::world_director::WorldDirector;


// Tables of small edits to a valid record are run through its check, and the message of the first
// broken rule is compared word for word. Each row works on a fresh copy of the base record, so
// rows are independent and can be added or moved freely. Rows with one edit fix the bounds of a
// rule, and rows with several fix which rule is asked first. NaN has rows of its own, since
// whether it passes depends on how a rule compares. Reworded messages and reordered rules
// therefore both show up here.
const std::string kGrid = "vfx: cols x rows must be 1..=1024";
// Shared by the rows where src is a folder, has an upper-case extension, or is broken together
// with the size.
const std::string kMotion = "vfx: motion needs src to be one atlas PNG";

// A plasma effect passes every rule; the rows break one rule at a time.
Vfx plasma() {
  Vfx vfx;
  // A plasma needs no src, unlike a flipbook, so the rows can leave src out and still reach the
  // later rules.
  vfx.kind = VfxKind::Plasma;
  return vfx;
}

// A bound that belongs to the range gets a row that passes, and a value just outside gets one that
// is refused: 32 x 32 is 1024 frames and fits, while 32 x 33 is 1056 and does not. The product of
// 65536 and 65536 is 2^32, one more than 32 bits can hold, so the count has to be worked out in a
// wider type or by other means to be judged properly.
TEST(VfxCheck, EachRuleAtItsBounds) {
  // NaN is refused for fps, size, motion strength and chain sway, but passes as the bar trigger's
  // every. Any comparison with NaN is false, so a rule that asks for a value inside a range
  // refuses it, while one that looks for a value at or below 0 lets it through. The lattice and
  // chain limits hold for a plasma too, whatever the kind draws. A zero every is refused for the
  // bar mode and allowed for kick. The motion rule applies only once src is given, and its PNG
  // ending is matched in lower case.
  core_test::expect_checks<Vfx>(plasma(), {
      {"defaults", [](Vfx&) {}, ""},
      {"plasma without src", [](Vfx& v) { v.src.reset(); }, ""},
      {"32 x 32 frames", [](Vfx& v) { v.cols = 32; v.rows = 32; }, ""},
      {"32 x 33 frames", [](Vfx& v) { v.cols = 32; v.rows = 33; }, kGrid},
      {"no columns", [](Vfx& v) { v.cols = 0; }, kGrid},
      {"no rows", [](Vfx& v) { v.rows = 0; }, kGrid},
      {"a product past 32 bits", [](Vfx& v) { v.cols = 65536; v.rows = 65536; }, kGrid},
      {"fps 240", [](Vfx& v) { v.fps = 240.0f; }, ""},
      {"fps 240.01", [](Vfx& v) { v.fps = 240.01f; }, "vfx: fps must be in (0, 240]"},
      {"fps 0", [](Vfx& v) { v.fps = 0.0f; }, "vfx: fps must be in (0, 240]"},
      {"fps NaN", [](Vfx& v) { v.fps = kNaN; }, "vfx: fps must be in (0, 240]"},
      {"motion strength 1.5", [](Vfx& v) { v.motion_strength = 1.5f; }, "vfx: motion_strength must be in [0, 1]"},
      {"pulse -0.1", [](Vfx& v) { v.pulse = -0.1f; }, "vfx: pulse must be in [0, 2]"},
      {"motion with a PNG atlas", [](Vfx& v) { v.motion = "m.png"; v.src = "a.png"; }, ""},
      {"motion with a folder", [](Vfx& v) { v.motion = "m.png"; v.src = "frames"; }, kMotion},
      {"motion with an upper-case PNG", [](Vfx& v) { v.motion = "m.png"; v.src = "a.PNG"; }, kMotion},
      {"a folder without motion", [](Vfx& v) { v.src = "frames"; }, ""},
      {"motion without src", [](Vfx& v) { v.motion = "m.png"; }, ""},
      {"size 20", [](Vfx& v) { v.size = 20.0f; }, ""},
      {"size 0", [](Vfx& v) { v.size = 0.0f; }, "vfx: size must be in (0, 20]"},
      {"size 20.5", [](Vfx& v) { v.size = 20.5f; }, "vfx: size must be in (0, 20]"},
      {"size NaN", [](Vfx& v) { v.size = kNaN; }, "vfx: size must be in (0, 20]"},
      {"motion strength NaN", [](Vfx& v) { v.motion_strength = kNaN; }, "vfx: motion_strength must be in [0, 1]"},
      {"beam 8.5", [](Vfx& v) { v.beam = 8.5f; }, "vfx: beam must be in [0, 8]"},
      {"flash rim 2.5", [](Vfx& v) { v.flash.rim = 2.5f; }, "vfx: flash.rim must be in [0, 2]"},
      {"nine lattice rings on a plasma", [](Vfx& v) { v.lattice.rings = 9; },
       "vfx: lattice rings 2..8, arc [0.2, 1], tilt [0, 1.4]"},
      {"lattice arc 0.1", [](Vfx& v) { v.lattice.arc = 0.1f; }, "vfx: lattice rings 2..8, arc [0.2, 1], tilt [0, 1.4]"},
      {"no chain strands", [](Vfx& v) { v.chains.strands = 0; },
       "vfx: chains strands 1..8, link [0.03, 0.3], sway [0, 0.2]"},
      {"chain sway NaN", [](Vfx& v) { v.chains.sway = kNaN; },
       "vfx: chains strands 1..8, link [0.03, 0.3], sway [0, 0.2]"},
      {"kick trigger every 0", [](Vfx& v) { v.trigger = {.mode = VfxMode::Kick, .every = 0.0f}; }, ""},
      {"bar trigger every 0", [](Vfx& v) { v.trigger = {.mode = VfxMode::Bar, .every = 0.0f}; },
       "vfx: trigger.every must be positive"},
      {"bar trigger every NaN", [](Vfx& v) { v.trigger = {.mode = VfxMode::Bar, .every = kNaN}; }, ""},
  });
}

// Every refused row breaks at least two rules, and the expected message names the one that is
// checked earlier. Moving a check in the vfx rules changes which message a user sees, and this
// table is where that becomes visible.
TEST(VfxCheck, TheFirstBrokenRuleWins) {
  // Read together, the rows give the order: the flipbook's src, the grid, then the frame rate,
  // with the motion atlas before the size and the chains before the trigger. The first row breaks
  // four rules at once, yet only the missing src is reported.
  core_test::expect_checks<Vfx>(plasma(), {
      {"a flipbook without src before everything else",
       [](Vfx& v) { v.kind = VfxKind::Flipbook; v.cols = 0; v.fps = 0.0f; v.size = 0.0f; },
       "vfx: a flipbook needs src (atlas PNG or a folder of PNG frames)"},
      {"a flipbook with src", [](Vfx& v) { v.kind = VfxKind::Flipbook; v.src = "a.png"; }, ""},
      {"the grid before the frame rate", [](Vfx& v) { v.cols = 0; v.fps = 0.0f; }, kGrid},
      {"the motion atlas before the size", [](Vfx& v) { v.motion = "m"; v.src = "f"; v.size = 0.0f; }, kMotion},
      {"the chains before the trigger",
       [](Vfx& v) { v.chains.link = 1.0f; v.trigger = {.mode = VfxMode::Bar, .every = 0.0f}; },
       "vfx: chains strands 1..8, link [0.03, 0.3], sway [0, 0.2]"},
  });
}

// The default orbit passes, so each edit is the sole cause of its message. The limits themselves
// are allowed: 48 bodies, a tumble of 4, and a radius whose min and max are both 1.2.
TEST(OrbitCheck, EachRuleInOrder) {
  // The pairs are checked as a whole, so a min that is too small and a max below the min give the
  // same message. NaN differs by rule again: it is refused as a radius min or a tumble but passes
  // as clear. The row with 49 bodies also empties the kinds and zeroes clear, which shows that the
  // count comes first; a further row puts the tumble before clear.
  core_test::expect_checks<Orbit>(Orbit{}, {
      {"defaults", [](Orbit&) {}, ""},
      {"48 bodies", [](Orbit& o) { o.count = 48; }, ""},
      {"49 bodies before any other rule",
       [](Orbit& o) { o.count = 49; o.kinds.clear(); o.clear = 0.0f; }, "orbit: count is at most 48"},
      {"no kinds", [](Orbit& o) { o.kinds.clear(); }, "orbit: kinds is empty"},
      {"radius [1.2, 1.2]", [](Orbit& o) { o.radius = {1.2f, 1.2f}; }, ""},
      {"radius min 1.1", [](Orbit& o) { o.radius = {1.1f, 3.0f}; },
       "orbit: radius is (min >= 1.2 head radii, max >= min)"},
      {"radius max below min", [](Orbit& o) { o.radius = {2.0f, 1.9f}; },
       "orbit: radius is (min >= 1.2 head radii, max >= min)"},
      {"size min 0", [](Orbit& o) { o.size = {0.0f, 0.1f}; }, "orbit: size is (min > 0, max >= min)"},
      {"tumble 4", [](Orbit& o) { o.tumble = 4.0f; }, ""},
      {"tumble NaN", [](Orbit& o) { o.tumble = kNaN; }, "orbit: tumble must be in [0, 4] turns per 16 beats"},
      {"clear 0.79", [](Orbit& o) { o.clear = 0.79f; },
       "orbit: clear is at least 0.8 head radii (the face must stay clear)"},
      {"clear NaN", [](Orbit& o) { o.clear = kNaN; }, ""},
      {"size max below min", [](Orbit& o) { o.size = {0.1f, 0.05f}; }, "orbit: size is (min > 0, max >= min)"},
      {"the tumble before the clear", [](Orbit& o) { o.tumble = 4.5f; o.clear = 0.79f; },
       "orbit: tumble must be in [0, 4] turns per 16 beats"},
      {"radius NaN", [](Orbit& o) { o.radius = {kNaN, 3.0f}; }, "orbit: radius is (min >= 1.2 head radii, max >= min)"},
  });
}

// Distance and cells share one message, so a distance of 0 and too few cells in either direction
// cannot be told apart by the text.
TEST(BgGridCheck, EachRuleInOrder) {
  // The second visible row pairs NaN with a distance of 0 and still expects the visible message,
  // which fixes both the refusal of NaN and the order of the two rules. Swap bars may have equal
  // ends, as [1, 1] does, but must start above 0 and must not run backwards. The swap share is
  // refused on either count: NaN or below 0.
  core_test::expect_checks<BgGrid>(BgGrid{}, {
      {"defaults", [](BgGrid&) {}, ""},
      {"visible 1.01", [](BgGrid& g) { g.visible = 1.01f; }, "bg_grid visible must be 0..1"},
      {"visible NaN before the distance", [](BgGrid& g) { g.visible = kNaN; g.distance = 0.0f; },
       "bg_grid visible must be 0..1"},
      {"distance 0", [](BgGrid& g) { g.distance = 0.0f; }, "bg_grid distance must be > 0 and cells >= 1"},
      {"cells up 0.5", [](BgGrid& g) { g.cells = {28.0f, 0.5f}; }, "bg_grid distance must be > 0 and cells >= 1"},
      {"swap bars [1, 1]", [](BgGrid& g) { g.swap_bars = {1, 1}; }, ""},
      {"swap bars from 0", [](BgGrid& g) { g.swap_bars = {0, 4}; },
       "bg_grid swap_bars must be [min, max] with 0 < min <= max"},
      {"swap bars reversed", [](BgGrid& g) { g.swap_bars = {5, 4}; },
       "bg_grid swap_bars must be [min, max] with 0 < min <= max"},
      {"swap share NaN", [](BgGrid& g) { g.swap_share = kNaN; }, "bg_grid swap_share must be 0..1"},
      {"visible 1.5", [](BgGrid& g) { g.visible = 1.5f; }, "bg_grid visible must be 0..1"},
      {"cells [0.5, 2]", [](BgGrid& g) { g.cells = {0.5f, 2.0f}; }, "bg_grid distance must be > 0 and cells >= 1"},
      {"swap bars [3, 2]", [](BgGrid& g) { g.swap_bars = {3, 2}; },
       "bg_grid swap_bars must be [min, max] with 0 < min <= max"},
      {"swap share -0.1", [](BgGrid& g) { g.swap_share = -0.1f; }, "bg_grid swap_share must be 0..1"},
  });
}

// The director's check also covers its palette, whose messages keep their own world_palette
// prefix, or for a colour no prefix at all, instead of gaining the director's. The range messages
// quote the pair they were given, so the numbers in a row's text must follow its edit.
TEST(WorldDirectorCheck, EachRuleInOrderWithThePalettesMessagesUnchanged) {
  // Shares of 0.8 and 0.3 are each within 0..1 and fail only through their sum, 1.1. An infinite
  // transition is refused although it is more than 0, whereas 0 is a cut and passes. In the
  // palette, the size of every set is checked before the first colour: with a short colour in the
  // first set and an empty second set, the size is what gets reported. The first refused row pairs
  // change bars from 0 with 70000 sparks to show that the bars are checked earlier; 65536 sparks
  // is the last count that passes.
  core_test::expect_checks<WorldDirector>(WorldDirector{}, {
      {"defaults", [](WorldDirector&) {}, ""},
      {"change bars from 0 before the spark count",
       [](WorldDirector& d) { d.change_bars = {0, 4}; d.travel_sparks = 70000; },
       "world_director.change_bars: need 0 < min <= max, got [0, 4]"},
      {"change bars from 0", [](WorldDirector& d) { d.change_bars = {0, 8}; },
       "world_director.change_bars: need 0 < min <= max, got [0, 8]"},
      {"face every reversed before face hold", [](WorldDirector& d) { d.face_every = {8, 4}; d.face_hold = {0, 0}; },
       "world_director.face_every: need 0 < min <= max, got [8, 4]"},
      {"face hold reversed", [](WorldDirector& d) { d.face_hold = {9, 8}; },
       "world_director.face_hold: need 0 < min <= max, got [9, 8]"},
      {"transition negative", [](WorldDirector& d) { d.transition_bars = -1.0f; },
       "world_director.transition_bars: 0 bars (a cut) or more"},
      {"transition NaN", [](WorldDirector& d) { d.transition_bars = kNaN; },
       "world_director.transition_bars: 0 bars (a cut) or more"},
      {"shares 0.8 and 0.3", [](WorldDirector& d) { d.variation = 0.8f; d.transform = 0.3f; },
       "world_director.variation + transform: shares in 0..1, sum at most 1"},
      {"travel half a bar", [](WorldDirector& d) { d.travel_bars = 0.5f; }, "world_director.travel_bars: 1..2 bars"},
      {"distance 401", [](WorldDirector& d) { d.travel_distance = 401.0f; },
       "world_director.travel_distance 0..400 m, travel_rush 0..2"},
      {"rush 2.5", [](WorldDirector& d) { d.travel_rush = 2.5f; },
       "world_director.travel_distance 0..400 m, travel_rush 0..2"},
      {"a cut", [](WorldDirector& d) { d.transition_bars = 0.0f; }, ""},
      {"transition infinite", [](WorldDirector& d) { d.transition_bars = std::numeric_limits<float>::infinity(); },
       "world_director.transition_bars: 0 bars (a cut) or more"},
      {"shares summing past 1", [](WorldDirector& d) { d.variation = 0.6f; d.transform = 0.5f; },
       "world_director.variation + transform: shares in 0..1, sum at most 1"},
      {"variation NaN", [](WorldDirector& d) { d.variation = kNaN; },
       "world_director.variation + transform: shares in 0..1, sum at most 1"},
      {"travel 2.5 bars", [](WorldDirector& d) { d.travel_bars = 2.5f; }, "world_director.travel_bars: 1..2 bars"},
      {"rush 3", [](WorldDirector& d) { d.travel_rush = 3.0f; },
       "world_director.travel_distance 0..400 m, travel_rush 0..2"},
      {"palette bars from 2", [](WorldDirector& d) { d.world_palette.bars = {2, 8}; },
       "world_palette.bars: need 4 <= min <= max, got [2, 8]"},
      {"an empty colour set", [](WorldDirector& d) { d.world_palette.sets = {{"#000000"}, {}}; },
       "world_palette.sets: 1..4 colours per set"},
      {"five colours in a set",
       [](WorldDirector& d) { d.world_palette.sets = {{"#000000", "#000000", "#000000", "#000000", "#000000"}}; },
       "world_palette.sets: 1..4 colours per set"},
      {"a short colour", [](WorldDirector& d) { d.world_palette.sets = {{"#000000"}, {"#fff"}}; },
       R"(color "#fff" is not #rrggbb)"},
      {"set sizes before colours", [](WorldDirector& d) { d.world_palette.sets = {{"#fff"}, {}}; },
       "world_palette.sets: 1..4 colours per set"},
      {"a set without a name", [](WorldDirector& d) { d.sets = {BackdropSet{.name = "", .members = {}}}; },
       "world_director.sets: every set needs a name"},
      {"65536 sparks", [](WorldDirector& d) { d.travel_sparks = 65536; }, ""},
      {"65537 sparks", [](WorldDirector& d) { d.travel_sparks = 65537; },
       "world_director.travel_sparks: at most 65536"},
  });
}

}  // namespace
