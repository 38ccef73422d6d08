// The stinger player's caches: preloading, the resident set, open packs,
// decoded frames, and packs that fail to open.
#include <gmock/gmock.h>

#include <filesystem>

#include "player_fixture.hpp"
#include "reasons.hpp"

namespace {

using namespace show_trans_test;
using show_trans::TransitionReason;
using show_trans::player::Budgets;

constexpr TransitionReason kRoundEnd = TransitionReason::RoundEnd;

// A clip too long for any transition `peek` looks ahead for: never preloaded.
constexpr std::uint32_t kLongFrames = 120;

class PlayerCaches : public PlayerFixture {
 protected:
  // Opens the clip's pack as the player would, without a tick.
  void open(std::size_t clip) {
    // The order matters: want_pack files the request, serve answers it, and the pack counts as
    // open once drain_loader has taken the answer in, which is also when the budget is applied.
    player->want_pack(clip);
    serve();
    player->drain_loader();
  }

  // What an open pack of the clip counts against the open-pack budget.
  std::uint64_t open_cost(std::size_t clip) const {
    // Reads the pack from disk again, so call it before a test removes the file. The index has one
    // entry a frame, so 120 frames add 1920 bytes to the data.
    const auto pack = show_trans::clip::Pack::open(clips[clip].pack);
    return pack->data.size() + 16 * pack->index.size();
  }

  std::vector<std::size_t> open_packs() const {
    std::vector<std::size_t> open;
    // Walks the library, so the result is in clip order whatever the order of opening or use.
    for (std::size_t clip = 0; clip < clips.size(); ++clip)
      if (player->has_pack(clip)) open.push_back(clip);
    return open;
  }
};

TEST_F(PlayerCaches, PreloadsOneFrameATickForTheReasonsInTurn) {
  // The position in this array is the numeric value of the reason, which all_preloaded relies on
  // when it casts r back.
  const std::size_t by_reason[] = {add({.reasons = {kCut}}), add({.reasons = {kWorld}}),
                                   add({.reasons = {kRoundEnd}, .accent = true}),
                                   add({.reasons = {kRandom}, .accent = true})};
  make();
  const auto all_preloaded = [&] {
    for (std::size_t r = 0; r < 4; ++r)
      if (!preloaded(static_cast<TransitionReason>(r), by_reason[r])) return false;
    return true;
  };
  tick();  // clears the slots
  int preload_writes = 0;
  while (!all_preloaded() && ticks < 100) {
    sink.writes.clear();
    tick();
    ASSERT_LE(sink.writes.size(), 1u) << "tick " << ticks;
    for (const auto& write : sink.writes) {
      // Each reason owns three slots in a row, so slot / 3 is the reason. tick() has already
      // raised the counter, hence the 1 taken off: at ticks == 6 it is (6 - 1) % 4 = 1, the world
      // change with slots 3 to 5.
      EXPECT_EQ(write.slot / 3, static_cast<std::size_t>((ticks - 1) % 4)) << "tick " << ticks;
      ++preload_writes;
    }
  }
  EXPECT_TRUE(all_preloaded());
  // Four reasons with three frames each: no frame was written twice.
  EXPECT_EQ(preload_writes, 12);
}

TEST_F(PlayerCaches, KeepsTheFirstFramesOfClipsThatFitTheResidentBudgetInLibraryOrder) {
  add({.frames = kLongFrames});                                   // 512 bytes a frame
  add({.frames = kLongFrames, .width = 16, .height = 16});        // 1024
  add({.frames = kLongFrames, .width = 8, .height = 8});          // 256
  // A clip that does not fit is passed over and the search goes on. With 1000 bytes clip 0 takes
  // 512 and leaves 488, clip 1 needs 1024 and is skipped, and clip 2 still fits with 256. With 511
  // bytes clip 2 is the first that fits.
  const struct {
    std::uint64_t budget;
    std::vector<std::size_t> resident;
  } cases[] = {{1000, {0, 2}}, {511, {2}}, {Budgets{}.resident, {0, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    make({.resident = c.budget});
    // The workers answer after a tick, so each stage needs one: ask for the pack, ask for frame 0
    // from it, take the decoded frame in.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(open_packs(), c.resident);
    for (std::size_t clip : c.resident) {
      EXPECT_TRUE(player->has_decoded(clip, 0));
      EXPECT_FALSE(player->has_decoded(clip, 1));
    }
  }
}

TEST_F(PlayerCaches, EvictsTheLeastRecentlyUsedPackButNeverThePlayingOrTheJustLoadedOne) {
  for (int i = 0; i < 4; ++i) add({.frames = kLongFrames});
  // No resident clip is exempt here, and the two packs fill the budget exactly, which is not yet
  // over it.
  make({.resident = 0, .open_packs = open_cost(0) + open_cost(1)});
  open(0);
  open(1);
  ASSERT_EQ(open_packs(), (std::vector<std::size_t>{0, 1}));
  ASSERT_TRUE(player->start(0, kCut)) << "touches clip 0: clip 1 is now the least recently used";
  open(2);
  EXPECT_EQ(open_packs(), (std::vector<std::size_t>{0, 2}));
  // Clip 0 is now the least recently used, but a playing clip is passed over, so clip 2 goes.
  open(3);
  EXPECT_EQ(open_packs(), (std::vector<std::size_t>{0, 3})) << "clip 0 plays";
}

TEST_F(PlayerCaches, KeepsResidentAndPreloadedPacksWhateverTheyCost) {
  const std::size_t resident = add({.frames = kLongFrames});
  const std::size_t preloaded = add({.reasons = {kCut}, .frames = 12});
  const std::size_t third = add({.frames = kLongFrames});
  const std::size_t fourth = add({.frames = kLongFrames});
  // 512 bytes hold one first frame, so the first clip alone is resident. With a budget of 0 every
  // pack without an exemption is due for eviction.
  make({.resident = 512, .open_packs = 0});
  tick();  // asks for the preloaded clip's pack and the resident one's
  tick();
  EXPECT_EQ(open_packs(), (std::vector<std::size_t>{resident, preloaded})) << "above the budget, nothing to evict";
  open(third);
  EXPECT_TRUE(player->has_pack(third)) << "just loaded";
  // The third pack was spared only as the newest; this load takes that place from it.
  open(fourth);
  EXPECT_EQ(open_packs(), (std::vector<std::size_t>{resident, preloaded, fourth}));
}

TEST_F(PlayerCaches, DropsDecodedFramesAtOrBehindTheShownOneButKeepsPreloadedAndResidentFirstFrames) {
  const std::size_t cut = add({.reasons = {kCut}, .frames = 12, .cover = 6});
  const std::size_t resident = add({.reasons = {kWorld}, .frames = kLongFrames});
  const std::size_t other = add({.reasons = {kWorld}, .frames = kLongFrames});
  // Room for the first frames of `cut` and `resident`, 512 bytes each, and none for `other`.
  make({.resident = 1024});
  ASSERT_TRUE(tick_until([&] { return preloaded(kCut, cut) && preloaded(kWorld, cut); }));
  ASSERT_TRUE(player->cue(500, kCut).covers);
  for (int i = 0; i < 5; ++i) tick();
  ASSERT_EQ(sink.showing(), (Tag{cut, 4}));

  // Nothing else asks for this pack, and the frame requests below need it open.
  open(other);
  const struct {
    std::size_t clip;
    std::uint32_t frame;
    bool kept;
  } frames[] = {
      {cut, 0, true},       {cut, 1, true},       {cut, 2, true},   // preloaded
      {cut, 3, false},      {cut, 4, false},      {cut, 5, true},   // shown frame 4
      {resident, 0, true},  {resident, 1, false},                   // resident: frame 0 only
      {other, 0, false},
  };
  for (const auto& f : frames) player->ask(f.clip, player->want_pack(f.clip), f.frame);
  serve();
  // Drained without a tick, so playback still stands at frame 4 when the decoder's answers are
  // sorted into kept and dropped.
  player->drain_decoder();
  for (const auto& f : frames) EXPECT_EQ(player->has_decoded(f.clip, f.frame), f.kept) << f.clip << ":" << f.frame;
}

TEST_F(PlayerCaches, AFlourishWhosePackFailsIsSkippedAndItsPackNeverAskedForAgain) {
  add({.reasons = {kRandom}, .frames = 12, .accent = true});
  std::filesystem::remove(clips[0].pack);
  make();
  ASSERT_EQ(player->cue(400, kRandom), (Cover{true, 0}));
  // The flourish is picked and its pack asked for in this tick; the loader's failure is taken in
  // by the next one.
  tick();
  EXPECT_EQ(log(), "show-trans: cue reason=random clip=clip0 ms=400 mood=calm\n");
  tick();
  EXPECT_EQ(log(), "show-trans: cue reason=random clip=none ms=400 mood=calm accent skipped\n");
  EXPECT_FALSE(player->playing());

  for (int i = 0; i < 8; ++i) {
    player->cue(400, kRandom);
    // Left unserved, so a new request would still be in the queue when it is counted.
    tick_unserved();
    EXPECT_EQ(channels->load_requests.size(), 0u);
  }
  EXPECT_THAT(log(), testing::HasSubstr("clip=none ms=400 mood=calm accent skipped"));
}

TEST_F(PlayerCaches, ACutWhosePackFailsWhileItsCueWaitsHoldsTheChangeForHalfItsLength) {
  const std::size_t cut = add({.reasons = {kCut}, .frames = 12, .cover = 6});
  const std::size_t flourish = add({.reasons = {kRandom}, .frames = 12, .accent = true});
  // Room for one of the two packs, so that loading the flourish's evicts the cut's.
  make({.resident = 0, .open_packs = open_cost(cut) + open_cost(flourish) - 1});
  // The cue picks its clip and asks for the pack, but cannot promise cover without it. The clip is
  // recent from here on, which makes the later cue a forced repeat.
  ASSERT_EQ(player->cue(500, kCut), (Cover{false, 0})) << "its pack is on its way";
  ASSERT_EQ(player->cue(400, kRandom), (Cover{true, 0}));
  serve();
  tick();  // opens the cut's pack; the flourish waits for its own
  ASSERT_TRUE(player->has_pack(cut));
  // Answered as covered because the pack is open now: the cover frame 6 gives (6 * 1000 + 28) / 60
  // = 100 ms. The stinger itself waits for the next tick, and a waiting cue does not protect its
  // pack from eviction.
  EXPECT_EQ(player->cue(500, kCut), (Cover{true, 100})) << "the only cut clip, played again";
  EXPECT_EQ(log(),
            "show-trans: cue reason=camera_switch clip=clip0 ms=500 mood=calm\n"
            "show-trans: cue reason=random clip=clip1 ms=400 mood=calm\n"
            "show-trans: cue reason=camera_switch clip=clip0 ms=500 mood=calm repeat_forced "
            "reason=camera_switch mood=calm\n");

  std::filesystem::remove(clips[cut].pack);
  tick();  // the flourish's pack arrives and pushes out the cut's, whose reopening fails
  ASSERT_FALSE(player->has_pack(cut));
  EXPECT_EQ(log(), "");
  tick();
  EXPECT_EQ(log(),
            "show-trans: cue reason=camera_switch clip=none ms=500 mood=calm: holding the change to start + 250 "
            "ms\n");
  sink.writes.clear();
  // Half of 500 ms is 250 ms, which is 15 ticks at 60 a second.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(player->cue(500, kCut), (Cover{false, 0})) << "held, tick " << i;
    player->cue(400, kRandom);  // dropped while the change is held
    tick();
  }
  EXPECT_EQ(log(), "");
  EXPECT_TRUE(sink.writes.empty()) << "nothing is preloaded while the change is held";
  player->cue(400, kRandom);
  tick();
  EXPECT_EQ(log(), "show-trans: cue reason=random clip=clip1 ms=400 mood=calm\n") << "the hold ended";
  EXPECT_TRUE(tick_until([&] { return preloaded(kRandom, flourish); }));
}

}  // namespace
