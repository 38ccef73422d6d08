// The world director's frame step: shown worlds, the model-off channel, the
// world colours with their fades, and the background grid's glide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep_music.hpp"
#include "render/detail/cine/drive/world_frame.hpp"

namespace {

namespace drive = render::cine::drive;
namespace wd = core::world_director;
using core::fx_channels::Channel;
using drive::Vec3;

using render::frame::math::kWhite;
constexpr Vec3 kRed{1, 0, 0};
constexpr Vec3 kBlue{0, 0, 1};

drive::DirectorFrame director_frame(bool face_worlds) {
  drive::DirectorFrame frame;
  frame.director = wd::WorldDirector{};
  frame.director->face = face_worlds;
  frame.director->travel = false;
  frame.roster.entries = {{"fractal_tunnel", 0, 1}, {"prism_field", 1, 1}};
  frame.seed = 7;
  return frame;
}

TEST(WorldDirectorFrame, WithoutADirectorNothingChanges) {
  drive::DirectorFrame frame;
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2, drive::WorldState{.shown = 1, .share = 0.5f});
  const auto before = worlds;
  for (const float beat : {0.0f, 4.0f, 8.0f}) drive::world_director_frame(frame, forced, worlds, beat);
  EXPECT_EQ(worlds, before);
  EXPECT_TRUE(forced.channels.empty());
  EXPECT_EQ(frame.model_off, 2);
}

TEST(WorldDirectorFrame, WhileTheFaceShowsNoWorldIsShown) {
  drive::DirectorFrame frame = director_frame(false);
  core::fx_channels::Forced forced;
  forced.world = *wd::Override::parse("face", {}, 0.0f);
  std::vector<drive::WorldState> worlds(2, drive::WorldState{.shown = 1, .share = 0.5f, .start = 3.0f});
  drive::world_director_frame(frame, forced, worlds, 64.0f);
  ASSERT_EQ(wd::now(*frame.director, frame.seed, frame.roster, forced.world, 64.0f).kind, wd::SegmentKind::Face);
  for (const drive::WorldState& w : worlds) {
    EXPECT_EQ(w.shown, 0u);
    EXPECT_EQ(w.share, 0.0f);
    EXPECT_EQ(w.start, 0.0f);
  }
}

TEST(WorldDirectorFrame, TheCurrentMemberIsShownWithItsShareAndBackdropSetsShareIt) {
  drive::DirectorFrame frame = director_frame(false);
  frame.roster.entries = {{"fractal_tunnel", 0, 1}, {"stage", wd::kBackdropSlot, 1}, {"far", wd::kBackdropSlot + 5, 1}};
  frame.set_members = {{1, 3, 9}};
  frame.set_shares.assign(4, -1.0f);
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2);
  bool saw_world = false;
  for (float beat = 0.0f; beat < 400.0f; beat += 3.0f) {
    drive::world_director_frame(frame, forced, worlds, beat);
    const wd::WorldPick pick = wd::now(*frame.director, frame.seed, frame.roster, forced.world, beat);
    if (pick.kind != wd::SegmentKind::World) continue;
    SCOPED_TRACE(beat);
    const bool world = pick.index == 0;
    saw_world |= world;
    EXPECT_EQ(worlds[0].shown, world ? 1u : 0u);
    EXPECT_EQ(worlds[0].share, world ? pick.weight : 0.0f);
    EXPECT_EQ(worlds[1], drive::WorldState{}) << "no member names the second world";
    EXPECT_EQ(frame.set_shares[1], pick.index == 1 ? pick.weight : 0.0f);
    EXPECT_EQ(frame.set_shares[3], frame.set_shares[1]);
    EXPECT_EQ(frame.set_shares[0], -1.0f);
  }
  EXPECT_TRUE(saw_world);
}

TEST(WorldDirectorFrame, TheModelOffChannelIsForcedOnTheFirstFrameThenOnlyOnChange) {
  drive::DirectorFrame frame = director_frame(true);
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2);
  drive::world_director_frame(frame, forced, worlds, 1.0f);
  ASSERT_TRUE(forced.channels.contains(Channel::ModelOff));
  EXPECT_FALSE(forced.channels.at(Channel::ModelOff).on);
  forced.channels.clear();
  drive::world_director_frame(frame, forced, worlds, 2.0f);
  EXPECT_TRUE(forced.channels.empty());
}

TEST(WorldDirectorFrame, AForcedBreakLiftsTheBreakLevelAndSwitchesTheModelsOffFromHalf) {
  struct Case {
    float beat;
    float level;
    bool models_off;
  } const cases[] = {
      {4.0f, 0.0f, false},  // the break starts at bar 1 (the command's bar rounded up)
      {4.5f, 0.15625f, false},
      {5.0f, 0.5f, true},
      {7.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beat);
    drive::DirectorFrame frame = director_frame(true);
    frame.director->world_break.hold = {4, 8};
    frame.director->world_break.ease_beats = 2.0f;
    core::fx_channels::Forced forced;
    forced.world = *wd::Override::parse("break", {}, 2.0f);
    std::vector<drive::WorldState> worlds(2);
    drive::world_director_frame(frame, forced, worlds, c.beat);
    EXPECT_NEAR(frame.break_level, c.level, 1e-5f);
    EXPECT_EQ(forced.channels.at(Channel::ModelOff).on, c.models_off);
  }
}

TEST(WorldColoursFrom, ColoursRepeatAndBadOrMissingOnesAreWhite) {
  const std::array<Vec3, 4> one = drive::world_colours_from({"#ff0000"});
  for (const Vec3& c : one) EXPECT_EQ(c, kRed);
  for (const Vec3& c : drive::world_colours_from({})) EXPECT_EQ(c, kWhite);
  const std::array<Vec3, 4> mixed = drive::world_colours_from({"#0000ff", "red"});
  EXPECT_EQ(mixed, (std::array{kBlue, kWhite, kBlue, kWhite}));
}

TEST(WorldPaletteFrame, APinnedSetFadesFromTheNextWholeBeatAndRepeatsDoNotRestartIt) {
  drive::DirectorFrame frame = director_frame(true);
  frame.director->world_palette.sets = {{"#0000ff"}, {"#ff0000"}};
  frame.director->world_palette.fade_beats = 2.0f;
  frame.block = {true, {kBlue, kBlue, kBlue, kBlue}};
  const drive::PaletteRequest request{.kind = 1, .set = 1, .start = 2.3f};
  struct Step {
    float beat;
    float red;
  } const steps[] = {{2.5f, 0.0f}, {3.0f, 0.0f}, {4.0f, 0.5f}, {4.5f, 0.84375f}, {5.0f, 1.0f}, {9.0f, 1.0f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.beat);
    drive::world_palette_frame(frame, request, s.beat);
    EXPECT_TRUE(frame.block.on);
    EXPECT_NEAR(frame.block.colours[2].x, s.red, 1e-5f);
    EXPECT_NEAR(frame.block.colours[2].z, 1.0f - s.red, 1e-5f);
  }
}

TEST(WorldPaletteFrame, WithoutARequestOrATargetTheColoursAreOff) {
  drive::DirectorFrame frame = director_frame(true);
  frame.block = {true, {kBlue, kBlue, kBlue, kBlue}};
  drive::world_palette_frame(frame, {}, 4.0f);
  EXPECT_FALSE(frame.block.on);
}

struct GridCase {
  float beat;
  std::uint8_t placement;
  std::array<float, 2> shares;
};

void play_grid(const std::vector<GridCase>& steps) {
  drive::BgGridState state;
  state.grid = core::bggrid::BgGrid{};
  state.face_level = 0.7f;
  for (const GridCase& s : steps) {
    SCOPED_TRACE(s.beat);
    state.placement = s.placement;
    const std::array<float, 2> got = drive::grid_swap_frame(state, prep_music::music_at(0.0f, s.beat / 4.0f));
    EXPECT_NEAR(got[0], s.shares[0], 1e-5f);
    EXPECT_NEAR(got[1], s.shares[1], 1e-5f);
  }
}

TEST(GridSwapFrame, APlacementChangeStartsAtTheNextBarLineAndTakesOneBeat) {
  play_grid({{1.0f, 0, {1, 0}},
             {5.5f, 1, {1, 0}},
             {7.9f, 1, {1, 0}},
             {8.0f, 1, {1, 0}},
             {8.5f, 1, {0.5f, 0.5f}},
             {9.0f, 1, {0, 1}},
             {12.0f, 3, {0, 1}},
             {13.0f, 3, {0.7f, 1}}});
}

TEST(GridSwapFrame, SeekingBackSnapsWithoutAFade) {
  play_grid({{1.0f, 0, {1, 0}}, {9.0f, 2, {1, 0}}, {8.0f, 2, {1, 1}}, {7.4f, 0, {1, 0}}});
}

TEST(GridSwapFrame, WithoutAGridTheFaceKeepsItsLevel) {
  drive::BgGridState state;
  state.face_level = 1.5f;
  EXPECT_EQ(drive::grid_swap_frame(state, prep_music::music_at(0.0f, 1.0f)), (std::array{1.0f, 0.0f}));
}

}  // namespace
