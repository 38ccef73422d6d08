// The flight of each part of the worn gear piece and the lasers of glasses:
// parts land by their assembly order on the snap grid and leave in reverse,
// and worn glasses arm only while an emitter part is in place.
#include "render/detail/gear/place.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "gear_fixture.hpp"

namespace {

using namespace render::gear;
using namespace gear_fixture;

using gear_fixture::kForever;

// A piece named in gear.active is worn from beat 0. With an assembly of 4 beats and a flight of
// 0.5, its part is in the air from beat 3.5 and lands at beat 4.0.
TEST(GearPlacement, AFixedPieceLandsAfterItsLeadIn) {
  GearRig r = rig({piece("a", {"eyes"}), piece("b", {"eyes"}), piece("visor", {"eyes"}, {part(0)})});
  r.gear.active = "visor";
  r.gear.assemble_beats = 4.0f;
  r.gear.flight = 0.5f;
  const GearSlot slot = gear_frame(r, 1.0f);
  ASSERT_EQ(slot, (GearSlot{true, 2, 0.0f, kForever}));
  EXPECT_FALSE(part_fully_placed(r, 2, 0, 3.99f, slot.start, slot.end));
  // Placement grows linearly over the flight: (3.75 - 3.5) / 0.5 = 0.5.
  EXPECT_FLOAT_EQ(part_placement(r, 2, 0, 3.75f, slot.start, slot.end), 0.5f);
  EXPECT_TRUE(part_fully_placed(r, 2, 0, 4.0f, slot.start, slot.end));
  // The slot has no end, so no departure is ever due, even at a very late beat.
  EXPECT_TRUE(part_fully_placed(r, 2, 0, 1e7f, slot.start, slot.end));
}

// The landing beats in the table follow (order + 1) / steps of the assembly, rounded up to the
// next multiple of snap. Order 0 of 3 steps in 4 beats is due at 1.33 and lands at 2 with snap 1.
// An order past the steps counts as the last one.
TEST(GearPlacement, SnappedArrivalsAndReverseDepartures) {
  struct Case {
    const char* name;
    float snap, flight, assemble;
    std::uint32_t steps;
    std::int64_t order;
    float placed;  // beats after the start from which, and before the end until which, it is in place
  };
  const Case cases[] = {
      {"snap 1, order 0", 1.0f, 1.0f, 4.0f, 3, 0, 2.0f},
      {"snap 1, order 1", 1.0f, 1.0f, 4.0f, 3, 1, 3.0f},
      {"snap 1, order 2", 1.0f, 1.0f, 4.0f, 3, 2, 4.0f},
      {"on the grid already", 0.5f, 0.5f, 2.0f, 2, 0, 1.0f},
      {"no snap", 0.0f, 0.5f, 3.0f, 3, 1, 2.0f},
      {"order past the steps lands at the end", 0.0f, 1.0f, 4.0f, 3, 7, 4.0f},
      {"flight held to the assembly", 0.0f, 10.0f, 2.0f, 1, 0, 2.0f},
      {"assembly at least 0.05", 0.0f, 1.0f, 0.0f, 1, 0, 0.05f},
  };
  for (const Case& c : cases) {
    GearRig r = rig({piece("p", {"eyes"}, {part(c.order)}, c.steps)});
    r.gear.snap = c.snap;
    r.gear.flight = c.flight;
    r.gear.assemble_beats = c.assemble;
    const float start = 100.0f;
    const float end = 140.0f;
    const float before = 0.01f;
    EXPECT_FALSE(part_fully_placed(r, 0, 0, start + c.placed - before, start, end)) << c.name;
    EXPECT_TRUE(part_fully_placed(r, 0, 0, start + c.placed, start, end)) << c.name;
    // Departure mirrors arrival: a part that lands 2 beats after the start begins to leave 2 beats
    // before the end. The part that landed last therefore leaves first.
    EXPECT_TRUE(part_fully_placed(r, 0, 0, end - c.placed, start, end)) << c.name;
    EXPECT_FALSE(part_fully_placed(r, 0, 0, end - c.placed + before, start, end)) << c.name;
    EXPECT_EQ(part_placement(r, 0, 0, start - 1.0f, start, end), 0.0f) << c.name;
    EXPECT_EQ(part_placement(r, 0, 0, end, start, end), 0.0f) << c.name;
  }
}

TEST(GearPlacement, MissingPiecesAndPartsAreNeverPlaced) {
  GearRig r = rig({piece("p", {"eyes"}, {part(0)})});
  r.pieces.push_back({"hollow", {"eyes"}, {}, nullptr, 0});
  // In turn: a part past the piece's own, a piece that has no parts, and an index past the pieces.
  // Beat 50 lies inside the open window, so the zero comes from what is missing and not from the
  // time.
  const std::pair<std::size_t, std::size_t> missing[] = {{0, 1}, {1, 0}, {2, 0}};
  for (const auto& [p, q] : missing) EXPECT_EQ(part_placement(r, p, q, 50.0f, 0.0f, kForever), 0.0f) << p << " " << q;
}

// A piece counts when it covers the eyes or the sides, but not when it also covers "full" or
// "mouth". Only emitter parts give a source, so part(1) of the glasses is skipped.
TEST(GearLasers, OnlyGlassesLikePiecesGiveSources) {
  const GearRig r =
      rig({piece("glasses", {"eyes"}, {part(0, true), part(1), part(2, true)}),
           piece("visor", {"eyes", "full"}, {part(0, true)}), piece("shades", {"sides"}, {part(3, true)}),
           piece("grille", {"sides", "mouth"}, {part(0, true)}), piece("crown", {"crown"}, {part(0, true)})});
  const std::vector<LaserSource> sources = collect_gear_lasers(r);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[0], (LaserSource{0, {0.0f, 0.2f, 0.3f}, {0, 0, 1}}));
  EXPECT_EQ(sources[1], (LaserSource{0, {0.2f, 0.2f, 0.3f}, {0, 0, 1}}));
  EXPECT_EQ(sources[2], (LaserSource{2, {0.3f, 0.2f, 0.3f}, {0, 0, 1}}));
}

core::features::MusicFrame at_beat(float beat) {
  core::features::MusicFrame clock;
  clock.beat = beat;
  clock.bar = beat / 4.0f;
  return clock;
}

// Glasses on the automatic schedule: a frame part lands first (order 0,
// from start + 2), the emitter last (order 1, from start + 4 until end - 4).
GearRig scheduled_glasses(std::vector<std::string> covers) {
  GearRig r = rig({piece("glasses", std::move(covers), {part(0), part(1, true)}, 2)});
  r.gear.none_share = 0.0f;
  r.gear.assemble_beats = 4.0f;
  r.gear.flight = 1.0f;
  r.gear.snap = 0.0f;
  r.gear.lasers = 0.8f;
  return r;
}

// Gives a slot that is off if nothing is worn up to beat 4000, so callers check slot.on before
// they use its bounds.
GearSlot first_worn(const GearRig& r) {
  for (const GearSlot& s : segments(r, 4000.0f))
    if (s.on) return s;
  return {};
}

TEST(GearLasers, WornGlassesArmWhileAnEmitterIsInPlace) {
  const GearRig r = scheduled_glasses({"eyes"});
  const GearSlot slot = first_worn(r);
  ASSERT_TRUE(slot.on);
  EXPECT_TRUE(part_fully_placed(r, 0, 0, slot.start + 3.0f, slot.start, slot.end));
  // The emitter flies from start + 3 to start + 4, so at start + 3 it has not moved yet.
  EXPECT_EQ(armed_laser_piece(r, at_beat(slot.start + 3.0f)), std::nullopt) << "only the frame has landed";
  EXPECT_EQ(armed_laser_piece(r, at_beat(slot.start + 4.0f)), 0u);
  EXPECT_EQ(assembled_laser_parts(r, 0, slot.start + 4.0f, slot),
            (std::vector<std::pair<Vec3, Vec3>>{{{0.1f, 0.2f, 0.3f}, {0, 0, 1}}}));
  EXPECT_EQ(armed_laser_piece(r, at_beat(slot.end - 4.0f)), 0u);
  EXPECT_EQ(armed_laser_piece(r, at_beat(slot.end - 3.5f)), std::nullopt) << "the emitter is leaving";
  EXPECT_EQ(armed_laser_piece(r, at_beat(slot.start - 1.0f)), std::nullopt) << "nothing worn";

  // This rig differs from the first only in its laser amount, so slot.start still holds for it,
  // and start + 8 is 4 beats after the emitter landed.
  GearRig quiet = scheduled_glasses({"eyes"});
  quiet.gear.lasers = 0.0f;
  EXPECT_EQ(armed_laser_piece(quiet, at_beat(slot.start + 8.0f)), std::nullopt);
  const GearRig visor = scheduled_glasses({"eyes", "full"});
  EXPECT_EQ(armed_laser_piece(visor, at_beat(slot.start + 8.0f)), std::nullopt);
  GearRig unnamed = scheduled_glasses({"eyes"});
  // The second name has no piece behind it, so the fixed slot points at index 1 of a rig with one
  // piece.
  unnamed.names.push_back("lost");
  unnamed.gear.active = "lost";
  EXPECT_EQ(armed_laser_piece(unnamed, at_beat(10.0f)), std::nullopt) << "a name without a piece";
}

}  // namespace
