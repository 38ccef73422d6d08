// The video source against a scripted decoder: opening, frames by time at the
// renderer's pace, when jumps seek and when they are played through, the
// prev/current/next window, the end, failures, stale pictures after a seek,
// and a source destroyed while its worker is busy. Then once on a real file.
#include <gtest/gtest.h>

#include <cmath>

#include "edited_fixture.hpp"
#include "fake_backend.hpp"
#include "test_support/eventually.hpp"

namespace {

using namespace video_test;
using video::Error;
using video::Frame;
using video::VideoSource;
using test_support::eventually;

// `VideoSource::open` wants an existing file even when the decoder is a fake.
std::filesystem::path some_file() { return fixture("solid.mp4"); }

struct Scripted {
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
  std::shared_ptr<base::ThreadKeeper> threads;  // outlives the source
  std::optional<VideoSource> source;

  // `threads`: where the worker goes; none given: a keeper of the source's
  // own, which waits for the worker as the source goes.
  explicit Scripted(std::vector<Step> script, int fps = 25, int key_every = 25,
                    std::shared_ptr<base::ThreadKeeper> keeper = std::make_shared<base::ThreadKeeper>())
      : threads(std::move(keeper)) {
    auto opened = VideoSource::open(some_file(), script_opener(std::move(script), log, fps, key_every), *threads);
    EXPECT_TRUE(opened) << opened.error().display();
    if (opened) source.emplace(std::move(*opened));
  }

  // The script place of the frame shown at `seconds` (its bytes hold it).
  int place_at(double seconds) {
    auto frame = source->frame_at(seconds);
    EXPECT_TRUE(frame) << seconds << ": " << frame.error().display();
    return frame ? (*frame)->data.at(0) : -1;
  }
};

std::vector<Step> concat(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(VideoSource, OpenReturnsWithTheFirstFrameQueuedAndTimeZeroShowsItWithoutSeeking) {
  Scripted video(pictures(50, 25));
  ASSERT_TRUE(video.source);
  EXPECT_GE(video.log->delivered(), 1);
  auto first = video.source->try_frame_at(0.0);
  ASSERT_TRUE(first);
  ASSERT_NE(*first, nullptr);
  EXPECT_EQ((*first)->pts, 0);
  EXPECT_EQ((*first)->duration, 400'000);
  EXPECT_EQ((*first)->width, 4u);
  EXPECT_EQ((*first)->data.size(), 12u);
  EXPECT_EQ(video.place_at(std::nan("")), 0);  // NaN counts as 0
  EXPECT_TRUE(video.log->seen_seeks().empty());
  EXPECT_EQ(video.source->info().width, 4u);
}

TEST(VideoSource, ThirtyCallsASecondOnTwentyFiveFramesShowEachOnceOrTwiceWithFourDecodedAhead) {
  Scripted video(pictures(100, 25));
  std::vector<int> shown(100, 0);
  for (int call = 0; call < 90; ++call) {
    const double t = call / 30.0;
    const int place = video.place_at(t);
    ASSERT_EQ(place, static_cast<int>(std::floor(t * 25 + 1e-9))) << t;
    ++shown[place];
    // The taken next frame plus four queued.
    EXPECT_TRUE(eventually([&] { return video.log->delivered() == place + 6; })) << t;
  }
  for (int place = 0; place < 75; ++place) EXPECT_TRUE(shown[place] == 1 || shown[place] == 2) << place;
  EXPECT_TRUE(video.log->seen_seeks().empty());
}

TEST(VideoSource, JumpsWithinThreeSecondsPlayThroughLongerOnesSeekToTheFrameAtOrBefore) {
  // Key frames every 40 pictures, so the seek to 6 s lands at 4.8 s and
  // the pictures up to 6 s are decoded and held back.
  Scripted video(pictures(250, 25), 25, 40);
  EXPECT_EQ(video.place_at(2.0), 50);
  EXPECT_EQ(video.place_at(4.0), 100);
  EXPECT_TRUE(video.log->seen_seeks().empty());
  EXPECT_EQ(video.place_at(2.0), 50);
  EXPECT_EQ(video.log->seen_seeks(), std::vector<std::int64_t>{20'000'000});
  EXPECT_EQ(video.place_at(6.0 + 0.039), 150);
  EXPECT_EQ(video.log->seen_seeks(), (std::vector<std::int64_t>{20'000'000, 60'390'000}));
  EXPECT_EQ(video.place_at(6.08), 152);
  EXPECT_EQ(video.log->seen_seeks().size(), 2u);
}

TEST(VideoSource, JumpingBackSeeksUnlessTheCurrentFrameIsTheFirstOrPrevCoversIt) {
  Scripted looping(pictures(250, 25));
  EXPECT_EQ(looping.place_at(9.9), 247);
  EXPECT_EQ(looping.place_at(0.0), 0);  // the loop wraps round
  EXPECT_EQ(looping.log->seen_seeks(), (std::vector<std::int64_t>{99'000'000, 0}));

  // A video whose first picture is at 0.08 s shows it for earlier times.
  Scripted late(pictures(50, 25, 2));
  EXPECT_EQ(late.place_at(0.1), 0);
  EXPECT_EQ(late.place_at(0.0), 0);
  EXPECT_TRUE(late.log->seen_seeks().empty());

  Scripted window(pictures(100, 25));
  EXPECT_EQ(window.place_at(1.0), 25);
  EXPECT_EQ(window.place_at(0.98), 24);  // the prev frame, at 0.96 s
  EXPECT_TRUE(window.log->seen_seeks().empty());
  EXPECT_EQ(window.place_at(0.95), 23);
  EXPECT_EQ(window.log->seen_seeks(), std::vector<std::int64_t>{9'500'000});
}

TEST(VideoSource, AfterTheEndTheLastFrameStaysAndASeekPastTheEndShowsIt) {
  Scripted played(pictures(50, 25));
  EXPECT_EQ(played.place_at(1.99), 49);
  EXPECT_EQ(played.place_at(3.0), 49);
  EXPECT_EQ(played.place_at(5.5), 49);  // more than 3 s on, but the end was seen
  EXPECT_TRUE(played.log->seen_seeks().empty());

  Scripted jumped(pictures(50, 25));
  EXPECT_EQ(jumped.place_at(0.0), 0);
  EXPECT_EQ(jumped.place_at(10.0), 49);
  EXPECT_EQ(jumped.log->seen_seeks(), std::vector<std::int64_t>{100'000'000});
  EXPECT_EQ(jumped.place_at(11.0), 49);
  EXPECT_EQ(jumped.log->seen_seeks().size(), 1u);
}

TEST(VideoSource, AFailureIsReturnedByEveryQueryNeedingANewFrameUntilTimeJumpsBack) {
  const Error bad = Error::decode("bad sample");
  auto script = concat(concat(pictures(30, 25), {bad}), pictures(30, 25, 31));
  Scripted video(script);
  EXPECT_EQ(video.place_at(1.0), 25);  // frames queued before the failure still come
  for (double t : {1.2, 1.5, 2.5}) {
    auto frame = video.source->frame_at(t);
    ASSERT_FALSE(frame) << t;
    EXPECT_EQ(frame.error().display(), "video decode: bad sample");
  }
  auto tried = video.source->try_frame_at(1.3);
  ASSERT_FALSE(tried);
  EXPECT_EQ(tried.error(), bad);
  EXPECT_EQ(video.place_at(1.04), 26);  // back: a seek clears the failure
  EXPECT_EQ(video.log->seen_seeks(), std::vector<std::int64_t>{10'400'000});
}

TEST(VideoSource, APictureDecodedWhileASeekWasAskedForIsDropped) {
  Scripted video(pictures(250, 25));
  ASSERT_TRUE(eventually([&] { return video.log->delivered() == 4; }));
  video.log->set_hold(true);
  EXPECT_EQ(video.place_at(0.0), 0);  // takes two frames: the worker decodes again, and is held
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(video.log->mutex);
    return video.log->waiting_in_next == 1;
  }));
  auto tried = video.source->try_frame_at(5.0);  // seeks while the worker is inside `next`
  ASSERT_TRUE(tried);
  EXPECT_EQ(*tried, nullptr);
  video.log->set_hold(false);
  EXPECT_EQ(video.place_at(5.0), 125);
  // The stale picture never became the prev frame: going back seeks again.
  EXPECT_EQ(video.place_at(4.99), 124);
  EXPECT_EQ(video.log->seen_seeks(), (std::vector<std::int64_t>{50'000'000, 49'900'000}));
}

TEST(VideoSource, OpenFailuresAreReported) {
  const auto failing_open = [](const std::filesystem::path&)
      -> std::expected<std::unique_ptr<video::backend::Backend>, Error> {
    return std::unexpected(Error::open("no video track"));
  };
  const struct {
    const char* name;
    std::filesystem::path path;
    video::BackendOpener opener;
    std::string display;
  } cases[] = {
      {"missing", "/nowhere/gone.mp4", failing_open, "video open: /nowhere/gone.mp4 is not a file"},
      {"a folder", "/tmp", failing_open, "video open: /tmp is not a file"},
      {"the decoder's refusal", some_file(), failing_open, "video open: no video track"},
      {"a first picture that fails", some_file(),
       script_opener({Error::decode("broken key frame")}, std::make_shared<FakeLog>()),
       "video decode: broken key frame"},
      {"no pictures", some_file(), script_opener({}, std::make_shared<FakeLog>()), "video open: no video frames"},
  };
  base::ThreadKeeper threads;
  for (const auto& c : cases) {
    auto opened = VideoSource::open(c.path, c.opener, threads);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.error().display(), c.display) << c.name;
  }
}

TEST(VideoSource, DestroyingASourceWhileItsWorkerDecodesReturnsAtOnce) {
  auto log = std::make_shared<FakeLog>();
  const auto threads = std::make_shared<base::ThreadKeeper>();
  {
    Scripted video(pictures(250, 25), 25, 25, threads);
    log = video.log;
    ASSERT_TRUE(eventually([&] { return log->delivered() == 4; }));
    log->set_hold(true);
    EXPECT_EQ(video.place_at(0.0), 0);
    ASSERT_TRUE(eventually([&] {
      std::lock_guard lock(log->mutex);
      return log->waiting_in_next == 1;
    }));
  }
  EXPECT_GE(threads->unjoined(), 1u);
  {
    std::lock_guard lock(log->mutex);
    EXPECT_TRUE(log->backend_alive);
  }
  log->set_hold(false);
  EXPECT_TRUE(eventually([&] {
    std::lock_guard lock(log->mutex);
    return !log->backend_alive;
  }));
  EXPECT_TRUE(eventually([&] { return threads->unjoined() == 0; }));
}

TEST(VideoSource, AFilePlaysInOrderAndSeeksBack) {
  // 2 s at 10 fps, a key frame every 10 pictures, with B-frames.
  base::ThreadKeeper threads;
  auto opened = VideoSource::open(fixture("bframes.mp4"), threads);
  ASSERT_TRUE(opened) << opened.error().display();
  VideoSource& source = *opened;
  EXPECT_EQ(source.info().width, 64u);
  EXPECT_EQ(source.info().height, 36u);
  for (int i = 0; i < 20; ++i) {
    auto frame = source.frame_at(i * 0.1);
    ASSERT_TRUE(frame) << frame.error().display();
    EXPECT_EQ((*frame)->pts, i * 1'000'000) << i;
    EXPECT_EQ((*frame)->data.size(), 64u * 36 * 3 / 2);
  }
  for (double t : {0.55, 1.25}) {
    auto frame = source.frame_at(t);
    ASSERT_TRUE(frame) << frame.error().display();
    EXPECT_EQ((*frame)->pts, static_cast<std::int64_t>(std::floor(t * 10)) * 1'000'000) << t;
  }
  auto missing = VideoSource::open(fixture("no-such.mp4"), threads);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, Error::Kind::Open);
}

}  // namespace
