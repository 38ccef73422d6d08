// The stinger player tick by tick: cues, their answers and what the sink shows.
#include <gmock/gmock.h>

#include "player_fixture.hpp"
#include "reasons.hpp"

namespace {

using namespace show_trans_test;
using show_trans::TransitionReason;
using testing::HasSubstr;
using testing::Not;

using PlayerPlayback = PlayerFixture;

TEST_F(PlayerPlayback, ACuedStingerStartsFromItsPreloadedSlotsAndPlaysOneFramePerTick) {
  const std::size_t cut = add({.reasons = {kCut}, .frames = 12, .cover = 6});
  add({.reasons = {kWorld}, .frames = 12, .cover = 4});
  make();
  ASSERT_TRUE(tick_until([&] { return preloaded(kCut, cut); }));
  EXPECT_THAT(log(), Not(HasSubstr("cue"))) << "preloading picks nothing";

  EXPECT_EQ(player->cue(500, kCut), (Cover{true, 100}));
  EXPECT_EQ(log(), "show-trans: cue reason=camera_switch clip=clip0 ms=500 mood=calm\n");
  for (std::uint32_t frame = 0; frame < 12; ++frame) {
    // Cues stop at the release frame because a later one would cut this stinger short. With 4
    // frames left the answer is (4 * 1000 + 28) / 60 = 67 ms, and with none left it is 0.
    if (frame <= 6) {
      // Before the release frame a cue only learns how long until it covers.
      const std::uint32_t left = 6 - frame;
      EXPECT_EQ(player->cue(500, kCut), (Cover{true, (left * 1000 + 28) / 60})) << frame;
    }
    sink.writes.clear();
    tick();
    EXPECT_EQ(sink.showing(), (Tag{cut, frame})) << "tick " << frame;
    if (frame < 3) {
      EXPECT_EQ(sink.on_screen, frame) << "frames 0 to 2 come from the slots of camera_switch";
      EXPECT_TRUE(sink.writes.empty());
    } else {
      // Frame 3 goes to slot 13, frame 4 to slot 12 and so on, so a new frame never overwrites the
      // slot on screen.
      EXPECT_EQ(sink.on_screen, 12 + frame % 2) << "playback slots take turns";
    }
  }
  EXPECT_THAT(log(), Not(HasSubstr("cue"))) << "cues during the stinger started nothing";
  // Playback ends with the tick that shows the last frame, while the layer stays up until the next
  // tick hides it.
  EXPECT_FALSE(player->playing());
  tick();
  EXPECT_FALSE(sink.on_screen) << "idle again: the layer is hidden";
}

TEST_F(PlayerPlayback, WithAnEmptyLibraryCutsAreUncoveredAndFlourishesSkipped) {
  make();
  tick();
  EXPECT_TRUE(sink.writes.empty());
  EXPECT_EQ(player->cue(500, kCut), (Cover{false, 0}));
  EXPECT_EQ(player->cue(1100, kWorld), (Cover{false, 0}));
  // A flourish has no change to cover, so its answer is the same whether or not a clip exists. It
  // is only queued here; the tick settles and logs it.
  EXPECT_EQ(player->cue(400, kRandom), (Cover{true, 0}));
  EXPECT_EQ(log(), "");
  tick();
  EXPECT_EQ(log(), "show-trans: cue reason=random clip=none ms=400 mood=calm accent skipped\n");
  EXPECT_TRUE(sink.writes.empty());
}

TEST_F(PlayerPlayback, AnAccentClipPlaysAtOnceAfterReleaseAndHoldsOffTheNextFor480Ticks) {
  const std::size_t flourish = add({.reasons = {kRandom}, .frames = 10, .accent = true});
  make();
  player->set_mood("peak");
  EXPECT_EQ(player->cue(400, kRandom), (Cover{true, 0}));
  tick();
  EXPECT_EQ(log(), "show-trans: cue reason=random clip=clip0 ms=400 mood=peak\n");
  EXPECT_FALSE(player->playing()) << "waiting for its pack";
  tick();
  ASSERT_TRUE(player->playing());
  // The number of the accent's first tick, from which the guard is counted.
  const int started = ticks;
  ASSERT_TRUE(tick_until([&] { return !player->playing(); }));

  // This request falls inside the guard, so the next tick drops it without a log line.
  EXPECT_EQ(player->cue(400, kRandom), (Cover{true, 0})) << "answered even when dropped";
  tick();
  EXPECT_FALSE(player->playing());
  // The guard counts 480 ticks from the accent's first tick; the request
  // queued on the last tick of the guard starts on the next one.
  ASSERT_TRUE(tick_until(
      [&] {
        // tick_until calls this before each tick, so a new request is waiting every time and the
        // first tick after the guard can take one.
        player->cue(400, kRandom);
        return player->playing();
      },
      600));
  EXPECT_EQ(ticks, started + 481);
  EXPECT_EQ(log(), "show-trans: cue reason=random clip=clip0 ms=400 mood=peak\n");
  EXPECT_EQ(sink.showing(), (Tag{flourish, 0})) << "from the preloaded slots of random";
  // Reason 3 owns slots 9 to 11, and frame 0 sits in the first of them.
  EXPECT_EQ(sink.on_screen, 9u);
}

TEST_F(PlayerPlayback, ACueAfterReleaseCutsTheStingerShortAndStartsOnTheNextTick) {
  const std::size_t first = add({.reasons = {kCut}, .frames = 12, .cover = 4});
  const std::size_t second = add({.reasons = {kWorld}, .frames = 12, .cover = 5});
  make();
  ASSERT_TRUE(tick_until([&] { return preloaded(kCut, first) && preloaded(kWorld, second); }));
  ASSERT_TRUE(player->cue(500, kCut).covers);
  for (int i = 0; i < 6; ++i) tick();  // frames 0 to 5: past the release frame 4
  ASSERT_EQ(sink.showing(), (Tag{first, 5}));

  // The release frame 4 has passed, so the new clip is accepted: its cover frame 5 gives (5 * 1000
  // + 28) / 60 = 83 ms. The old stinger ends inside this call, not on the next tick.
  EXPECT_EQ(player->cue(1100, kWorld), (Cover{true, 83}));
  EXPECT_FALSE(player->playing());
  for (std::uint32_t frame = 0; frame < 12; ++frame) {
    tick();
    EXPECT_EQ(sink.showing(), (Tag{second, frame})) << "none of the first stinger's frames 6 to 11";
  }
}

TEST_F(PlayerPlayback, AStingerCannotBeginWhileOnePlays) {
  add({});
  make();
  ASSERT_TRUE(tick_until([&] { return player->has_pack(0); }));
  ASSERT_TRUE(player->start(0, kCut));
  // Unlike a cue after release, start does not end the running stinger but returns an error.
  EXPECT_EQ(player->start(0, kCut), std::unexpected(std::string("begin while a stinger plays")));
}

TEST_F(PlayerPlayback, ALateFrameKeepsThePreviousOneAndWithoutOneTheLayerIsHidden) {
  const std::size_t cut = add({.reasons = {kCut}, .frames = 12, .cover = 6});
  make();
  tick();  // asks for the pack
  // Takes the pack in without a tick, so the pack is open while no frame has been asked for. An
  // open pack is enough for the cue to promise cover.
  player->drain_loader();
  ASSERT_TRUE(player->cue(500, kCut).covers) << "cued before any frame was preloaded";
  tick_unserved();
  EXPECT_FALSE(sink.on_screen) << "frame 0 is not decoded: nothing to show";
  // Decodes the frames asked for so far, but the next tick already wants frame 1, so frame 0 is
  // never shown.
  serve();
  tick_unserved();
  EXPECT_EQ(sink.showing(), (Tag{cut, 1})) << "the timing did not wait for frame 0";
  // Frames up to 8 were asked for on the first tick; 9 waits for a decode.
  for (std::uint32_t frame = 2; frame <= 8; ++frame) tick_unserved();
  ASSERT_EQ(sink.showing(), (Tag{cut, 8}));
  const auto slot = sink.on_screen;
  // Frame 9 is due but its request still waits at the decoder, so the slot of frame 8 stays on
  // screen.
  tick_unserved();
  EXPECT_EQ(sink.on_screen, slot);
  EXPECT_EQ(sink.showing(), (Tag{cut, 8}));
  serve();
  // Frame 9 was decoded too late and is skipped, as playback keeps to the tick count.
  tick();
  EXPECT_EQ(sink.showing(), (Tag{cut, 10}));
}

TEST_F(PlayerPlayback, ARefusedWriteIsNotShownAndARefusedPreloadFrameNotCounted) {
  const std::size_t cut = add({.reasons = {kCut}, .frames = 12, .cover = 6});
  make();
  sink.refused = {0};
  tick();
  sink.writes.clear();
  // The reasons take turns, so 40 ticks give each of them ten chances to write.
  for (int i = 0; i < 40; ++i) tick();
  ASSERT_FALSE(sink.writes.empty());
  // Slots 3 to 5 take the same clip for world changes, which any clip may cover.
  for (const auto& write : sink.writes) {
    EXPECT_NE(write.slot, 1u) << "frame 1 waits until frame 0 is in its slot";
    // Frame 0 is offered again on later turns, and a refusal never moves the preload on to frame
    // 1.
    if (write.slot == 0) {
      EXPECT_FALSE(write.taken);
    }
  }
  EXPECT_EQ(tag_of(sink.slots[3]), (Tag{cut, 0}));

  // Replaces the set, so slot 0 would accept again. The camera slots are still incomplete when the
  // stinger is cued, so it must play through slots 12 and 13 from its first frame.
  sink.refused = {12, 13};
  ASSERT_TRUE(player->cue(500, kCut).covers);
  for (std::uint32_t frame = 0; frame < 4; ++frame) {
    sink.writes.clear();
    tick();
    EXPECT_FALSE(sink.on_screen) << "preload incomplete, every playback write refused: " << frame;
  }
  sink.refused.clear();
  // Four ticks passed with nothing on screen, yet they counted: the first accepted write carries
  // frame 4.
  tick();
  EXPECT_EQ(sink.showing(), (Tag{cut, 4}));
}

TEST_F(PlayerPlayback, AClipOfFewerThanThreeFramesIsPreloadedWhole) {
  const std::size_t cut = add({.reasons = {kCut}, .frames = 2, .cover = 1});
  make();
  // Any clip may cover a world change: it is preloaded there too.
  ASSERT_TRUE(tick_until([&] { return preloaded(kCut, cut, 2) && preloaded(kWorld, cut, 2); }));
  sink.writes.clear();
  // Twelve ticks give each reason three more turns, enough to expose a wait for a third frame that
  // does not exist.
  for (int i = 0; i < 12; ++i) tick();
  EXPECT_TRUE(sink.writes.empty()) << "complete after two frames";

  // The cover frame 1 gives (1 * 1000 + 28) / 60 = 17 ms.
  ASSERT_EQ(player->cue(500, kCut), (Cover{true, 17}));
  tick();
  EXPECT_EQ(sink.on_screen, 0u);
  tick();
  EXPECT_EQ(sink.on_screen, 1u);
  EXPECT_TRUE(sink.writes.empty()) << "both frames came from the slots";
  EXPECT_FALSE(player->playing());
}

}  // namespace
