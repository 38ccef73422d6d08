/*
 * Calls a DeviceWatcher's pass() by hand against a webcam list that the tests set, with no waiting
 * or real hardware. What a pass did shows in the sources event count, the control's rev and chosen
 * camera, and the list given to sync_devices. Passes build on each other: the first records a list
 * and later ones are compared with it, so a test sets the list, passes, changes it and passes
 * again. The last test puts a showcams::Show behind sync_devices and reads the camera events that
 * come out.
 */
#include "player_engine/device_watch.hpp"

#include <gtest/gtest.h>

#include "showcams/showcams.hpp"

namespace player_engine {
namespace {

using player::setup::CameraInfo;
using State = player::setup::CameraStatus::State;

// A watcher over an in-memory camera control whose webcam list the test sets.
struct WatchFixture : ::testing::Test {
  std::shared_ptr<player::setup::CameraCtl> ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::expected<Webcams, std::string> listed = Webcams{};
  std::vector<Webcams> synced;
  int sources_events = 0;
  // The callbacks read `listed` through `this` at call time, so a test can swap the list without
  // building a new watcher. `ctl` has to be declared above, since this initializer uses it.
  DeviceWatcher watcher{ctl,
                        DeviceWatchDeps{.list_webcams = [this] { return listed; },
                                        .sync_devices = [this](const Webcams& w) { synced.push_back(w); }},
                        [this] { ++sources_events; }};

  // A failed ASSERT_TRUE here ends only this helper, not the test that called it.
  void choose(const std::string& id, State state) {
    ASSERT_TRUE(ctl->select_for(std::nullopt, id, id + " name"));
    ctl->set_status(player::setup::CameraStatus{state, state == State::Failed ? "gone" : ""});
  }
};

TEST_F(WatchFixture, TheFirstPassOnlyRecordsTheList) {
  listed = Webcams{{"a", "Cam A"}};
  const auto rev = ctl->rev();
  watcher.pass();
  EXPECT_EQ(sources_events, 0);
  EXPECT_EQ(ctl->rev(), rev);
  ASSERT_EQ(synced.size(), 1u);
}

TEST_F(WatchFixture, AChangeOfOrderAloneCountsAsAChange) {
  listed = Webcams{{"a", "Cam A"}, {"b", "Cam B"}};
  watcher.pass();
  // An unchanged list must raise no event, which shows that the swap below is what counts.
  watcher.pass();
  EXPECT_EQ(sources_events, 0);
  listed = Webcams{{"b", "Cam B"}, {"a", "Cam A"}};
  const auto rev = ctl->rev();
  watcher.pass();
  EXPECT_EQ(sources_events, 1);
  EXPECT_GT(ctl->rev(), rev);
}

TEST_F(WatchFixture, TheOwnCameraIsLeftOutAndAListingErrorSkipsThePass) {
  listed = Webcams{{"a", "Cam A"}, {"own", "Zarnell Zovuzo"}};
  watcher.pass();
  ASSERT_EQ(synced.size(), 1u);
  EXPECT_EQ(synced[0], (Webcams{{"a", "Cam A"}}));
  // A failed listing must not pass for an empty list: nothing is synced, and the recorded list
  // stays as it was.
  listed = std::unexpected(std::string("no access"));
  watcher.pass();
  EXPECT_EQ(synced.size(), 1u);
  listed = Webcams{{"a", "Cam A"}};
  watcher.pass();
  EXPECT_EQ(sources_events, 0);  // compared with the list before the failed pass
}

TEST_F(WatchFixture, AMissingChosenCameraIsReplacedByANewRealOne) {
  struct Case {
    State status;
    Webcams after;
    std::optional<std::string> chosen_after;
  };
  const Webcams before{{"a", "Cam A"}, {"v", "OBS Virtual Camera"}};
  for (const Case& c : {
           Case{State::NotConnected, {{"v", "OBS Virtual Camera"}, {"n", "New Cam"}}, "n"},
           Case{State::Live, {{"v", "OBS Virtual Camera"}, {"n", "New Cam"}}, "a"},  // still working: kept
           Case{State::Failed, {{"a", "Cam A"}, {"n", "New Cam"}}, "a"},               // still listed: kept
           Case{State::NotConnected, {{"v", "OBS Virtual Camera"}}, "a"},             // nothing real to take
       }) {
    // Each case gets a new control and watcher, so its first pass records `before` and no choice
    // carries over from the case before.
    ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
    watcher = DeviceWatcher(ctl, DeviceWatchDeps{.list_webcams = [this] { return listed; }, .sync_devices = {}},
                            [this] { ++sources_events; });
    // "a" is chosen while it is still listed; only the second pass can find it missing.
    choose("a", c.status);
    listed = before;
    watcher.pass();
    listed = c.after;
    watcher.pass();
    EXPECT_EQ(ctl->settings().camera, c.chosen_after) << static_cast<int>(c.status);
  }
}

// The device watcher hands each list to the show through its registry seam.
TEST(ShowWatcher, AListerDrivesTheRegistryWithStableIds) {
  using showdirector::types::CamInfo;
  namespace event = showdirector::types::event;
  const std::vector<showcams::Framing> all{showcams::Framing::Wide, showcams::Framing::Face, showcams::Framing::Hands};
  showcams::Show show;
  auto ctl = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  std::vector<CameraInfo> attached;
  int sources_events = 0;
  DeviceWatcher watcher(
      ctl,
      {.list_webcams = [&] { return std::expected<Webcams, std::string>(attached); },
       .sync_devices = [&](const Webcams& cameras) { show.sync_devices(cameras); }},
      [&] { ++sources_events; });

  const CameraInfo a{"usb-a", "Cam A"}, b{"usb-b", "Cam B"};
  // `sources_events` is the running total after the pass, not the number raised by it.
  struct Pass {
    std::vector<CameraInfo> attached;
    std::vector<showcams::Event> events;
    int sources_events;
  };
  // Ids stick to the device, not to its place in the list: "usb-b" gets 1, leaves, and gets 1
  // again although it is then listed first.
  const std::vector<Pass> passes{
      {{a, b},
       {event::CamAdd{CamInfo{0, "Cam A", all}}, event::CamAdd{CamInfo{1, "Cam B", all}}},
       0},  // the first pass only records
      {{a}, {event::CamRemove{1}}, 1},
      {{a}, {}, 1},
      {{b, a}, {event::CamAdd{CamInfo{1, "Cam B", all}}}, 2},
  };
  for (std::size_t i = 0; i < passes.size(); ++i) {
    attached = passes[i].attached;
    watcher.pass();
    // Draining empties the queue, so each pass is compared with its own events alone.
    EXPECT_EQ(show.drain_events(), passes[i].events) << "pass " << i;
    EXPECT_EQ(sources_events, passes[i].sources_events) << "pass " << i;
  }
}

}  // namespace
}  // namespace player_engine
