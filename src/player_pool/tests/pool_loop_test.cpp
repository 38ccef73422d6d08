// The pool thread over pretend webcams: which devices it captures, how keys
// share a slot, what it publishes and which status the front end sees.
#include <gtest/gtest.h>

#include "base/thread.hpp"
#include "player_pool/pool_loop.hpp"
#include "player/setup/sources.hpp"
#include "player_pool/webcams.hpp"
#include "test_support.hpp"
#include "webcam/fake.hpp"
#include "test_support/held_clock.hpp"

namespace player_pool {
namespace {

using namespace std::chrono_literals;
using player_pool::testing::eventually;
using player_pool::testing::solid_frame;
using player_pool::testing::StatusLog;

// Runs the pool loop on a thread of its own over a fake webcam backend and checks the slots it
// lists, the cameras it opens and the status it reports. A test first prepares sources, output and
// editor state on the camera control, then calls start, since the loop's inputs are filled there.
// Later changes go through the same control and are picked up by the pool thread at its own pace,
// so results are polled for. Teardown joins that thread before it looks at what is left over.
class PoolLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_->attach({"usb-cam-a", "Desk Cam"});
    fake_->attach({"usb-cam-b", "Room Cam"});
    // The green byte tells the two cameras apart: 200 here, 10 in the other one's frame.
    fake_->feed("usb-cam-a", solid_frame(10, 200, 10), true);
    fake_->feed("usb-cam-b", solid_frame(200, 10, 10), true);
  }
  // A failed assertion here returns from this helper but not from the calling test. The thread
  // uses the fixture's members, so it has to be joined before they are destroyed.
  void start() {
    deps_ = player_pool::webcams::pool_deps(fake_);
    deps_.timing.silence = 200ms;
    auto thread = base::spawn_thread("camera-pool", [this] { pool_loop(deps_, ctl_, pool_, stop_.get_token(), clock_); });
    ASSERT_TRUE(thread);
    thread_ = std::move(*thread);
  }
  void TearDown() override {
    // The stop comes before the join, or the join would wait on a loop nobody told to end. The
    // checks follow the join because the loop empties the list as it finishes.
    stop_.request_stop();
    if (thread_.joinable()) thread_.join();
    EXPECT_TRUE(pool_->slots().empty()) << "the list is emptied at the end";
    EXPECT_EQ(fake_->open_now("usb-cam-a") + fake_->open_now("usb-cam-b"), 0) << "every camera closed";
  }

  // Adds a source on `camera` and gives its id.
  std::string add_source(const std::optional<std::string>& camera) {
    std::string id;
    // The callback fills the id by reference and has run by the time the change returns.
    EXPECT_TRUE(ctl_->change(true, {.rev = true}, [&](player::setup::Settings& s) {
      id = *player::setup::sources::add(s.sources, camera, std::nullopt);
      return true;
    }));
    return id;
  }
  void go_live(const std::string& id) {
    EXPECT_TRUE(ctl_->change(true, {.rev = true, .look_rev = true, .apply_live = true}, [&](player::setup::Settings& s) {
      return player::setup::sources::set_live(s, id).has_value();
    }));
  }
  std::vector<CameraKey> keys() {
    std::vector<CameraKey> out;
    for (const auto& [key, latest] : pool_->slots()) out.push_back(key);
    return out;
  }
  // Can be asked before the pool has listed the key: an unserved key gives the shared empty slot,
  // whose count is 0.
  bool has_pictures(const CameraKey& key) { return pool_->get(key)->pictures() > 0; }

  std::shared_ptr<::webcam::FakeBackend> fake_ = std::make_shared<::webcam::FakeBackend>();
  std::shared_ptr<player::setup::CameraCtl> ctl_ = std::make_shared<player::setup::CameraCtl>(std::nullopt);
  // Built from the control, so it has to stay declared below it. Its callback keeps the log's own
  // address.
  StatusLog log_{*ctl_};
  std::shared_ptr<player_engine::Pool> pool_ = std::make_shared<player_engine::Pool>();
  std::stop_source stop_;
  std::shared_ptr<base::Clock> clock_ = test_support::HeldClock::moving();
  PoolDeps deps_;
  std::thread thread_;
};

TEST_F(PoolLoop, TheDefaultCameraIsCapturedAndShownLive) {
  start();
  ASSERT_TRUE(eventually([&] { return has_pictures(std::nullopt); }));
  ASSERT_TRUE(eventually([&] { return log_.last() == testing::kLive; })) << log_.last();
  EXPECT_EQ(fake_->opens("usb-cam-a"), 1);
  EXPECT_EQ(fake_->opens("usb-cam-b"), 0);
  // The frame is copied inside the callback, because the pool thread may replace the slot's
  // picture afterwards.
  const auto frame = pool_->get(std::nullopt)->with_frame([](const vcam_core::DecodedFrame* f) { return *f; });
  EXPECT_EQ(frame.data[1], 200) << "the first real camera's picture";
  EXPECT_EQ(pool_->get(std::string("nobody")), pool_->get(std::string("other"))) << "unserved keys share `empty`";
  EXPECT_EQ(pool_->get(std::string("nobody"))->pictures(), 0u);
}

TEST_F(PoolLoop, KeysOfOneWebcamShareOneSlot) {
  const std::string a = add_source("usb-cam-a");
  add_source("USB-CAM-A");  // the same device in other letters
  go_live(a);
  start();
  ASSERT_TRUE(eventually([&] { return has_pictures(std::string("usb-cam-a")); }));
  // Both spellings have to be listed before the slots are compared. With one still missing, its
  // lookup would give the shared empty slot and the comparison would fail.
  ASSERT_TRUE(eventually([&] { return keys().size() >= 2; }));
  EXPECT_EQ(pool_->get(std::string("usb-cam-a")), pool_->get(std::string("USB-CAM-A")));
  EXPECT_EQ(fake_->opens("usb-cam-a"), 1);
}

TEST_F(PoolLoop, OutputOffStopsEveryCameraAndShowsOff) {
  const std::string b = add_source("usb-cam-b");
  go_live(b);
  start();
  ASSERT_TRUE(eventually([&] { return log_.last() == testing::kLive; }));
  ASSERT_TRUE(ctl_->set_output(false));
  ASSERT_TRUE(eventually([&] { return keys().empty(); }));
  // Read without waiting: off must already be reported by the time the list is seen empty. The
  // camera itself may close a little later, so that is polled for below.
  EXPECT_EQ(log_.last(), testing::kOff);
  ASSERT_TRUE(eventually([&] { return fake_->open_now("usb-cam-b") == 0; }));

  ASSERT_TRUE(ctl_->set_mode(player::setup::Mode::Layer));
  ASSERT_TRUE(ctl_->set_output(true));
  // Nothing happening cannot be polled for, so the loop gets a fixed time in which a wrongly
  // started capture would show up.
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(keys().empty()) << "the layer mode needs no camera picture";
}

TEST_F(PoolLoop, TheSceneEditorKeepsItsSourceCapturedWithTheOutputOff) {
  const std::string b = add_source("usb-cam-b");
  ASSERT_TRUE(ctl_->set_output(false));
  ctl_->set_editor_sources({b});
  start();
  ASSERT_TRUE(eventually([&] { return has_pictures(std::string("usb-cam-b")); }));
  EXPECT_EQ(keys(), std::vector<CameraKey>{std::string("usb-cam-b")});
  // A default-built status compares equal to off. The control is asked directly, as the log would
  // give an empty text if nothing had been reported.
  EXPECT_EQ(ctl_->status(), player::setup::CameraStatus{}) << "no slot is shown: off";
}

TEST_F(PoolLoop, ACaptureModeChangeRestartsTheSlotOtherChangesDoNot) {
  const std::string a = add_source("usb-cam-a");
  go_live(a);
  start();
  ASSERT_TRUE(eventually([&] { return has_pictures(std::string("usb-cam-a")); }));
  // Kept for the whole test, so the old slot can be compared and its active flag read after the
  // pool has replaced it.
  const auto first = pool_->get(std::string("usb-cam-a"));

  ASSERT_TRUE(ctl_->change(false, {.rev = true, .look_rev = true}, [](player::setup::Settings& s) {
    s.later = true;
    return true;
  }));
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(pool_->get(std::string("usb-cam-a")), first);
  EXPECT_EQ(fake_->opens("usb-cam-a"), 1);

  // A changed capture mode needs the camera opened anew: the open count goes from 1 to 2 and the
  // key gets another slot.
  ASSERT_TRUE(ctl_->change(false, {.rev = true}, [&](player::setup::Settings& s) {
    for (auto& source : s.sources)
      if (source.id == a) source.camera_mode = player::setup::CameraMode{1920, 1080, 30};
    return true;
  }));
  ASSERT_TRUE(eventually([&] { return fake_->opens("usb-cam-a") == 2; }));
  EXPECT_NE(pool_->get(std::string("usb-cam-a")), first);
  EXPECT_TRUE(eventually([&] { return !first->active.load(); })) << "the old slot's camera closed";
}

TEST_F(PoolLoop, AViewedSourceIsCapturedOnlyWhileThePreviewShows) {
  // Five cameras: the warm set holds four, so the fifth runs only when viewed.
  std::vector<std::string> ids;
  // None of these five cameras is attached to the fake backend, so the test looks at the listed
  // keys and not at pictures. The ids count from 0 and the names from 1: ids[4] belongs to cam-5.
  ASSERT_TRUE(ctl_->change(true, {}, [&](player::setup::Settings& s) {
    s.sources.clear();
    for (int i = 1; i <= 5; ++i) ids.push_back(*player::setup::sources::add(s.sources, "cam-" + std::to_string(i), std::nullopt));
    return true;
  }));
  go_live(ids[0]);
  ctl_->set_viewing(ids[4]);
  const CameraKey fifth = std::string("cam-5");
  auto captured = [&] { const auto k = keys(); return std::find(k.begin(), k.end(), fifth) != k.end(); };
  start();
  ASSERT_TRUE(eventually([&] { return keys().size() == 4; }));
  // The fifth source is already set as viewed here, but the preview is still hidden, so the four
  // warm keys are all there is.
  EXPECT_FALSE(captured());
  ctl_->preview_shown.store(true);
  ASSERT_TRUE(eventually(captured));
  ctl_->preview_shown.store(false);
  ASSERT_TRUE(eventually([&] { return !captured(); }));
}

TEST_F(PoolLoop, SwitchingTheLiveCameraMovesTheStatusToTheNewSlot) {
  const std::string a = add_source("usb-cam-a");
  const std::string b = add_source("usb-cam-b");
  // Refused from the start, yet the status first reaches live, because it follows the slot on air
  // and not the other warm ones.
  fake_->refuse("usb-cam-b", ::webcam::OpenError{::webcam::Fault::Blocked, "permission denied"});
  go_live(a);
  start();
  ASSERT_TRUE(eventually([&] { return log_.last() == testing::kLive; }));
  go_live(b);
  ASSERT_TRUE(eventually([&] { return log_.last() == R"({"state":"blocked"})"; })) << log_.last();
  EXPECT_EQ(fake_->opens("usb-cam-a"), 1) << "the camera that went off air stays warm";
  go_live(a);
  ASSERT_TRUE(eventually([&] { return log_.last() == testing::kLive; })) << log_.last();
}

}  // namespace
}  // namespace player_pool
