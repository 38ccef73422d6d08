// The world director's frame step: shown worlds, the model-off channel, the
// world colours with their fades, and the background grid's glide.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/world_palette.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/drive/world_frame.hpp"

namespace {

namespace drive = render::cine::drive;
namespace prep = render::cine::prep;
namespace wd = core::world_director;
using core::fx_channels::Channel;
using drive::Vec3;

using render::frame::math::kWhite;
constexpr Vec3 kRed{1, 0, 0};
constexpr Vec3 kBlue{0, 0, 1};

// Gives a directed frame whose schedule is repeatable through the fixed seed. `face_worlds` sets
// `backdrop`, which is face-world mode, and travel is off. The director is optional and has to be
// created before its fields are set.
drive::DirectorFrame director_frame(bool face_worlds) {
  drive::DirectorFrame frame;
  frame.director = wd::WorldDirector{};
  frame.director->backdrop = face_worlds;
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
  // The value 2 is neither off nor on. Three frames without a director leave it alone, whereas the
  // first frame with one forces the channel.
  EXPECT_EQ(frame.model_off, 2);
}

TEST(WorldDirectorFrame, WhileTheFaceShowsNoWorldIsShown) {
  drive::DirectorFrame frame = director_frame(false);
  core::fx_channels::Forced forced;
  forced.world = *wd::Override::parse("face", {}, 0.0f);
  // The worlds start out shown, with a share and a start beat, so the zeros below must have been
  // written by the frame.
  std::vector<drive::WorldState> worlds(2, drive::WorldState{.shown = 1, .share = 0.5f, .start = 3.0f});
  drive::world_director_frame(frame, forced, worlds, 64.0f);
  // Makes sure that the schedule really has the face at beat 64; otherwise the checks on the
  // worlds would test something else.
  ASSERT_EQ(wd::now(*frame.director, frame.seed, frame.roster, forced.world, 64.0f).kind, wd::SegmentKind::Face);
  for (const drive::WorldState& w : worlds) {
    EXPECT_EQ(w.shown, 0u);
    EXPECT_EQ(w.share, 0.0f);
    EXPECT_EQ(w.start, 0.0f);
  }
}

TEST(WorldDirectorFrame, TheCurrentMemberIsShownWithItsShareAndBackdropSetsShareIt) {
  drive::DirectorFrame frame = director_frame(false);
  // The middle number decides what an entry shows: 0 is the first world, `kBackdropSlot` the first
  // backdrop set. The last entry points at a sixth set, and there is only one, so picking it shows
  // nothing.
  frame.roster.entries = {{"fractal_tunnel", 0, 1}, {"stage", wd::kBackdropSlot, 1}, {"far", wd::kBackdropSlot + 5, 1}};
  frame.set_members = {{1, 3, 9}};
  // The -1 marks shares that were never written. Element 0 is in no set and keeps it, while
  // members 1 and 3 get a share on each frame checked below. Member 9 lies past the four shares
  // and is passed over.
  frame.set_shares.assign(4, -1.0f);
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2);
  bool saw_world = false;
  // Steps of three beats run through many segments of the schedule. The expected pick is asked
  // from the same director, seed, roster and commands, so the test does not assume which member
  // comes when.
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
  // Without this the loop could pass without the first world having been picked once.
  EXPECT_TRUE(saw_world);
}

// One command file of a long show: every kind of `world` line, an unknown
// name on top.
constexpr std::string_view kShowFile =
    "world next\nworld hold\nworld auto\nworld face\nworld prism_field\nworld nowhere\n";
// Six lines a file make 1200 commands, enough to clear the 1000 links expected of the record that
// no frame touches.
constexpr int kShowFiles = 200;

// The count starts at 1 for the link at the bottom, which holds no command. One command over the
// automatic schedule therefore counts as 2.
std::size_t links_in(const wd::Override& chain) {
  std::size_t links = 1;
  for (const wd::Override* link = &chain; link->command() != nullptr; link = link->command()->previous.get()) ++links;
  return links;
}

// The show's command files, one a bar from bar 1, each applied to every
// record and followed by a frame of a scene without a world director on
// `stepped`; every such frame leaves at most `bound` links.
void undirected_show(core::fx_channels::Forced& stepped, core::fx_channels::Forced& untouched, std::size_t bound) {
  drive::DirectorFrame undirected;
  std::vector<drive::WorldState> worlds(2);
  for (int bar = 1; bar <= kShowFiles; ++bar) {
    const float beat = 4.0f * static_cast<float>(bar);
    // Both records get the same text at the same beat, and only `stepped` then goes through a
    // frame, so any difference between them comes from that step. A failed ASSERT leaves this
    // helper, not the test that called it.
    ASSERT_TRUE(stepped.apply(kShowFile, beat));
    ASSERT_TRUE(untouched.apply(kShowFile, beat));
    drive::world_director_frame(undirected, stepped, worlds, beat);
    ASSERT_LE(links_in(stepped.world), bound) << bar;
  }
  EXPECT_GT(links_in(untouched.world), 1000u) << "left alone, every line stays a link";
}

// A director whose flights make the distance depend on every link.
drive::DirectorFrame travelling() {
  drive::DirectorFrame frame = director_frame(false);
  frame.director->travel = true;
  return frame;
}

TEST(WorldDirectorFrame, WithoutADirectorTheChainSettlesUnderTheLastOneAndItsFramesStayTheSame) {
  drive::DirectorFrame directed = travelling();
  core::fx_channels::Forced settled;
  core::fx_channels::Forced reference;
  std::vector<drive::WorldState> worlds(2);
  // Both records pass one directed frame before the show, so the later frames have a last director
  // to settle under. That costs a link: the bound is 3 here and 2 where no director has run.
  drive::world_director_frame(directed, settled, worlds, 0.0f);
  drive::world_director_frame(directed, reference, worlds, 0.0f);
  undirected_show(settled, reference, 3);

  // The director back on the stage reads what the whole chain gives.
  const float last = 4.0f * kShowFiles;
  // Beat 800 is that of the last command, the next two lie shortly after it, and 1600 is far
  // beyond. These comparisons have to come before the full frames below, since a directed frame
  // shortens the long chain they rely on.
  for (const float beat : {last, last + 3.0f, last + 9.5f, 2.0f * last}) {
    SCOPED_TRACE(beat);
    EXPECT_EQ(wd::now(*directed.director, directed.seed, directed.roster, settled.world, beat),
              wd::now(*directed.director, directed.seed, directed.roster, reference.world, beat));
    EXPECT_EQ(wd::travel(*directed.director, directed.seed, directed.roster, settled.world, beat),
              wd::travel(*directed.director, directed.seed, directed.roster, reference.world, beat));
  }
  // Two equal, fresh frames are used so that nothing kept from beat 0 can hide a difference
  // between the two chains.
  drive::DirectorFrame back = travelling();
  drive::DirectorFrame twin = travelling();
  std::vector<drive::WorldState> shown(2);
  std::vector<drive::WorldState> shown_before(2);
  drive::world_director_frame(back, settled, shown, last + 9.5f);
  drive::world_director_frame(twin, reference, shown_before, last + 9.5f);
  EXPECT_EQ(shown, shown_before);
  // One directed frame has brought the chain of more than 1000 links down to the length of the
  // settled one.
  EXPECT_EQ(links_in(reference.world), links_in(settled.world)) << "the director settles the chain it reads";
}

TEST(WorldDirectorFrame, BeforeAnyDirectorOnlyTheLastCommandIsKept) {
  core::fx_channels::Forced kept;
  core::fx_channels::Forced reference;
  undirected_show(kept, reference, 2);
  const auto* top = std::get_if<wd::ToWorld>(&kept.world.link);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->name, "nowhere");
  // The time is stored in bars, not beats: the last file was applied at beat 800, which is bar
  // 200.
  EXPECT_EQ(top->at, static_cast<float>(kShowFiles));
  EXPECT_TRUE(std::holds_alternative<wd::Auto>(top->previous->link));

  // The first director to come reads that command over its own schedule.
  core::fx_channels::Forced last;
  // A record that has seen nothing but the last command must give the same schedule as the one
  // kept through the whole show, at the command's beat and later.
  ASSERT_TRUE(last.apply("world nowhere", 4.0f * kShowFiles));
  const drive::DirectorFrame directed = director_frame(false);
  for (const float beat : {4.0f * kShowFiles, 1000.0f}) {
    EXPECT_EQ(wd::now(*directed.director, directed.seed, directed.roster, kept.world, beat),
              wd::now(*directed.director, directed.seed, directed.roster, last.world, beat))
        << beat;
  }
}

TEST(WorldDirectorFrame, TheModelOffChannelIsForcedOnTheFirstFrameThenOnlyOnChange) {
  drive::DirectorFrame frame = director_frame(true);
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2);
  drive::world_director_frame(frame, forced, worlds, 1.0f);
  ASSERT_TRUE(forced.channels.contains(Channel::ModelOff));
  EXPECT_FALSE(forced.channels.at(Channel::ModelOff).on);
  // Clearing the record shows whether the next frame writes again. It does not while the value
  // stays the same, so whatever else sets or clears the channel in between is left alone.
  forced.channels.clear();
  drive::world_director_frame(frame, forced, worlds, 2.0f);
  EXPECT_TRUE(forced.channels.empty());
}

TEST(WorldDirectorFrame, AForcedBreakLiftsTheBreakLevelAndSwitchesTheModelsOffFromHalf) {
  struct Case {
    // The command comes at beat 2, so the break begins at beat 4 and eases in over 2 beats along
    // 3t² - 2t³. At beat 4.5, t is 0.25 and the level 0.1875 - 0.03125 = 0.15625. The models go
    // off at 0.5 itself, not just above it.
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
    // Each case has its own frame and record. The first directed frame forces the channel, so the
    // lookup at the end finds an entry even where the models stay on.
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

// Outside face-world mode the models give way to the world the director
// shows, and come back with the face.
TEST(WorldDirectorFrame, OutsideFaceWorldModeTheModelsGiveWayToTheShownWorld) {
  drive::DirectorFrame frame = director_frame(false);
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2);
  drive::world_director_frame(frame, forced, worlds, 8.0f);
  // Confirms that a world is due at beat 8, since the models would rightly stay on if it were the
  // face.
  ASSERT_EQ(wd::now(*frame.director, frame.seed, frame.roster, forced.world, 8.0f).kind, wd::SegmentKind::World);
  EXPECT_TRUE(forced.channels.at(Channel::ModelOff).on) << "a world fills the stage";
  // The new command goes on top of the chain so far, which is moved in as its previous link before
  // the result takes its place.
  forced.world = *wd::Override::parse("face", std::move(forced.world), 12.0f);
  drive::world_director_frame(frame, forced, worlds, 40.0f);
  EXPECT_FALSE(forced.channels.at(Channel::ModelOff).on) << "the face is back";
  EXPECT_EQ(frame.break_level, 0.0f) << "breaks belong to face-world mode";
}

TEST(WorldRow, APassTakesItsOwnStateOrItsBackdropSetsShare) {
  drive::DirectorFrame frame = director_frame(false);
  // Worlds 0, 1 and 2 belong to elements 1, 3 and 4. The shares are indexed by element, not by set
  // or by world, so world 2 finds its 0.75 at index 4 through the set {4, 0}.
  frame.world_elements = {1, 3, 4};
  frame.set_members = {{4, 0}};
  frame.set_shares = {0.5f, 0.0f, 0.0f, 0.0f, 0.75f};
  const std::vector<drive::WorldState> worlds{{.shown = 1, .look = 2, .share = 0.3f, .start = 4.0f},
                                              {.shown = 0, .share = 0.0f},
                                              {.shown = 0, .share = 0.0f}};
  struct Case {
    std::size_t world;
    drive::WorldState row;
  } const cases[] = {
      {0, worlds[0]},            // the pick at its look and share
      {1, worlds[1]},            // not picked and in no set: hidden
      {2, {.share = 0.75f}},     // its set's share at its own look
      {7, drive::kUndirected},   // past the worlds
  };
  for (const Case& c : cases) EXPECT_EQ(drive::world_row(frame, worlds, c.world), c.row) << c.world;
  // World 0 now sits on an element of the set as well, but it is shown in its own right, so its
  // own look and share are kept instead of the set's 0.75.
  frame.world_elements[0] = 4;
  EXPECT_EQ(drive::world_row(frame, worlds, 0), worlds[0]) << "being the pick wins over the set";
  frame.director.reset();
  EXPECT_EQ(drive::world_row(frame, worlds, 0), drive::kUndirected) << "no director, the world's own presence";
}

TEST(ElementShows, SetMembersShowAtTheirSetsShareAndTheRestInFull) {
  drive::DirectorFrame frame = director_frame(false);
  // The result has one entry per share. Elements 0 and 2 are in no set and come out as 1 although
  // their share is 0, and member 9 is past the end and adds nothing.
  frame.set_members = {{1, 3}, {9}};
  frame.set_shares = {0.0f, 0.25f, 0.0f, 0.25f};
  EXPECT_EQ(drive::element_shows(frame), (std::vector<float>{1.0f, 0.25f, 1.0f, 0.25f}));
  frame.set_shares[1] = 0.0f;
  EXPECT_EQ(drive::element_shows(frame)[1], 0.0f) << "a set the director does not show hides its members";
  frame.director.reset();
  // An empty list, rather than a list of ones, is the answer when there is no director.
  EXPECT_TRUE(drive::element_shows(frame).empty());
}

TEST(BreakFocus, InFaceWorldModeTheLensFollowsTheBreakLevel) {
  drive::DirectorFrame frame = director_frame(true);
  frame.director->world_break.aperture = 0.8f;
  frame.director->world_break.focus = 2.5f;
  frame.break_level = 0.4f;
  // The weight is the current break level, while aperture and focus come unchanged from the
  // director's break settings. Outside face-world mode the focus is off even though the level is
  // still 0.4.
  const prep::FaceWorldFocus focus = drive::break_focus(frame);
  EXPECT_TRUE(focus.on);
  EXPECT_EQ(focus.weight, 0.4f);
  EXPECT_EQ(focus.aperture, 0.8f);
  EXPECT_EQ(focus.focus, 2.5f);
  frame.director->backdrop = false;
  EXPECT_FALSE(drive::break_focus(frame).on);
}

// The director's own sets turn block by block every frame, with or without a
// palette request; a director without sets leaves the world colours to the
// requests outside face-world mode, and in it hands them to the worlds' own
// palette plan.
TEST(WorldDirectorFrame, TheWorldColoursTurnWithTheDirectorsBlocksOrTheWorldsPlan) {
  drive::DirectorFrame frame = director_frame(false);
  frame.director->world_palette.sets = {{"#ff0000"}, {"#0000ff"}};
  frame.director->world_palette.bars = {4, 4};
  frame.director->world_palette.fade_beats = 1.0f;
  core::fx_channels::Forced forced;
  std::vector<drive::WorldState> worlds(2);
  // Stands for worlds without colours of their own, so the expected palette follows from the
  // director's sets and the seed alone.
  const auto no_program = [](float) -> std::optional<core::face_worlds::WorldColors> { return std::nullopt; };
  std::size_t changes = 0;
  std::optional<Vec3> last;
  for (float beat = 0.0f; beat < 200.0f; beat += 16.0f) {
    // A block is 4 bars, or 16 beats, long. The added 8 beats land in the middle of each one,
    // clear of the one-beat fade, so the colours can be compared exactly.
    drive::world_director_frame(frame, forced, worlds, beat + 8.0f);
    const auto expected =
        core::face_worlds::palette_at(frame.director->world_palette, frame.seed, no_program, beat + 8.0f);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(frame.block.on) << beat;
    EXPECT_EQ(frame.block.colours[0], render::frame::math::vec3((*expected)[0])) << beat;
    // The comparison starts with the second round, when there is an earlier colour to compare
    // with. Without the count, a palette stuck on one set would go unnoticed.
    changes += last && *last != frame.block.colours[0];
    last = frame.block.colours[0];
  }
  EXPECT_GT(changes, 0u) << "the blocks turn between the sets";

  drive::DirectorFrame quiet = director_frame(false);
  // Both sets are the same green, so the result does not depend on which of them the seed puts
  // first.
  quiet.plan = prep::PaletteSchedule{.palettes = {.enabled = true, .sets = {{"#00ff00"}, {"#00ff00"}}}, .seed = 3};
  drive::world_director_frame(quiet, forced, worlds, 8.0f);
  EXPECT_FALSE(quiet.block.on) << "no request, no sets of its own: the plan waits for a request";
  // Nothing but the mode changes between the two frames, so the mode alone brings the plan's
  // colours in.
  quiet.director->backdrop = true;
  drive::world_director_frame(quiet, forced, worlds, 8.0f);
  ASSERT_TRUE(quiet.block.on);
  EXPECT_EQ(quiet.block.colours[3], (Vec3{0, 1, 0})) << "face-world mode shows the worlds' plan";
}

TEST(WorldColoursFrom, ColoursRepeatAndBadOrMissingOnesAreWhite) {
  const std::array<Vec3, 4> one = drive::world_colours_from({"#ff0000"});
  for (const Vec3& c : one) EXPECT_EQ(c, kRed);
  for (const Vec3& c : drive::world_colours_from({})) EXPECT_EQ(c, kWhite);
  // Slot i takes colour i modulo the length of the list, so two colours alternate. "red" is not a
  // hex colour and turns white in place, without shifting the others.
  const std::array<Vec3, 4> mixed = drive::world_colours_from({"#0000ff", "red"});
  EXPECT_EQ(mixed, (std::array{kBlue, kWhite, kBlue, kWhite}));
}

TEST(WorldPaletteFrame, APinnedSetFadesFromTheNextWholeBeatAndRepeatsDoNotRestartIt) {
  drive::DirectorFrame frame = director_frame(true);
  frame.director->world_palette.sets = {{"#0000ff"}, {"#ff0000"}};
  frame.director->world_palette.fade_beats = 2.0f;
  // The block already shows blue, which is where the fade starts from.
  frame.block = {true, {kBlue, kBlue, kBlue, kBlue}};
  // Sets are counted from 0, so set 1 is the red one. The start of 2.3 is rounded up to beat 3,
  // and the fade then lasts 2 beats: halfway at beat 4, and at 4.5, with t = 0.75, at 1.6875 -
  // 0.84375 = 0.84375.
  const drive::PaletteRequest request{.kind = 1, .set = 1, .start = 2.3f};
  struct Step {
    float beat;
    float red;
  } const steps[] = {{2.5f, 0.0f}, {3.0f, 0.0f}, {4.0f, 0.5f}, {4.5f, 0.84375f}, {5.0f, 1.0f}, {9.0f, 1.0f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.beat);
    // The same request is passed in at each step, as it would be frame after frame. Were each call
    // to restart the fade, red would never get to 1.
    drive::world_palette_frame(frame, request, s.beat);
    EXPECT_TRUE(frame.block.on);
    EXPECT_NEAR(frame.block.colours[2].x, s.red, 1e-5f);
    EXPECT_NEAR(frame.block.colours[2].z, 1.0f - s.red, 1e-5f);
  }
}

TEST(WorldPaletteFrame, WithoutARequestOrATargetTheColoursAreOff) {
  drive::DirectorFrame frame = director_frame(true);
  // The block starts switched on, so it is the call that has to switch it off.
  frame.block = {true, {kBlue, kBlue, kBlue, kBlue}};
  drive::world_palette_frame(frame, {}, 4.0f);
  EXPECT_FALSE(frame.block.on);
}

// One moment of a grid test: the placement asked for at `beat`, and the two shares expected then,
// the face's first.
struct GridCase {
  float beat;
  std::uint8_t placement;
  std::array<float, 2> shares;
};

void play_grid(const std::vector<GridCase>& steps) {
  // One state runs through the steps, so they form a sequence: each result depends on the
  // placements and beats before it.
  drive::BgGridState state;
  state.grid = core::bggrid::BgGrid{};
  state.face_level = 0.7f;
  for (const GridCase& s : steps) {
    SCOPED_TRACE(s.beat);
    state.placement = s.placement;
    // The music's position is given in bars of four beats, so beat 5.5 becomes 1.375.
    const std::array<float, 2> got = drive::grid_swap_frame(state, prep_music::music_at(0.0f, s.beat / 4.0f));
    EXPECT_NEAR(got[0], s.shares[0], 1e-5f);
    EXPECT_NEAR(got[1], s.shares[1], 1e-5f);
  }
}

// The change asked for at beat 5.5 waits for the bar line at 8, is half done at 8.5 and complete
// at 9. The one at beat 12 falls on a bar line and starts right there, so that frame still shows
// the old shares. Placement 3 brings the first share to the face level of 0.7.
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
  // At beat 9 placement 2 is still waiting for the bar line at 12. Going back to beat 8 drops the
  // wait and shows its shares at once, and going back again to 7.4 does the same for placement 0.
  play_grid({{1.0f, 0, {1, 0}}, {9.0f, 2, {1, 0}}, {8.0f, 2, {1, 1}}, {7.4f, 0, {1, 0}}});
}

TEST(GridSwapFrame, WithoutAGridTheFaceKeepsItsLevel) {
  drive::BgGridState state;
  // A level above 1 comes back as 1, and with no grid the second share is 0.
  state.face_level = 1.5f;
  EXPECT_EQ(drive::grid_swap_frame(state, prep_music::music_at(0.0f, 1.0f)), (std::array{1.0f, 0.0f}));
}

}  // namespace
