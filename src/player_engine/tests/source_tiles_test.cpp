// The source tiles: the slots readers ask, the demand rule the compose loop
// follows, and the makings from the pool's frames and the camera settings,
// with a held clock and a fake GPU drawer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "player/setup/sources.hpp"
#include "player_engine/loop/tile_demand.hpp"
#include "player_engine/loop/tile_maker.hpp"
#include "player_setup_preview/preview_commands.hpp"
#include "source_of.hpp"
#include "vision/testing/scripted_detector.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using player::setup::sources::Source;

// Counts from the clock's zero, so the times in the tests are absolute and not steps.
base::Clock::Instant at(std::chrono::milliseconds ms) { return base::Clock::Instant{} + ms; }

// Publications are numbered from 1, and a reader passes the last number it has seen: after the
// first list, 0 gets it and 1 gets nothing. Reading the wall counts the look even when there is
// nothing to give, since the count is what shows demand.
TEST(SourceThumbs, PublicationsCountAndReadersSeeOnlyNewerLists) {
  SourceThumbs thumbs;
  EXPECT_FALSE(thumbs.newer(0));
  thumbs.publish(TileKind::Thumbnails, {{"s1", {1, 2}}});
  ASSERT_TRUE(thumbs.newer(0));
  EXPECT_EQ(*thumbs.newer(0), (player::setup::Tiles{1, {{"s1", {1, 2}}}}));
  EXPECT_FALSE(thumbs.newer(1));
  EXPECT_TRUE(thumbs.holds_tiles(TileKind::Thumbnails));
  EXPECT_FALSE(thumbs.holds_tiles(TileKind::Wall));
  EXPECT_FALSE(thumbs.read_wall(0));
  EXPECT_EQ(thumbs.wall_reads.load(), 1u);
  EXPECT_EQ(thumbs.front_reads.load(), 0u);  // `newer` counts nothing itself
}

TEST(SourceThumbs, TheCommandsWaitForAPublicationAndCountEveryLook) {
  SourceThumbs thumbs;
  // Nothing comes: the empty body after the wait, each look counted.
  EXPECT_TRUE(player_setup_preview::source_thumbs(thumbs, 0, 20ms).empty());
  // How many looks fit into 20 ms depends on the machine, so only the first is certain.
  EXPECT_GE(thumbs.front_reads.load(), 1u);
  // Publishes only after the command's first look was counted, so that look finds nothing and the
  // command really has to wait. The thread joins when it goes out of scope, before `thumbs` is
  // destroyed.
  std::jthread publisher([&] {
    while (thumbs.wall_reads.load() == 0) std::this_thread::yield();
    thumbs.publish(TileKind::Wall, {{"w", std::vector<std::uint8_t>(3, 7)}});
  });
  // Ten seconds is only the upper limit; the publication ends the wait much earlier.
  const auto body = player_setup_preview::wall_tiles(thumbs, 0, 10s);
  EXPECT_EQ(body, player::setup::thumbs_body(player::setup::Tiles{1, {{"w", std::vector<std::uint8_t>(3, 7)}}}));
}

// One tick of the demand rule: the reads counted since the tick before.
struct DemandTick {
  // Time since the start of the run, not since the row before.
  int ms;
  // Added to the running counters just before the tick, so 0 means that nobody has read since the
  // last row.
  int front = 0, deck = 0, wall = 0;
  // The expected step: which kinds are made now, which stop now, and `drop`, which comes when the
  // last kind still wanted stops.
  bool thumbs = false, wall_made = false, stop_thumbs = false, stop_wall = false, drop = false;
};

// The counters only grow, as they do for real readers, so the rule has to compare them with the
// tick before. One `TileDemand` serves all rows, so each row depends on those above it.
void run_demand(const char* name, std::initializer_list<DemandTick> ticks) {
  SourceThumbs thumbs;
  TileDemand demand;
  for (const DemandTick& t : ticks) {
    thumbs.front_reads += t.front;
    thumbs.deck_reads += t.deck;
    thumbs.wall_reads += t.wall;
    const TileDemandStep step = demand.tick(at(std::chrono::milliseconds(t.ms)), thumbs);
    // Filled by position: the kinds to make, the kinds to stop, then `drop`, with thumbnails ahead
    // of the wall in both pairs.
    const TileDemandStep want{{t.thumbs, t.wall_made}, {t.stop_thumbs, t.stop_wall}, t.drop};
    EXPECT_EQ(step, want) << name << " at " << t.ms << " ms";
  }
}

// Times are measured from the last making and from the last read separately. Made at 1 ms,
// thumbnails are refused at 5 and made again at 13, exactly 12 ms later. The last read is at 13
// ms, so 3,012 still makes them and 3,013 stops them.
TEST(TileDemand, EachKindIsMadeWhileReadAndStopsThreeSecondsAfterTheLastRead) {
  run_demand("front end", {
                              {.ms = 0},                                   // nothing before the first read
                              {.ms = 1, .front = 1, .thumbs = true},       // made at once
                              {.ms = 5, .front = 1},                       // less than 12 ms later
                              {.ms = 13, .front = 1, .thumbs = true},      //
                              {.ms = 2000, .thumbs = true},                // still wanted without new reads
                              {.ms = 3012, .thumbs = true},                // 2,999 ms after the last read
                              {.ms = 3013, .stop_thumbs = true, .drop = true},
                              {.ms = 3500},                                // stopped once
                              {.ms = 4000, .front = 1, .thumbs = true},    // a new read restarts at once
                          });
  // With the deck as the only reader the gap is 1,000 ms, so 999 is refused and 1,000 is made. A
  // front-end read shortens the gap at once: 1,500 is made although only 500 ms have passed.
  run_demand("Stream Deck alone", {
                                      {.ms = 0, .deck = 1, .thumbs = true},
                                      {.ms = 500, .deck = 1},
                                      {.ms = 999, .deck = 1},
                                      {.ms = 1000, .thumbs = true},
                                      {.ms = 1500, .front = 1, .thumbs = true},  // the front end: every 12 ms
                                      {.ms = 1512, .thumbs = true},
                                  });
  // The wall was last read at 0 ms and the thumbnails at 6. At 3,003 the wall is over its three
  // seconds while the thumbnails are at 2,997 ms, so `drop` waits until they stop at 3,006.
  run_demand("wall on its own counter", {
                                            {.ms = 0, .wall = 1, .wall_made = true},
                                            {.ms = 6, .front = 1, .thumbs = true},
                                            {.ms = 12, .wall_made = true},
                                            {.ms = 3003, .thumbs = true, .stop_wall = true},  // thumbnails go on
                                            {.ms = 3006, .stop_thumbs = true, .drop = true},
                                        });
}

// The frame maker's tile side: draws each job as one tile whose first byte is
// the job's index, or fails.
struct FakeDrawer : TileDrawer {
  // The fields from here to `on_air` are answers a test sets; the vectors after them record what
  // the maker asked for.
  bool gpu = true;
  std::optional<std::string> fail;
  std::optional<gpu_compositor::Transform> on_air;
  // One entry for each drawing call, so its size tells how often something was drawn.
  std::vector<std::vector<player::compose::TileJob>> passes;
  std::vector<TileKind> dropped;
  std::vector<std::uint32_t> kept_probes;

  bool ensure_gpu() override { return gpu; }
  std::expected<player::compose::DrawnTiles, std::string> draw_tiles(
      TileKind, std::span<const player::compose::TileJob> jobs) override {
    // Copied because the span is only good during the call, and recorded ahead of the failure
    // check, so a failed pass counts as well.
    passes.emplace_back(jobs.begin(), jobs.end());
    if (fail) return std::unexpected(*fail);
    player::compose::DrawnTiles tiles;
    // Pairs the job's index with the first byte of its frame, which is enough to trace a tile back
    // to its camera.
    for (std::size_t i = 0; i < jobs.size(); ++i) tiles.emplace_back(i, std::vector<std::uint8_t>{jobs[i].frame->data[0]});
    return tiles;
  }
  void drop_tiles(TileKind kind) override { dropped.push_back(kind); }
  void keep_probes(std::span<const std::uint32_t> ids) override { kept_probes.assign(ids.begin(), ids.end()); }
  std::optional<gpu_compositor::Transform> on_air_framing(const player::look::Look&) override { return on_air; }
  vision::follow::GpuProbe* gpu_probe() override { return nullptr; }
};

// All bytes carry the same mark, so reading the first one is enough to know the frame.
vcam_core::DecodedFrame frame_of(std::uint8_t mark, std::uint32_t width = 4, std::uint32_t height = 4) {
  vcam_core::DecodedFrame f;
  f.data.assign(std::size_t{width} * height * 4, mark);
  f.width = width;
  f.height = height;
  return f;
}

using testing::source;

// Members are built in the order they are declared, and the maker takes the pool, settings,
// thumbnails and detector, so it has to stay below them.
class TileMaking : public ::testing::Test {
 protected:
  // Slots for cameras "c0" … and their holders.
  std::shared_ptr<LatestCamera> slot(const std::string& camera) {
    // The new holder has no frame until a test stores one. The whole list is published each time,
    // so the cameras added earlier stay in the pool.
    auto holder = std::make_shared<LatestCamera>();
    entries.emplace_back(camera, holder);
    pool->publish(entries);
    return holder;
  }
  // Replaces the whole list. Leaving out `live` also clears the live source set by an earlier
  // call.
  void set_sources(std::vector<Source> sources, std::optional<std::string> live = std::nullopt) {
    ctl->update([&](player::setup::CameraSetup& s) {
      s.settings.sources = std::move(sources);
      s.settings.live = std::move(live);
    });
  }
  // The time is the same for every making, so whether something is drawn again cannot come from
  // time passing.
  bool make(TileKind kind = TileKind::Thumbnails) { return maker.make(kind, &drawer, at(0ms)); }
  // Reads through `newer`, which counts no look, so asking here does not disturb the counters. No
  // list and an empty list both give an empty result; `seq` tells them apart.
  std::vector<std::string> ids(TileKind kind = TileKind::Thumbnails) const {
    std::vector<std::string> out;
    if (auto tiles = thumbs->newer(0); tiles && kind == TileKind::Thumbnails)
      for (const auto& [id, pixels] : tiles->second) out.push_back(id);
    return out;
  }
  std::uint64_t seq() const { return thumbs->newer(0) ? thumbs->newer(0)->first : 0; }

  std::vector<Entry> entries;
  std::shared_ptr<Pool> pool = std::make_shared<Pool>();
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::shared_ptr<SourceThumbs> thumbs = std::make_shared<SourceThumbs>();
  vision::testing::ScriptedDetector detector;
  TileMaker maker{pool, ctl, thumbs, detector.set_up()};
  FakeDrawer drawer;
};

// The numbers trace the rule: 0 while nothing was ever shown, 1 for the tile, 2 for the empty list
// that takes it away, and still 2 on the next making. `make` gives false whenever no source has a
// slot, even when it publishes that empty list.
TEST_F(TileMaking, WithoutASlotNothingIsDrawnAndOneEmptyListOnlyAfterTiles) {
  set_sources({source("s1", "c0")});
  EXPECT_FALSE(make());
  EXPECT_EQ(seq(), 0u);  // the slot held nothing: nothing published
  slot("c0")->store(frame_of(1), true);
  EXPECT_TRUE(make());
  EXPECT_EQ(ids(), std::vector<std::string>{"s1"});
  set_sources({source("s1", "elsewhere")});
  EXPECT_FALSE(make());
  EXPECT_EQ(seq(), 2u);
  EXPECT_TRUE(ids().empty());
  EXPECT_FALSE(make());
  EXPECT_EQ(seq(), 2u);  // empty already
  EXPECT_EQ(drawer.passes.size(), 1u);
}

// "none" stands first but has no slot, so it does not use up one of the eight places. Of the ten
// others, "s8" and "s9" are left out.
TEST_F(TileMaking, TheFirstEightSourcesWithASlotInTheirOrder) {
  std::vector<Source> sources{source("none", "missing")};
  for (int i = 0; i < 10; ++i) {
    const std::string camera = "c" + std::to_string(i);
    slot(camera)->store(frame_of(static_cast<std::uint8_t>(i)), true);
    sources.push_back(source("s" + std::to_string(i), camera));
  }
  set_sources(sources);
  ASSERT_TRUE(make());
  EXPECT_EQ(ids(), (std::vector<std::string>{"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"}));
  ASSERT_EQ(drawer.passes.size(), 1u);
  // The eighth job holds the frame of "c7", so jobs and cameras are in step and not just the ids.
  EXPECT_EQ(drawer.passes[0][7].frame->data[0], 7);
}

TEST_F(TileMaking, TwoSourcesOnOneCameraShareOneSnapshotAndGiveTwoTiles) {
  slot("c0")->store(frame_of(5), true);
  Source a = source("a", "c0"), b = source("b", "c0");
  // Without a difference in their looks both jobs would have the same place, and the last check
  // could not tell whose look was used.
  b.look.flip_h = true;
  set_sources({a, b});
  ASSERT_TRUE(make());
  EXPECT_EQ(ids(), (std::vector<std::string>{"a", "b"}));
  // The frame is copied once for the camera, not once for each source, and the equal frame
  // pointers below show that both jobs share it.
  EXPECT_EQ(maker.snapshot_count(), 1u);
  const auto& jobs = drawer.passes.at(0);
  EXPECT_EQ(jobs[0].frame, jobs[1].frame);
  EXPECT_NE(jobs[0].place, jobs[1].place);  // each with its own look
}

// "c1" has a slot but nothing stored in it. It is left out without holding up the tile of "s0".
TEST_F(TileMaking, ASourceWithoutAFrameIsAbsent) {
  slot("c0")->store(frame_of(1), true);
  slot("c1");
  set_sources({source("s0", "c0"), source("s1", "c1")});
  ASSERT_TRUE(make());
  EXPECT_EQ(ids(), std::vector<std::string>{"s0"});
}

TEST_F(TileMaking, OnlyANewFrameOrASettingsChangeDrawsAgain) {
  auto holder = slot("c0");
  holder->store(frame_of(1), true);
  set_sources({source("s0", "c0")});
  ASSERT_TRUE(make());
  // True although nothing is drawn: the result says that there are sources with a slot, not that a
  // pass took place. The size of `passes` shows the drawing.
  EXPECT_TRUE(make());
  EXPECT_EQ(drawer.passes.size(), 1u);  // unchanged: nothing drawn
  holder->store(frame_of(2), true);
  EXPECT_TRUE(make());
  EXPECT_EQ(drawer.passes.size(), 2u);
  // A look edit of the source (as `setup_look` makes it) moves the revision.
  ASSERT_TRUE(ctl->change(false, {.look_rev = true}, [](player::setup::Settings& s) {
    s.sources[0].look.brightness = 10;
    return true;
  }));
  // No new frame came in, so this pass is due to the settings revision alone.
  EXPECT_TRUE(make());
  EXPECT_EQ(drawer.passes.size(), 3u);
  // Stopping forgets the signature: the next making draws again.
  maker.stop(TileKind::Thumbnails, &drawer);
  EXPECT_EQ(drawer.dropped, std::vector<TileKind>{TileKind::Thumbnails});
  EXPECT_TRUE(ids().empty());
  // Neither the frame nor the settings have changed since the last pass. It is drawn only because
  // `stop` cleared what the maker compares with.
  EXPECT_TRUE(make());
  EXPECT_EQ(drawer.passes.size(), 4u);
}

// Having no GPU is not the same as having no slot: `make` still gives true and an empty list is
// published, so waiting readers get an answer.
TEST_F(TileMaking, WithoutAGpuOrOnAGpuFailureOnlyEmptyLists) {
  slot("c0")->store(frame_of(1), true);
  set_sources({source("s0", "c0")});
  drawer.gpu = false;
  EXPECT_TRUE(make());
  EXPECT_EQ(seq(), 1u);
  EXPECT_TRUE(ids().empty());
  EXPECT_TRUE(drawer.passes.empty());
  // A null drawer is treated like one without a GPU. The list has number 1 although the thumbnails
  // are at 1 already, since the wall is numbered by itself.
  EXPECT_TRUE(maker.make(TileKind::Wall, nullptr, at(0ms)));
  EXPECT_EQ(thumbs->read_wall(0), (player::setup::Tiles{1, {}}));

  drawer.gpu = true;
  drawer.fail = "device lost";
  // Clears what was remembered from the makings above, so the next one goes through to the drawer
  // and meets the failure.
  maker.stop(TileKind::Thumbnails, &drawer);
  EXPECT_TRUE(make());
  // The pass was tried and failed, which gives an empty list and not an error to the caller.
  EXPECT_EQ(drawer.passes.size(), 1u);
  EXPECT_TRUE(ids().empty());
}

// Both sources are on one camera, so a difference between their tiles comes from the framing. The
// rotation makes the live source's own look differ from the plain one of "s1".
TEST_F(TileMaking, TheLiveSourceShowsTheOnAirFramingOnlyWhileTheLayerHoldsItsLook) {
  slot("c0")->store(frame_of(1), true);
  Source live = source("s0", "c0");
  live.look.rotation = 90;
  set_sources({live, source("s1", "c0")}, "s0");
  gpu_compositor::Transform framing;
  framing.crop = {0.25f, 0.25f, 0.5f, 0.5f};
  drawer.on_air = framing;
  ASSERT_TRUE(make());
  const auto& jobs = drawer.passes.at(0);
  EXPECT_EQ(jobs[0].place, framing);
  EXPECT_EQ(jobs[1].place, player::look::Look{}.sanitized().transform());  // not live: its own look
  // No framing stands for a layer that does not hold the source's look, so the tile has to fall
  // back to the look in the settings.
  drawer.on_air.reset();
  // Changes no setting but moves the look revision. Without it nothing would seem new, the second
  // pass would not take place, and `passes.at(1)` would throw.
  ASSERT_TRUE(ctl->change(false, {.look_rev = true}, [](player::setup::Settings&) { return true; }));
  ASSERT_TRUE(make());
  EXPECT_EQ(drawer.passes.at(1)[0].place, live.look.sanitized().transform());
}

}  // namespace
}  // namespace player_engine
