// The flyers' rows: verbs and show values, lanes, the driven clock, the
// roll of a flight, beat snaps, the field of view and the rows they use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "element_rig_fixture.hpp"
#include "render/detail/cine/elements/face_rows.hpp"
#include "render/detail/cine/elements/flyer_rows.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"

namespace {

namespace v = render::cine;
namespace el = render::cine::elements;
namespace math = render::frame::math;
using core::flyers::Override;
using element_rig_fixture::meta_at;
using element_rig_fixture::part;

// The end of a run that never ends, so a part stays live at whatever bar a test looks at.
constexpr float kEndless = std::numeric_limits<float>::infinity();

// The settings the tests start from. The snap share is zero, so beat snaps do not disturb
// positions that a test compares; lanes, drive and glass are set by the tests that need them.
core::flyers::Flyers flyers_settings() {
  core::flyers::Flyers f;
  f.elements = element_rig_fixture::steady();
  f.elements.active = "auto";
  f.snaps.share = 0.0f;
  return f;
}

// A scene of one flyers rig of `parts` one-piece parts, seen by a still camera.
struct Stage {
  v::prep::CineScene scene;

  // The rig's parts lie in slots 0 to `parts` - 1, and the single show value starts at 1, fully
  // shown. Tests change the verb, the runs or the show value on `scene` before they ask for rows.
  explicit Stage(core::flyers::Flyers flyers, std::size_t parts = 3) {
    core::scene::Camera camera;
    camera.mode = core::scene::CameraMode::Static;
    scene.camera_rig = camera;
    scene.show_values = {1.0f};
    render::cine::elements::flyers::FlyersRig rig;
    rig.flyers = flyers;
    std::vector<el::RigPart> list;
    for (std::size_t k = 0; k < parts; ++k)
      list.push_back(part("flyer" + std::to_string(k), el::Kind::Floating, {meta_at({0, 0, 0})}));
    // The first part gets a name of its own so that a glass list can pick it out; the others stay
    // "flyer1", "flyer2" and so on.
    if (parts > 0) list[0].name = "crystal";
    rig.rig = element_rig_fixture::rig(flyers.elements, std::move(list));
    scene.flyers_rigs.push_back(std::move(rig));
  }

  // Bars become beats at four to the bar, the same ratio `rows` uses, so both describe the same
  // moment.
  v::prep::CameraPose camera(float bar) const { return v::prep::face_slot_pose(scene, 0.0f, 4.0f * bar, 0.0f); }

  // Draws one frame's rows. This is not a pure query: it moves the rig's clock, last beat and
  // level on, so the order of calls on one stage matters when the drive is on.
  std::vector<v::world::GInst> rows(float bar, float bass = 0.0f) {
    core::features::MusicFrame music;
    music.bar = bar;
    music.beat = 4.0f * bar;
    music.bass = bass;
    std::vector<v::world::GInst> out;
    el::append_flyer_rows(scene, music, {}, camera(bar).eye, out);
    return out;
  }

  // Which parts are drawn at `bar`.
  std::vector<bool> shown(float bar) {
    // A hidden part keeps its place in the list with a zero `m3`, so entry k of the result is part
    // k, whether it is drawn or not.
    std::vector<bool> out;
    for (const auto& r : rows(bar)) out.push_back(r.m3 != v::Vec4{});
    return out;
  }
};

// Off hides the parts even at full show, and a show value of 0.4 hides them even under On. Only
// the last case, On at a show value of 1, draws them.
TEST(FlyerRows, OffOrAnUnshownElementWritesHiddenRows) {
  struct Case {
    Override verb;
    float show;
    bool drawn;
  };
  const Override on{Override::Verb::On, 3, 0.0f};
  for (const Case& c : {Case{{Override::Verb::Off}, 1.0f, false}, Case{{}, 0.4f, false}, Case{on, 0.4f, false},
                        Case{on, 1.0f, true}}) {
    Stage stage(flyers_settings());
    stage.scene.flyers_verb = c.verb;
    stage.scene.show_values = {c.show};
    // All three parts have a run without end, so a row that is hidden owes it to the verb or the
    // show value and not to a missing flight.
    stage.scene.flyers_rigs[0].rig.stored_runs = std::vector<el::Run>{{0, 0, kEndless}, {1, 0, kEndless}, {2, 0, kEndless}};
    EXPECT_EQ(stage.shown(20.0f), std::vector<bool>(3, c.drawn)) << static_cast<int>(c.verb.verb) << " " << c.show;
  }
}

TEST(FlyerRows, OnShowsItsCountFromItsBarForGood) {
  Stage stage(flyers_settings(), 2);
  // Beat 64 is bar 16, so bar 15.5 is still empty. The count of 3 is more than the two parts there
  // are, and both are shown.
  stage.scene.flyers_verb = {Override::Verb::On, 3, 64.0f};
  EXPECT_EQ(stage.shown(15.5f), (std::vector<bool>{false, false}));
  for (const float bar : {16.5f, 40.0f, 400.0f}) EXPECT_EQ(stage.shown(bar), (std::vector<bool>{true, true})) << bar;
}

TEST(FlyerRows, ABurstAddsPartsNotLiveForFourBars) {
  Stage stage(flyers_settings(), 5);
  stage.scene.flyers_rigs[0].rig.stored_runs = std::vector<el::Run>{{0, 0, kEndless}, {1, 0, kEndless}};
  // Beat 32 is bar 8, and four bars later is bar 12: 7.5 and 12.5 lie just outside the burst, 8.5
  // and 11.5 just inside.
  stage.scene.flyers_verb = {Override::Verb::Burst, 2, 32.0f};
  for (const float bar : {7.5f, 12.5f}) EXPECT_EQ(stage.shown(bar), (std::vector<bool>{true, true, false, false, false}));
  for (const float bar : {8.5f, 11.5f}) {
    const auto shown = stage.shown(bar);
    EXPECT_TRUE(shown[0] && shown[1]) << bar;
    // The burst may take two of the three free parts in whatever order it picks, so they are
    // counted rather than named. The two live ones must stay.
    EXPECT_EQ(std::count(shown.begin() + 2, shown.end(), true), 2) << bar;
  }
}

// The first weight stands for the left side and the second for the right. With all weights at zero
// the flyers go left, as if the first were set.
TEST(FlyerRows, LaneWeightsPutFlyersOnTheirSide) {
  struct Case {
    std::array<float, 3> lanes;
    float side;  // of the screen centre
  };
  for (const Case& c : {Case{{0, 0, 0}, -1.0f}, Case{{1, 0, 0}, -1.0f}, Case{{0, 1, 0}, 1.0f}}) {
    core::flyers::Flyers settings = flyers_settings();
    settings.lanes = c.lanes;
    Stage stage(settings, 8);
    stage.scene.flyers_verb = {Override::Verb::On, 8, 0.0f};
    const v::prep::CameraPose pose = stage.camera(5.0f);
    // The screen's right is the view direction crossed with world up: looking along -z this gives
    // +x. The sign of a flyer's offset from the eye along it tells its side, and multiplying by
    // `side` makes both sides pass as positive.
    const math::Vec3 right = math::normalize_or(math::cross(pose.target - pose.eye, {0, 1, 0}), {});
    for (const auto& r : stage.rows(5.0f))
      EXPECT_GT(c.side * math::dot(math::Vec3{r.m3[0], r.m3[1], r.m3[2]} - pose.eye, right), 0.0f) << c.lanes[1];
  }
}

TEST(FlyerRows, TheDriveSpeedsTheClockWithTheMusic) {
  struct Case {
    float bass;
    float rate;
  };
  for (const Case& c : {Case{1.0f, 2.0f}, Case{0.0f, 1.25f}}) {
    core::flyers::Flyers settings = flyers_settings();
    settings.drive = 1.0f;
    Stage stage(settings, 1);
    // A reference, so that it shows the rig's state after each call of `rows`.
    const auto& rig = stage.scene.flyers_rigs[0];
    double last = 0.0;
    // Each step is a sixteenth of a bar, a quarter of a beat, and 80 of them run from beat 8 to
    // beat 28. `last` keeps the clock from before the final call.
    for (int k = 0; k <= 80; ++k) {
      last = rig.clock;
      stage.rows(2.0f + 0.0625f * static_cast<float>(k), c.bass);
    }
    EXPECT_EQ(rig.last_beat, 8.0f + 0.25f * 80.0f);
    // The rate is read from the final step alone, after 20 beats of unchanged bass: the clock's
    // gain over a quarter beat, 0.5 at full bass and 0.3125 at none.
    EXPECT_NEAR((rig.clock - last) / 0.25, c.rate, 1e-3) << c.bass;
    // From beat 28 to beat 160 is no ordinary step, so the clock is set to the beat and the level
    // starts again from zero.
    stage.rows(40.0f, c.bass);  // a jump: back to the beat
    EXPECT_EQ(rig.clock, 160.0);
    EXPECT_EQ(rig.level, 0.0f);
  }
}

// Starts on bars 6 and 10 must turn one way, those on 7 and 13 the other.
TEST(FlyerRows, FlightsStartedOnEvenAndOddBarsRollOppositeWays) {
  std::vector<float> turns;
  for (const float start : {6.0f, 7.0f, 10.0f, 13.0f}) {
    Stage stage(flyers_settings(), 1);
    stage.scene.flyers_rigs[0].rig.stored_runs = std::vector<el::Run>{{0, start, kEndless}};
    // Two moments a hundredth of a beat apart, three bars into the flight. The earlier one is
    // asked for first, as the clock moves with each call.
    const auto before = stage.rows(start + 3.0f)[0], after = stage.rows(start + 3.0f + 0.0025f)[0];
    // Normalising takes the scale out. If x turns from (1, 0, 0) towards +y, the cross product of
    // the two points along +z, so the dot with the z axis is positive; the opposite roll makes it
    // negative.
    const auto axis = [](const v::Vec4& m) { return math::normalize_or({m[0], m[1], m[2]}, {}); };
    // The roll outruns the other two turns, so it alone sets the sign about the flyer's own z.
    turns.push_back(math::dot(math::cross(axis(before.m0), axis(after.m0)), axis(before.m2)));
  }
  EXPECT_GT(turns[0], 0.0f);
  EXPECT_LT(turns[1], 0.0f);
  EXPECT_GT(turns[2], 0.0f);
  EXPECT_LT(turns[3], 0.0f);
}

TEST(FlyerRows, ASnapGoesOutAndBackOvershootingOnlyWhenAsked) {
  struct Case {
    float progress, weight;
  };
  // Halfway out the weight is 1 - 0.5 cubed = 0.875, and halfway back it is 0.5 cubed = 0.125, so
  // both legs start fast and settle slowly.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 0.875f}, Case{0.5f, 1.0f}, Case{0.75f, 0.125f}, Case{1.0f, 0.0f}})
    EXPECT_NEAR(render::cine::elements::flyers::snap_weight(c.progress, 0.0f), c.weight, 1e-6f) << c.progress;
  float plain = 0.0f, over = 0.0f;
  for (int k = 0; k <= 100; ++k) {
    plain = std::max(plain, render::cine::elements::flyers::snap_weight(0.01f * static_cast<float>(k), 0.0f));
    over = std::max(over, render::cine::elements::flyers::snap_weight(0.01f * static_cast<float>(k), 0.2f));
  }
  EXPECT_FLOAT_EQ(plain, 1.0f);
  EXPECT_GT(over, 1.05f);
}

TEST(FlyerRows, TheFieldOfViewIsHeldBetweenFiveAndOneHundredFiftyDegrees) {
  // Everything but the field of view is the same in each call, on a fresh stage, so a difference
  // in the rows can come from nothing else.
  const auto rows_at = [](float fov) {
    Stage stage(flyers_settings(), 4);
    stage.scene.camera_rig->fov = fov;
    stage.scene.flyers_verb = {Override::Verb::On, 4, 0.0f};
    return stage.rows(3.0f);
  };
  const auto same = [](const std::vector<v::world::GInst>& a, const std::vector<v::world::GInst>& b) {
    for (std::size_t k = 0; k < a.size(); ++k)
      if (a[k].m3 != b[k].m3) return false;
    return a.size() == b.size();
  };
  EXPECT_TRUE(same(rows_at(2.0f), rows_at(5.0f)));
  EXPECT_TRUE(same(rows_at(170.0f), rows_at(150.0f)));
  // Guards the two checks above: if the rows took no notice of the field of view, those would pass
  // as well.
  EXPECT_FALSE(same(rows_at(60.0f), rows_at(5.0f)));
}

TEST(FlyerRows, EachRigsRowsFollowTheWorldsModelsTunnelsAndFloor) {
  core::flyers::Flyers settings = flyers_settings();
  settings.elements.glass = {{"crystal"}, 0.6f};
  Stage stage(settings, 3);
  stage.scene.worlds.resize(1);
  stage.scene.model_items.resize(2);
  stage.scene.tunnel_items.resize(1);
  const auto rows = stage.rows(4.0f);
  ASSERT_EQ(rows.size(), 3u);
  // One world, two models, one tunnel and the floor take rows 0 to 4, so this rig is row 5. The
  // glass part adds 0.6 / 2 = 0.3.
  EXPECT_FLOAT_EQ(rows[0].prm[0], 5.3f);  // glass: the row plus half the amount
  EXPECT_EQ(std::floor(rows[0].prm[3]), 3.0f);
  for (std::size_t k = 1; k < 3; ++k) {
    EXPECT_FLOAT_EQ(rows[k].prm[0], 5.0f);
    EXPECT_EQ(std::floor(rows[k].prm[3]), 2.0f);
  }
}

TEST(FlyerSlots, TheWalkSkipsTakenSlotsAndTheTableWraps) {
  // Starting at slot 3 of 5, the walk takes 3, passes 4, wraps to 0, passes it too and takes 1.
  EXPECT_EQ(render::cine::elements::flyers::flyer_pick_slots(3, 5, std::vector<std::size_t>{4, 0}, 2, 8.0f, 12.0f),
            (std::vector<el::Run>{{3, 8, 12}, {1, 8, 12}}));
  // Five are asked for but there are two slots, so the walk ends after one round without giving a
  // slot twice.
  EXPECT_EQ(render::cine::elements::flyers::flyer_pick_slots(0, 2, {}, 5, 1.0f, 2.0f), (std::vector<el::Run>{{0, 1, 2}, {1, 1, 2}}));
  std::vector<el::Run> live{{7, 0, 1}};
  // Runs live at bar 2 are added behind what the list already holds. The start counts and the end
  // does not; the run from 3 has not begun, and slot 9 is beyond the five there are.
  render::cine::elements::flyers::ranges_at(std::vector<el::Run>{{0, 1, 3}, {1, 3, 4}, {9, 0, 9}, {2, 2, 2.5f}}, 2.0f, 5, live);
  EXPECT_EQ(live, (std::vector<el::Run>{{7, 0, 1}, {0, 1, 3}, {2, 2, 2.5f}}));
  const std::vector<core::scene::LinearRgb> table{{1, 0, 0}, {0, 1, 0}};
  // Indices wrap by the table's length of two: 1 stays 1, 2 becomes 0 and 5 becomes 1.
  EXPECT_EQ(render::cine::elements::flyers::map_through_table(std::vector<std::size_t>{1, 2, 5}, table),
            (std::vector<core::scene::LinearRgb>{{0, 1, 0}, {1, 0, 0}, {0, 1, 0}}));
}

}  // namespace
