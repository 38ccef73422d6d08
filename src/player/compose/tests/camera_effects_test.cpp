// The camera stages through the Composer, with a held clock and scripted
// vision workers: follow settings and framing, the power-focus blur, the
// person cut-out's mask, body tracking and its hands, and that nothing waits
// on a vision thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/thread_keeper.hpp"
#include "composer_fakes.hpp"
#include "test_support/held_clock.hpp"

namespace player::compose::testing {
namespace {

using namespace std::chrono_literals;
using vision::follow::Follow;

// A vision body that can be held inside its call until released.
class Gate {
 public:
  // Gives the calls made so far.
  int close() {
    // The count is read under the same lock that shuts the gate, and an open pass() counts and
    // leaves without letting go of that lock. So if this returns 3, those three calls are already
    // through and the fourth will be held.
    std::lock_guard lock(mutex_);
    open_ = false;
    return calls_;
  }
  // Lets every held call go on at once, and later calls pass without waiting.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Counts the call, then waits while the gate is closed.
  void pass() {
    std::unique_lock lock(mutex_);
    ++calls_;
    // Tells wait_for_calls() about this call before the wait below, so a test can see a call that
    // is still held inside.
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // Gives false if fewer than n calls came within 10 seconds of real time. The fixture's clock
  // plays no part. A held call counts too, so asking for close() + 1 proves a thread is inside its
  // body.
  bool wait_for_calls(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return calls_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int calls_ = 0;
};

// The scripted detectors behind the three workers. The bodies capture the shared pointers by
// value, so a body still running on a vision thread keeps its gate and faces alive by itself.
struct Vision {
  std::shared_ptr<Gate> faces_gate = std::make_shared<Gate>();
  std::shared_ptr<Gate> cut_gate = std::make_shared<Gate>();
  std::shared_ptr<Gate> pose_gate = std::make_shared<Gate>();
  // The face body copies this list on its own thread without a lock, so the tests fill it before
  // they compose a frame.
  std::shared_ptr<std::vector<vision::face::Face>> faces = std::make_shared<std::vector<vision::face::Face>>();

  VisionSetUp set_up() const {
    VisionSetUp v;
    // The face source hands over the body itself, while the cut-out and pose sources hand over a
    // set-up step that builds the body when called.
    v.face = [gate = faces_gate, faces = faces] {
      return vision::follow::FaceWorker::Body([gate, faces](vision::face::Gray) {
        gate->pass();
        return *faces;
      });
    };
    v.cut = [gate = cut_gate] {
      return vision::person::CutWorker::SetUp([gate] {
        return vision::person::CutWorker::Body([gate](vision::person::CutInput in) {
          gate->pass();
          // Each mask pixel is 1.0, the whole picture being person, and the mask keeps the size
          // that came in, so a test can check the size the camera stage chose.
          return vision::person::CutResult{std::vector<float>(std::size_t{in.mask.width} * in.mask.height, 1.0f), in.mask};
        });
      });
    };
    // Every key point seen, in the middle of the picture.
    v.pose = [gate = pose_gate] {
      return vision::pose::PoseWorker::SetUp([gate] {
        return vision::pose::PoseWorker::Body([gate](vision::pose::PoseInput in) {
          gate->pass();
          tinynet::nets::movenet::Keypoints points;
          points.fill({0.5f, 0.5f, 0.9f});
          // Fit and time go back as they came in, which lets the hands test compare the time sent
          // out with the tracker's result time.
          return vision::pose::PoseResult{points, in.fit, in.time};
        });
      });
    };
    return v;
  }
};

// Holds one composer with the studio's sources in it, and the values the scripted show reads and
// writes. Tests change these members between frames to steer the next one.
class CameraStages : public ::testing::Test {
 protected:
  // Builds a fresh composer and studio on each call, so a test that loops over cases starts each
  // without the last one's state. The fixture's own members, such as show_mode, hands and the GPU
  // record, carry over.
  Composer& make(bool with_gpu) {
    ComposerOptions o;
    StudioSources s;
    o.clock = clock;
    s.vision = vision.set_up();
    s.vision.threads = threads;
    // The show and body callbacks read the fixture's members when called, so a test may set them
    // after make() and the next frame sees the change.
    s.show.mode = [this] { return show_mode; };
    s.body.wanted = [this] { return body_wanted; };
    s.body.feed = [this](const Hands& h) { hands.push_back(h); };
    // Keeps the frame size and sight the show framing was given, then answers with the test's
    // window. An empty window leaves the framing to the follower.
    s.show.step = [this](std::uint32_t w, std::uint32_t h, const Sight& seen) {
      show_sizes = {w, h};
      show_seen = seen;
      return show_window;
    };
    if (with_gpu)
      o.make_gpu = [this]() -> std::expected<std::unique_ptr<GpuCompositor>, std::string> {
        // The fake writes into the fixture's own record, which the test can read although the
        // composer owns the compositor.
        return std::make_unique<FakeGpu>(gpu);
      };
    composer.emplace(std::move(o));
    // The studio is built on the composer, so the composer has to exist first.
    studio.emplace(*composer, std::move(s));
    return *composer;
  }
  // Composes frames (real time passing, the clock held) until `done`, at most 10 s.
  template <typename Done>
  bool compose_until(const vcam_core::DecodedFrame& camera, Done done, const vcam_core::DecodedFrame* clip = nullptr) {
    // The limit runs on real time because the workers are real threads; the fixture's clock only
    // moves when told to.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      // EXPECT rather than ASSERT, since ASSERT returns without a value and does not compile in a
      // function that gives a bool.
      EXPECT_TRUE(composer->compose({&camera, clip, 255, true, false}));
      if (done()) return true;
      // About one frame at 30 a second on the fixture's clock, so time-based work comes due, while
      // the yield below gives the vision threads real time to run.
      clock->sleep_for(34ms, {});
      std::this_thread::yield();
    }
    return false;
  }
  // The gates open first: a body still held in pass() would never return and join_all() would wait
  // for ever. The studio goes before the composer it was built on, and the threads are joined once
  // both are gone.
  void TearDown() override {
    vision.faces_gate->open();
    vision.cut_gate->open();
    vision.pose_gate->open();
    studio.reset();
    composer.reset();
    threads->join_all();
  }

  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
  // The vision threads' keeper, handed to the sources as the player hands its own.
  const std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>();
  Vision vision;
  std::optional<std::uint8_t> show_mode;
  bool body_wanted = false;
  std::vector<Hands> hands;
  std::optional<look::Window> show_window;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> show_sizes;
  std::optional<Sight> show_seen;
  std::shared_ptr<FakeGpu::Record> gpu = std::make_shared<FakeGpu::Record>();
  // Members are destroyed in reverse order, so the studio goes before the composer, and both
  // before the clock, threads and vision declared above.
  std::optional<Composer> composer;
  std::optional<Studio> studio;  // the studio's sources in it
};

TEST_F(CameraStages, FollowSettingsComeFromTheHostItemOrTheCameraClamped) {
  // All three numbers lie outside their range: 10 rises to 25, 150 falls to 100 and 50 falls to
  // 30.
  const Follow camera{true, 10, 150, 50};
  struct Case {
    const char* name;
    bool scene;
    std::optional<Follow> host;
    // In the first case the host value is set but no scene is shown, so it must not be used. In
    // the second only 70 changes, down to 60, as 20 and 5 are within range.
    Follow want;
  } cases[] = {
      {"no scene: the camera's, clamped", false, Follow{false, 40, 40, 10}, Follow{true, 25, 100, 30}},
      {"a host item's own", true, Follow{true, 70, 20, 5}, Follow{true, 60, 20, 5}},
      {"a host item leaving it to the camera", true, std::nullopt, Follow{true, 25, 100, 30}},
  };
  for (const auto& c : cases) {
    auto& composer = make(false);
    composer.update(compose::CameraFollow{camera});
    if (c.scene) {
      auto scene = std::make_unique<FakeScene>();
      scene->follow = c.host;
      composer.update(compose::ShownScene{std::move(scene)});
    }
    const auto frame = solid(64, 36, {9, 9, 9});
    ASSERT_TRUE(composer.compose({&frame, nullptr, 255, true, false}));
    EXPECT_EQ(studio->camera_effects().follower().follow(), c.want) << c.name;
  }
}

TEST_F(CameraStages, FollowOffDropsTheFaceWorkerAtOnceAndKeepsTheWindow) {
  auto& c = make(false);
  *vision.faces = {{0.5f, 0.3f, 0.2f, 0.2f, 0.9f}};
  composer->update(compose::CameraFollow{Follow{true, 40, 100, 10}});
  const auto frame = solid(64, 36, {9, 9, 9});
  // Waits for a first result, so that there is both a worker to drop and a window to keep.
  ASSERT_TRUE(compose_until(frame, [&] { return studio->camera_effects().follower().face().has_value(); }));
  // The detector is held inside a call: turning follow off still returns at once.
  const int calls = vision.faces_gate->close();
  // Makes the next detection due, so the compose below gives the detector a picture and its call
  // is held at the closed gate.
  clock->sleep_for(200ms, {});
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  ASSERT_TRUE(vision.faces_gate->wait_for_calls(calls + 1));
  const auto window = studio->camera_layer().follow_window();
  ASSERT_TRUE(window);
  composer->update(compose::CameraFollow{Follow{false, 40, 100, 10}});
  // With the detector stuck in its call, a compose that joined the face thread would hang here.
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  EXPECT_FALSE(studio->camera_effects().follower().has_worker());
  EXPECT_FALSE(studio->camera_effects().follower().face());
  // The picture stays framed where it was and does not jump back when follow goes off.
  EXPECT_EQ(studio->camera_layer().follow_window(), window);
}

TEST_F(CameraStages, TheShowFramingGetsTheTurnedFaceAndItsWindowWins) {
  auto& c = make(false);
  show_mode = 1;
  show_window = look::Window{0, 480, 540, 960};  // pixels of the turned 1080 x 1920 frame
  *vision.faces = {{0.5f, 0.25f, 0.1f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.1f, 0.1f, 0.4f}};
  look::Look look;
  look.rotation = 90;
  composer->update(compose::CameraLook{look});
  composer->update(compose::CameraFollow{Follow{true, 40, 100, 10}});
  const auto frame = solid(1920, 1080, {9, 9, 9});
  ASSERT_TRUE(compose_until(frame, [&] { return show_seen && show_seen->face; }));
  ASSERT_TRUE(show_sizes);
  // The frame is 1920 x 1080, but the show sees it after the quarter turn, so its sizes are
  // swapped.
  EXPECT_EQ(*show_sizes, std::pair(1080u, 1920u));
  // The highest-ranked face, scaled by the turned frame: width and height swapped.
  EXPECT_NEAR(show_seen->face->cx, 0.5 * 1080, 1e-3);
  EXPECT_NEAR(show_seen->face->cy, 0.25 * 1920, 1e-3);
  EXPECT_NEAR(show_seen->face->w, 0.1 * 1080, 1e-3);
  EXPECT_NEAR(show_seen->face->h, 0.2 * 1920, 1e-3);
  EXPECT_TRUE(show_seen->points.empty()) << "no tracked wrists";
  // The show's pixels become fractions of the turned frame: 480 / 1920 = 0.25, 540 / 1080 = 0.5
  // and 960 / 1920 = 0.5.
  EXPECT_EQ(studio->camera_layer().follow_window(), (look::Window{0, 0.25, 0.5, 0.5}));

  // Without a window from the show the follower frames.
  show_window.reset();
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  EXPECT_EQ(studio->camera_layer().follow_window(), studio->camera_effects().follower().view());
}

TEST_F(CameraStages, TieGoesToTheLaterFace) {
  make(false);
  show_mode = 0;
  *vision.faces = {{0.2f, 0.2f, 0.1f, 0.1f, 0.5f}, {0.7f, 0.6f, 0.1f, 0.1f, 0.5f}};
  const auto frame = solid(100, 200, {9, 9, 9});
  ASSERT_TRUE(compose_until(frame, [&] { return show_seen && show_seen->face; }));
  // Both faces have the same size and score. The later one gives 0.7 x 100 = 70, where the first
  // would give 20.
  EXPECT_NEAR(show_seen->face->cx, 0.7 * 100, 1e-3);
}

TEST_F(CameraStages, BothPathsComposeTheBlurredCopy) {
  // White left, black right: blur greys the edge at x = 540.
  auto frame = solid(1080, 1920, {0, 0, 0});
  for (std::uint32_t y = 0; y < 1920; ++y) std::fill_n(frame.data.begin() + std::size_t{y} * 1080 * 4, 540 * 4, 255);
  // The first byte of the pixel at x = 538 on the middle row, two pixels inside the white half.
  // Unblurred it would be 255; mixed with the black side it has to land between the two limits.
  const std::size_t edge = (std::size_t{960} * 1080 + 538) * 4;
  for (bool with_gpu : {true, false}) {
    auto& c = make(with_gpu);
    ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false, {.blur = 128}}));
    // The GPU path shows the blur in the camera bytes handed to the compositor, the CPU path in
    // the composed picture. The sizes agree because the camera has the output's size.
    const std::vector<std::uint8_t>& drawn = with_gpu ? gpu->camera_bytes : c.bgra();
    ASSERT_EQ(drawn.size(), frame.data.size());
    EXPECT_LT(drawn[edge], 250) << with_gpu;
    EXPECT_GT(drawn[edge], 5) << with_gpu;
    EXPECT_EQ(frame.data[edge], 255) << "the camera frame itself is left alone";
  }
}

TEST_F(CameraStages, TheMaskGoesToTheGpuOnlyWithAShownCameraLayer) {
  auto& c = make(true);
  look::Look look;
  look.green.on = true;
  look.green.cutout = true;
  composer->update(compose::CameraLook{look});
  const auto frame = solid(1080, 1920, {9, 9, 9});
  // The mask is made on the cut-out thread, so it arrives some frames after the look is set.
  ASSERT_TRUE(compose_until(frame, [&] { return gpu->mask.has_value(); }));
  // The mask keeps the frame's 9:16 shape at 1 / 7.5 of its size: 1080 / 7.5 = 144 and 1920 / 7.5
  // = 256.
  EXPECT_EQ(*gpu->mask, std::pair(144u, 256u));
  EXPECT_TRUE(gpu->settings.cutout);

  auto scene = std::make_unique<FakeScene>();
  scene->bg = HostBackground::NoHost;
  composer->update(compose::ShownScene{std::move(scene)});
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  EXPECT_FALSE(gpu->mask) << "the camera layer is not shown";
}

TEST_F(CameraStages, TheCutOutIsOnForItsTreatmentAndForAClipThatForcesIt) {
  const auto frame = solid(64, 36, {9, 9, 9});
  const auto clip = solid(8, 8, {1, 2, 3});
  struct Case {
    const char* name;
    bool treatment, forces, clip;
    bool on;
  } cases[] = {
      {"the cut-out treatment", true, false, false, true},
      {"a clip that forces it", false, true, true, true},
      {"forcing without a clip", false, true, false, false},
      {"neither", false, false, true, false},
  };
  for (const auto& k : cases) {
    auto& c = make(true);
    look::Look look;
    look.green.on = k.treatment;
    // Set in each case, so that only the treatment's on flag decides whether the look asks for the
    // cut-out.
    look.green.cutout = true;
    composer->update(compose::CameraLook{look});
    ASSERT_TRUE(c.compose({&frame, k.clip ? &clip : nullptr, 255, true, false, {.cut_out = k.forces}}));
    EXPECT_EQ(studio->camera_effects().cutter().on(), k.on) << k.name;
    // With the treatment, a clip goes behind the person only when it forces the cut-out.
    EXPECT_EQ(gpu->settings.clip_under_person, !k.treatment || k.forces) << k.name;
  }
}

TEST_F(CameraStages, TheBodyIsTrackedWhenTheShowOrTheRulesWantIt) {
  const auto frame = solid(64, 36, {9, 9, 9});
  struct Case {
    const char* name;
    bool link, scene, camera;
    std::optional<std::uint8_t> mode;
    bool wanted;
  } cases[] = {
      {"the hands flag or the show on", true, false, true, std::nullopt, true},
      {"framing mode 2", false, false, true, 2, true},
      {"framing mode 1", false, false, true, 1, false},
      {"mode 2 is not read under a scene", false, true, true, 2, false},
      {"no camera frame", true, false, false, std::nullopt, false},
      {"nothing wants it", false, false, true, std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto& composer = make(false);
    body_wanted = c.link;
    show_mode = c.mode;
    if (c.scene) composer.update(compose::ShownScene{std::make_unique<FakeScene>()});
    const auto clip = solid(8, 8, {1, 2, 3});
    // Without a camera frame a clip takes its place, so there is still something to compose.
    ASSERT_TRUE(composer.compose({c.camera ? &frame : nullptr, c.camera ? nullptr : &clip, 255, true, false}));
    EXPECT_EQ(studio->camera_effects().poser().on(), c.wanted) << c.name;
  }
}

TEST_F(CameraStages, HandsGoOutOnceTheTrackerHasAResultWithTheView) {
  auto& c = make(false);
  body_wanted = true;
  const auto frame = solid(64, 36, {9, 9, 9});
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  EXPECT_TRUE(hands.empty()) << "no result yet";
  ASSERT_TRUE(compose_until(frame, [&] { return !hands.empty(); }));
  EXPECT_EQ(hands.back().time, *studio->camera_effects().poser().result_time());
  EXPECT_GT(hands.back().shoulder_width, 0);

  // The view key tells rotation, mirroring, scene and lane apart.
  look::Look turned;
  turned.rotation = 90;
  look::Look mirrored;
  mirrored.flip_h = true;
  // Each key differs from the first in one thing only, and the loops compare all ten pairs.
  const std::uint64_t keys[] = {view_key({}, false, 0), view_key(turned, false, 0), view_key(mirrored, false, 0),
                                view_key({}, true, 0), view_key({}, false, 1)};
  for (std::size_t i = 0; i < std::size(keys); ++i)
    for (std::size_t j = i + 1; j < std::size(keys); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
  EXPECT_EQ(hands.back().view, keys[0]);
  composer->update(compose::CameraLook{turned});
  const auto count = hands.size();
  // One frame after the look changes, the hands go out again under the new key, without waiting
  // for the tracker to see the turned picture.
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  ASSERT_GT(hands.size(), count);
  EXPECT_EQ(hands.back().view, keys[1]);
}

TEST_F(CameraStages, NothingWaitsOnAHeldVisionThreadAndShutdownJoinsThem) {
  auto& c = make(true);
  look::Look look;
  look.green.on = true;
  look.green.cutout = true;
  composer->update(compose::CameraLook{look});
  composer->update(compose::CameraFollow{Follow{true, 40, 100, 10}});
  body_wanted = true;
  const auto frame = solid(64, 36, {9, 9, 9});
  // All three workers must have run once, or there would be nothing to hold and nothing to fade
  // out.
  ASSERT_TRUE(compose_until(frame, [&] { return gpu->mask.has_value() && !hands.empty(); }));
  // The next call of each body is held inside it.
  const int face_calls = vision.faces_gate->close();
  const int cut_calls = vision.cut_gate->close();
  const int pose_calls = vision.pose_gate->close();
  clock->sleep_for(200ms, {});
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  // These waits prove that each thread is inside its body before the stages are switched off.
  // Otherwise the frames below could pass without meeting a held call.
  ASSERT_TRUE(vision.faces_gate->wait_for_calls(face_calls + 1));
  ASSERT_TRUE(vision.cut_gate->wait_for_calls(cut_calls + 1));
  ASSERT_TRUE(vision.pose_gate->wait_for_calls(pose_calls + 1));

  // Follow off, the cut-out off and faded out, tracking ended and faded: each a frame that returns.
  composer->update(compose::CameraFollow{Follow{false, 40, 100, 10}});
  body_wanted = false;
  look.green.on = false;
  composer->update(compose::CameraLook{look});
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  EXPECT_FALSE(studio->camera_effects().follower().has_worker());
  // Long enough for the cut-out and the tracking to fade out, after which the next frame drops
  // their workers.
  clock->sleep_for(1500ms, {});
  ASSERT_TRUE(c.compose({&frame, nullptr, 255, true, false}));
  EXPECT_FALSE(studio->camera_effects().cutter().has_worker());
  EXPECT_FALSE(studio->camera_effects().poser().has_worker());
  EXPECT_FALSE(gpu->mask);
  // A dropped worker leaves its running thread to the keeper, so the three held threads are still
  // counted there.
  EXPECT_GE(threads->unjoined(), 3u) << "all still inside their calls";

  // join_all() blocks this thread until the bodies return, so the gates have to be opened from
  // another one.
  std::thread release([&] {
    vision.faces_gate->open();
    vision.cut_gate->open();
    vision.pose_gate->open();
  });
  threads->join_all();
  release.join();
  EXPECT_EQ(threads->unjoined(), 0u);
}

}  // namespace
}  // namespace player::compose::testing
