// The registry's stable ids and events, and the executor's cuts, losses and
// snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framings.hpp"
#include "showcams/executor.hpp"
#include "showcams/registry.hpp"

namespace showcams {
namespace {

using executor::Executor;
using registry::CamId;
using registry::Registry;
using registry::Source;
using showdirector::types::CamInfo;
using showdirector::types::Event;
namespace event = showdirector::types::event;

using showcams_test::kAll;
// What a source gets when its portrait crop is too low for the closer framings, as with 1280 by
// 720.
const std::vector<Framing> kWideOnly{Framing::Wide};

// The default size is large enough for every framing in `kAll`. The name is built just as in
// `added` and `CamInfo` there, so a synced source and its expected event compare equal.
Source cam(std::string device, std::uint32_t width = 1920, std::uint32_t height = 1080) {
  return {device, "Cam " + device, width, height};
}
// Expects the full set of framings by default; a test with a small source passes `kWideOnly`.
Event added(CamId id, std::string device, std::vector<Framing> framings = kAll) {
  return event::CamAdd{CamInfo{id, "Cam " + device, std::move(framings)}};
}
Event removed(CamId id) { return event::CamRemove{id}; }

// Taking empties the registry's queue, so each call gives only what happened since the last one.
// The copy into a vector lets the events be compared with an expected list.
std::vector<Event> taken(Registry& registry) {
  auto events = registry.take_events();
  return {events.begin(), events.end()};
}

TEST(Registry, CamerasKeepTheirIdsAcrossUnplugging) {
  struct Pass {
    std::vector<Source> sources;
    std::vector<Event> events;
  };
  // The passes run on one registry, so each builds on those before it. "b" comes back as 1
  // although "c" took 2 while it was away, and "a" is still 0 after a pass with no cameras. A pass
  // that changes nothing yields no events, and removals come in ascending id order.
  const std::vector<Pass> passes{
      {{cam("a"), cam("b")}, {added(0, "a"), added(1, "b")}},
      {{cam("a"), cam("b")}, {}},
      {{cam("a")}, {removed(1)}},
      {{cam("c"), cam("a")}, {added(2, "c")}},
      {{cam("b"), cam("a"), cam("c")}, {added(1, "b")}},
      {{}, {removed(0), removed(1), removed(2)}},
      {{cam("a"), cam("a")}, {added(0, "a")}},  // listed twice, counted once
  };
  Registry registry;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    registry.sync(passes[i].sources);
    EXPECT_EQ(taken(registry), passes[i].events) << "pass " << i;
  }
}

TEST(Registry, ANewNameOrSizeAddsTheCameraAgain) {
  Registry registry;
  registry.sync(std::vector{cam("a")});
  (void)registry.take_events();
  // The device string is the camera's identity: with a new name it keeps id 0, and the one event
  // is a second add, with no removal before it.
  registry.sync(std::vector{Source{"a", "Renamed", 1920, 1080}});
  EXPECT_EQ(taken(registry), (std::vector<Event>{event::CamAdd{CamInfo{0, "Renamed", kAll}}}));
  // The smaller size shows in the event only through its framings, which shrink from all to wide.
  registry.sync(std::vector{Source{"a", "Renamed", 1280, 720}});
  EXPECT_EQ(taken(registry), (std::vector<Event>{event::CamAdd{CamInfo{0, "Renamed", kWideOnly}}}));
}

TEST(Registry, DevicesBeyondTheIdRangeAreLeftOut) {
  std::vector<Source> sources;
  // The bound is inclusive, so there is one source more than there are ids. Ids follow the list
  // order: source "65535" gets the last id, 65535, and source "65536" gets none.
  for (std::uint32_t i = 0; i <= Registry::kMaxDevices; ++i) sources.push_back({std::to_string(i), "x"});
  Registry registry;
  registry.sync(sources);
  EXPECT_EQ(registry.cams().size(), Registry::kMaxDevices);
  EXPECT_EQ(registry.cams().rbegin()->first, 65535);
  EXPECT_EQ(registry.device_of(65535), "65535");
  sources.erase(sources.begin());  // a freed place does not free an id
  sources.push_back({"newcomer", "x"});
  registry.sync(sources);
  // Source "0" is gone but its id stays reserved for it, so neither "65536" nor "newcomer" gets a
  // place and the count falls by one.
  EXPECT_EQ(registry.cams().size(), Registry::kMaxDevices - 1);
}

TEST(Framing, OfferedDependsOnTheTallestCropOfThePortraitShape) {
  struct Case {
    std::uint32_t width, height;
    std::vector<Framing> offered;
  };
  // The crop's height is the smaller of the source's height and its width / (9 / 16). A width of
  // 593 gives about 1054.2 and falls short, while 594 gives 1056 and passes, so the two rows pin
  // the limit from both sides. An empty size still offers wide, so the list is never empty here.
  const std::vector<Case> cases{
      {1920, 1080, kAll},      // crop 1080 high
      {1280, 720, kWideOnly},  // crop 720 high
      {1056, 1920, kAll},      // narrower than the output: 1056 / (9 / 16) = 1877
      {594, 1920, kAll},       // exactly 1056 high
      {593, 1920, kWideOnly},
      {0, 0, kWideOnly},
  };
  for (const auto& c : cases)
    EXPECT_EQ(framing::offered(c.width, c.height, 1080, 1920), c.offered) << c.width << " x " << c.height;
}

// An executor with three webcams listed, their events taken.
struct ExecutorFixture : ::testing::Test {
  Executor executor;
  // The list order fixes the ids the tests use: "a" is 0, "b" is 1 and "small" is 2. Draining the
  // three adds leaves each test with only the events it causes.
  void SetUp() override {
    executor.sync({cam("a"), cam("b"), cam("small", 1280, 720)});
    (void)executor.drain_events();
  }
  // Off air is given as `nullopt`, so a test can compare the result without first checking
  // `on_air()`.
  std::optional<std::string> device() const {
    return executor.on_air() ? std::optional(executor.on_air()->device) : std::nullopt;
  }
  std::optional<Framing> framing() const {
    return executor.on_air() ? std::optional(executor.on_air()->tracker.framing()) : std::nullopt;
  }
};

TEST_F(ExecutorFixture, ACutPutsTheNearestOfferedFramingOnAir) {
  struct Case {
    CamId cam;
    Framing asked;
    std::optional<std::string> device;
    std::optional<Framing> on_air;
    std::uint64_t seq;
  };
  // The rows run in order on one executor, so `seq` carries over. It counts accepted cuts, also
  // when the camera and framing on air stay the same, as in the third row. Camera 7 is unknown, so
  // device, framing and the count of 5 all stay.
  const std::vector<Case> cases{
      {1, Framing::Face, "b", Framing::Face, 1},
      {2, Framing::Face, "small", Framing::Wide, 2},   // wide only
      {2, Framing::Stage, "small", Framing::Wide, 3},
      {0, Framing::Stage, "a", Framing::Wide, 4},      // not offered
      {0, Framing::Hands, "a", Framing::Hands, 5},
      {7, Framing::Wide, "a", Framing::Hands, 5},      // unknown: nothing changes
  };
  for (const auto& c : cases) {
    executor.cut(c.cam, c.asked);
    EXPECT_EQ(device(), c.device) << "cam " << c.cam;
    EXPECT_EQ(framing(), c.on_air) << "cam " << c.cam;
    EXPECT_EQ(executor.seq(), c.seq) << "cam " << c.cam;
  }
  // Cuts queue no events; those tell of cameras added and removed.
  EXPECT_TRUE(executor.drain_events().empty());
}

TEST_F(ExecutorFixture, TwoCutsInARowRaiseSeqByTwoAndRestartTheTracker) {
  executor.cut(1, Framing::Face);
  framing::Sighting face{.has_box = true, .box = {300, 300, 200, 200}};
  (void)executor.step(1920, 1080, face, 1'000'000);
  // With no new sighting the tracker still follows the face it saw one step earlier.
  const auto followed = executor.step(1920, 1080, std::nullopt, 1'100'000);
  // The camera and framing are the ones already on air, yet the cut counts and discards what the
  // tracker remembered.
  executor.cut(1, Framing::Face);
  EXPECT_EQ(executor.seq(), 2u);
  // Without the sighting the fresh tracker jumps straight to the centred crop.
  const auto fresh = executor.step(1920, 1080, std::nullopt, 1'200'000);
  ASSERT_TRUE(followed && fresh);
  // Guards the checks below: had the first tracker been at the centred crop too, they would pass
  // without any restart.
  EXPECT_NE(followed->x, fresh->x);
  // A crop 1080 high is 1080 * 1080 / 1920 = 607.5 wide, which leaves (1920 - 607.5) / 2 = 656.25
  // on its left.
  EXPECT_DOUBLE_EQ(fresh->x, (1920 - 1080 * 1080.0 / 1920) / 2);
  EXPECT_DOUBLE_EQ(fresh->h, 1080);
}

TEST_F(ExecutorFixture, LosingTheCameraOnAirCutsToTheLowestIdOrGoesOffAir) {
  executor.cut(1, Framing::Face);
  executor.sync({cam("a"), cam("small", 1280, 720)});
  // The cut to another camera adds no event of its own; only the removal is reported.
  EXPECT_EQ(executor.drain_events(), (std::vector<Event>{removed(1)}));
  EXPECT_EQ(device(), "a");
  EXPECT_EQ(framing(), Framing::Wide);
  // The forced cut counts like a requested one: 1 for the cut to "b", 2 for the fall back to "a".
  // It starts at wide and does not carry over the face framing.
  EXPECT_EQ(executor.seq(), 2u);

  executor.sync({cam("small", 1280, 720)});  // the camera on air goes again
  EXPECT_EQ(device(), "small");
  EXPECT_EQ(executor.seq(), 3u);
  EXPECT_EQ(executor.warm(), (std::vector<std::string>{"small"}));

  executor.sync({});
  EXPECT_FALSE(executor.on_air());
  // Going off air raises the count as well, so a reader comparing `seq` notices that the shot
  // ended.
  EXPECT_EQ(executor.seq(), 4u);
  EXPECT_TRUE(executor.warm().empty());
  EXPECT_FALSE(executor.step(1920, 1080, std::nullopt, 0));
}

TEST_F(ExecutorFixture, LosingAnotherCameraKeepsTheShot) {
  executor.cut(0, Framing::Face);
  executor.sync({cam("a"), cam("small", 1280, 720)});
  EXPECT_EQ(framing(), Framing::Face);
  EXPECT_EQ(executor.seq(), 1u);
}

TEST_F(ExecutorFixture, WarmListsEverySourceOnlyWhileACameraIsOnAir) {
  EXPECT_TRUE(executor.warm().empty());
  executor.cut(2, Framing::Wide);
  EXPECT_EQ(executor.warm(), (std::vector<std::string>{"a", "b", "small"}));
}

TEST_F(ExecutorFixture, SnapshotDropsUndrainedEventsAndListsEveryCamera) {
  executor.sync({cam("a"), cam("small", 1280, 720)});
  // The sync above left the removal of camera 1 queued. The snapshot describes the cameras as they
  // are now, so that removal must not follow it; ids 0 and 2 keep their gap.
  EXPECT_EQ(executor.snapshot(), (std::vector<Event>{added(0, "a"), added(2, "small", kWideOnly)}));
  EXPECT_TRUE(executor.drain_events().empty());
}

TEST_F(ExecutorFixture, AFrameSizeFromTheComposeLoopReoffersTheFramings) {
  executor.cut(0, Framing::Face);
  // The size given to `step` replaces the listed 1920 by 1080. At 720 high the face framing is no
  // longer offered, so the shot falls back to wide and the camera is announced again.
  ASSERT_TRUE(executor.step(1280, 720, std::nullopt, 0));
  EXPECT_EQ(framing(), Framing::Wide);
  EXPECT_EQ(executor.on_air()->frame, (Size{1280, 720}));
  EXPECT_EQ(executor.drain_events(), (std::vector<Event>{added(0, "a", kWideOnly)}));
  EXPECT_EQ(executor.seq(), 1u) << "a new size is no cut";

  // The next poll lists the camera at the assumed size again; the reported one stays.
  executor.sync({cam("a"), cam("b"), cam("small", 1280, 720)});
  EXPECT_TRUE(executor.drain_events().empty());

  const auto crop = executor.step(3840, 2160, std::nullopt, 10);
  // All framings are offered again, but the shot does not return to the face framing it had before
  // the small frame.
  EXPECT_EQ(framing(), Framing::Wide) << "the framing on air stays when offered";
  EXPECT_EQ(executor.drain_events(), (std::vector<Event>{added(0, "a")}));
  ASSERT_TRUE(crop);
  EXPECT_DOUBLE_EQ(crop->h, 2160);
}

}  // namespace
}  // namespace showcams
