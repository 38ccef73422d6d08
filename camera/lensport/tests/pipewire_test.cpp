// The camera as a PipeWire video source, against a private PipeWire daemon and
// consumers of our own linked to the node by its id.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "base/clock.hpp"
#include "base/process.hpp"
#include "base/thread.hpp"
#include "camcore/scale.hpp"
#include "camcore/timing.hpp"
#include "lensport/server.hpp"
#include "lensport/testing/pipewire_consumer.hpp"
#include "lensport/testing/pipewire_daemon.hpp"
#include "test_support.hpp"
#include "test_support/hang_wait.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "vcam_core/nv12.hpp"

namespace lensport {
namespace {

using namespace lensport::testing;
using namespace std::chrono_literals;

constexpr const char* kNode = "Zarnell Zovuzo";
constexpr StreamFormat kPortrait{1080, 1920, PixelKind::bgrx};
constexpr auto kWait = test_support::kHangWait;

// The bytes a consumer of `format` must read for the BGRA picture `served`:
// letterboxed to its size, then packed BGRx or converted to NV12.
std::vector<std::uint8_t> expected_bytes(const camcore::SharedSurface& served, const StreamFormat& format) {
  const long stride = format.width * 4;
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(stride * format.height));
  if (served.width() == format.width && served.height() == format.height) {
    for (long r = 0; r < format.height; ++r)
      std::memcpy(bgra.data() + r * stride, served.data() + r * served.stride(), static_cast<std::size_t>(stride));
  } else {
    EXPECT_TRUE(camcore::scale_letterboxed({served.data(), served.width(), served.height(), served.stride()},
                                           {bgra.data(), format.width, format.height, stride}));
  }
  if (format.pixels == PixelKind::bgrx) return bgra;
  std::vector<std::uint8_t> nv12;
  EXPECT_TRUE(vcam_core::bgra_to_nv12(bgra, static_cast<std::uint32_t>(format.width),
                                      static_cast<std::uint32_t>(format.height), nv12));
  return nv12;
}

// Whether a BGRx frame shows `colour` at byte `at`.
bool shows(const ConsumedFrame& frame, std::size_t at, Colour colour) {
  if (frame.format.pixels != PixelKind::bgrx) return false;
  return frame.bytes.size() >= at + 3 && frame.bytes[at] == colour.b && frame.bytes[at + 1] == colour.g &&
         frame.bytes[at + 2] == colour.r;
}

bool centre_is_teal(const ConsumedFrame& frame) {
  return shows(frame, static_cast<std::size_t>((frame.format.height / 2 * frame.format.width + frame.format.width / 2) * 4),
               kTeal);
}

// Pushes a frame of `colour`; false only when the camera lent the writer no
// surface for as long as a hang. (push_colour alone gives up after a second,
// which a loaded machine can spend between two lends.)
bool push_queued(camcore::SinkWriter& sink, Colour colour,
                 std::initializer_list<camcore::SourceReader*> drainFirst = {}) {
  for (const auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;)
    if (push_colour(sink, 1080, 1920, colour, drainFirst)) return true;
  return false;
}

// Pushes frames with `pushOne`, as a live source keeps sending, until
// `watcher` reads one that passes `wanted`. One frame alone may come while
// every buffer of the node is out with its consumers: a live camera drops it,
// and the card shows again.
bool frames_reach(PipewireConsumer& watcher, const std::function<bool(const ConsumedFrame&)>& wanted,
                  const std::function<bool()>& pushOne) {
  for (const auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
    if (!pushOne()) return false;
    if (watcher.next_frame(100ms, wanted)) return true;
  }
  return false;
}

bool teal_reaches(camcore::SinkWriter& sink, PipewireConsumer& watcher,
                  const std::function<bool(const ConsumedFrame&)>& wanted,
                  std::initializer_list<camcore::SourceReader*> drainFirst = {}) {
  return frames_reach(watcher, wanted, [&] { return push_queued(sink, kTeal, drainFirst); });
}

// The test frames are one colour throughout, so consumers that number frames
// keep only the top row, and look for the colour there.
constexpr std::size_t kTopRow = 1080 * 4;

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PipewireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto failed = pipewire_.start()) GTEST_SKIP() << "no private PipeWire daemon on this machine: " << *failed;
    start_camera();
  }
  void TearDown() override {
    if (!server_) return;
    server_->stop();
    thread_.join();
    server_.reset();
  }

  void start_camera() {
    auto server = Server::open({folder_.path(), clock_, std::nullopt, false, pipewire_.remote(), kRetry});
    ASSERT_TRUE(server) << server.error();
    server_ = std::move(*server);
    auto thread = base::spawn_thread("lensport-test", [this] { server_->run(); });
    ASSERT_TRUE(thread);
    thread_ = std::move(*thread);
  }

  std::unique_ptr<PipewireConsumer> consumer(StreamFormat format = kPortrait,
                                             std::size_t keepBytes = std::numeric_limits<std::size_t>::max()) {
    auto made = PipewireConsumer::connect(pipewire_.remote(), kNode, format, keepBytes);
    EXPECT_TRUE(made) << made.error();
    if (!made) return nullptr;
    EXPECT_EQ(made->get()->wait_format(kWait), format);
    return std::move(*made);
  }

  camcore::SinkWriter writer() {
    auto w = camcore::SinkWriter::connect(folder_.socket());
    EXPECT_TRUE(w) << w.error();
    return std::move(*w);
  }

  camcore::SourceReader reader() {
    auto r = camcore::SourceReader::connect(folder_.socket());
    EXPECT_TRUE(r) << r.error();
    return std::move(*r);
  }

  test_support::LogLines logs_;
  std::shared_ptr<base::Clock> clock_ = base::system_clock();
  // The daemon is tried again every tenth of a second rather than every
  // second: a test that starts it again waits that long for the camera.
  static constexpr std::chrono::milliseconds kRetry{100};
  PipewireDaemon pipewire_;
  CameraFolder folder_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

// Each size the device serves, as packed BGRx and as NV12: the consumer reads
// the standby card as a socket reader sees it, brought to its size.
class PipewireFormatTest : public PipewireTest, public ::testing::WithParamInterface<StreamFormat> {};

TEST_P(PipewireFormatTest, ConsumerReadsTheStandbyCardInTheFormatItAskedFor) {
  const auto format = GetParam();
  auto watcher = consumer(format);
  ASSERT_TRUE(watcher);
  // No socket reader yet: the node alone is reader enough for the card to be served.
  auto frame = watcher->next_frame(kWait);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->format, format);
  auto socketReader = reader();
  auto reference = wait_for_standby(socketReader, kWait);
  ASSERT_TRUE(reference);
  const auto want = expected_bytes(*reference->surface, format);
  // The card is the same picture every tick, so any later frame must match it.
  frame = watcher->next_frame(kWait);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->bytes.size(), want.size());
  EXPECT_TRUE(frame->bytes == want) << "the node's frame differs from the served card";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PipewireFormatTest,
                         ::testing::Values(StreamFormat{1080, 1920, PixelKind::bgrx},
                                           StreamFormat{1280, 720, PixelKind::bgrx},
                                           StreamFormat{1920, 1080, PixelKind::bgrx},
                                           StreamFormat{1080, 1920, PixelKind::nv12},
                                           StreamFormat{1280, 720, PixelKind::nv12}));

TEST_F(PipewireTest, NodeIsAVideoCameraOtherProgramsList) {
  auto watcher = consumer();  // the node exists before anyone reads it; a consumer makes sure it is listed
  ASSERT_TRUE(watcher);
  auto listed = base::spawn("pw-cli", {"-r", pipewire_.remote(), "ls", "Node"},
                            {.in = base::Stdio::Null, .out = base::Stdio::Pipe, .err = base::Stdio::Null});
  if (!listed) GTEST_SKIP() << "pw-cli is missing: " << listed.error();
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(listed->stdout_fd(), chunk, sizeof(chunk))) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  EXPECT_EQ(listed->wait(), 0);
  for (const auto* property : {"node.name = \"Zarnell Zovuzo\"", "node.description = \"Zarnell Zovuzo\"",
                               "node.nick = \"Zarnell Zovuzo\"", "media.class = \"Video/Source\"",
                               "media.role = \"Camera\""})
    EXPECT_NE(text.find(property), std::string::npos) << property << " missing from\n" << text;
}

TEST_F(PipewireTest, LiveFramePushedThroughTheSocketReachesTheConsumer) {
  auto watcher = consumer();
  ASSERT_TRUE(watcher);
  auto sink = writer();
  EXPECT_TRUE(teal_reaches(sink, *watcher, centre_is_teal));
}

// A picture whose every pixel differs from its neighbours in each row and
// column, so that a row copied at the wrong offset or stride shows.
void draw_pattern(camcore::SharedSurface& surface) {
  for (long y = 0; y < surface.height(); ++y) {
    auto* row = surface.data() + y * surface.stride();
    for (long x = 0; x < surface.width(); ++x) {
      row[x * 4] = static_cast<std::uint8_t>(x * 7 + y);
      row[x * 4 + 1] = static_cast<std::uint8_t>(y * 3 + x / 256);
      row[x * 4 + 2] = static_cast<std::uint8_t>(x + y * 5);
      row[x * 4 + 3] = 255;
    }
  }
}

// A live frame reaches the consumer byte for byte: at the device's own size
// and layout (copied whole into the node's buffer), scaled, and converted.
class PipewireLiveBytesTest : public PipewireTest, public ::testing::WithParamInterface<StreamFormat> {};

TEST_P(PipewireLiveBytesTest, LiveFrameArrivesAsTheWriterDrewIt) {
  const auto format = GetParam();
  auto watcher = consumer(format);
  ASSERT_TRUE(watcher);
  auto reference = camcore::SharedSurface::create(1080, 1920);
  ASSERT_TRUE(reference);
  draw_pattern(**reference);
  const auto want = expected_bytes(**reference, format);
  auto sink = writer();
  const auto pushPattern = [&] {
    std::optional<camcore::SurfaceLease> lease;
    for (const auto until = std::chrono::steady_clock::now() + kWait;
         !lease && std::chrono::steady_clock::now() < until;)
      lease = sink.acquire(1080, 1920);
    if (!lease) return false;
    for (long y = 0; y < 1920; ++y)
      std::memcpy((*lease)->data() + y * (*lease)->stride(), (*reference)->data() + y * (*reference)->stride(),
                  1080 * 4);
    // A dropped frame is sent again on the next round, as a live source would.
    return sink.push(std::move(*lease), 0).has_value();
  };
  EXPECT_TRUE(frames_reach(*watcher, [&](const ConsumedFrame& f) { return f.bytes == want; }, pushPattern))
      << "no frame of the node matched the frame the writer pushed";
}

INSTANTIATE_TEST_SUITE_P(Layouts, PipewireLiveBytesTest,
                         ::testing::Values(StreamFormat{1080, 1920, PixelKind::bgrx},
                                           StreamFormat{1920, 1080, PixelKind::bgrx},
                                           StreamFormat{1080, 1920, PixelKind::nv12}));

// The two consumers' tests hold the camera's clock and serve its frames one
// at a time, each a frame time after the last, so that which frames a
// consumer gets never depends on how fast it and the machine are: each frame
// is read (or its cycle given up for a hung consumer) before the next comes.
class PipewireTwoConsumersTest : public PipewireTest {
 protected:
  using Duration = base::Clock::Duration;

  PipewireTwoConsumersTest() { clock_ = held_; }

  void SetUp() override {
    PipewireTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Copying whole frames under the sanitizers costs more than the test
    // needs; these consumers only number frames.
    first_ = consumer(kPortrait, kTopRow);
    ASSERT_TRUE(first_);
    // The camera serves a frame as soon as the node streams, and then only
    // as the test moves the time.
    ASSERT_TRUE(first_->next_frame(kWait, {}, 0)) << "the node never streamed";
    second_ = consumer(kPortrait, kTopRow);
    ASSERT_TRUE(second_);
    ASSERT_NO_FATAL_FAILURE(serve_until_in_step(*first_, *second_));
  }

  // Moves the held time `after` on: the camera serves one frame, its standby
  // card. Waits until each of `readers` has read it; gives the producer's
  // number of the frame each read.
  std::vector<std::uint64_t> serve(std::initializer_list<PipewireConsumer*> readers, Duration after = kFrameTime) {
    std::vector<std::uint64_t> seen;
    for (auto* watcher : readers) seen.push_back(watcher->frames());
    held_->advance(after);
    std::vector<std::uint64_t> numbers;
    for (auto* watcher : readers) {
      auto frame = watcher->next_frame(kWait, {}, seen[numbers.size()]);
      if (!frame) {
        ADD_FAILURE() << "a consumer read no frame";
        return {};
      }
      numbers.push_back(frame->sequence);
    }
    return numbers;
  }

  // Serves frames one at a time, each read by `reading`, until `done` holds
  // for the number of the one it read; false when it never does.
  bool serve_until(PipewireConsumer& reading, const std::function<bool(std::uint64_t)>& done,
                   Duration first = kFrameTime) {
    for (const auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
      const auto numbers = serve({&reading}, std::exchange(first, kFrameTime));
      if (numbers.empty()) return false;
      if (done(numbers[0])) return true;
    }
    return false;
  }

  // A consumer that has just linked or woken up reads every frame from some
  // frame on: frames `reading` reads are served until `joining` reads them too.
  void serve_until_in_step(PipewireConsumer& reading, PipewireConsumer& joining, Duration first = kFrameTime) {
    std::uint64_t served = 0;
    ASSERT_TRUE(serve_until(
        reading,
        [&](std::uint64_t number) {
          served = number;
          const auto joined = joining.latest_sequence();
          return joined && *joined + 1 >= number;
        },
        first))
        << "the other consumer never read the frames the first read";
    ASSERT_TRUE(joining.next_frame(kWait, [&](const ConsumedFrame& f) { return f.sequence >= served; }, 0))
        << "the other consumer stopped";
  }

  // Serves `count` frames; each of `readers` reads every one of them, the
  // same frames, in the order sent, not a thinned-out share.
  void expect_read_every_frame(std::size_t count, std::initializer_list<PipewireConsumer*> readers) {
    std::vector<std::vector<std::uint64_t>> read(readers.size());
    for (std::size_t n = 0; n < count; ++n) {
      const auto numbers = serve(readers);
      ASSERT_EQ(numbers.size(), readers.size()) << "after " << n << " frames";
      for (std::size_t r = 0; r < numbers.size(); ++r) read[r].push_back(numbers[r]);
    }
    for (std::size_t r = 0; r < read.size(); ++r) {
      for (std::size_t n = 1; n < count; ++n)
        EXPECT_EQ(read[r][n], read[r][n - 1] + 1) << "consumer " << r << " missed a frame after frame " << read[r][n - 1];
      EXPECT_EQ(read[r], read[0]) << "the consumers read different frames";
    }
  }

  // A live frame pushed a frame time after the last frame reaches `watcher`.
  // Its colour is one no other frame has, so that a frame pushed before it
  // and read late is not taken for it.
  bool live_frame_reaches(camcore::SinkWriter& sink, PipewireConsumer& watcher,
                          std::initializer_list<camcore::SourceReader*> drainFirst = {}) {
    static constexpr Colour kLive{40, 80, 240};
    const auto seen = watcher.frames();
    held_->advance(kFrameTime);
    return push_queued(sink, kLive, drainFirst) &&
           watcher.next_frame(kWait, [](const ConsumedFrame& f) { return shows(f, kTopRow / 2, kLive); }, seen);
  }

  // How long after a writer's last frame the card shows again: a frame time
  // past the producer's time to go stale.
  static constexpr Duration kWriterGoneQuiet =
      std::chrono::duration_cast<Duration>(std::chrono::duration<double>(camcore::LiveState::staleSeconds)) +
      kFrameTime;

  std::shared_ptr<test_support::HeldClock> held_ = std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::wait_for_test, test_support::HeldClock::Instant{std::chrono::seconds(100)});
  std::unique_ptr<PipewireConsumer> first_, second_;
};

TEST_F(PipewireTwoConsumersTest, BothReadEveryFrameAtOnce) {
  expect_read_every_frame(15, {first_.get(), second_.get()});
}

// A consumer that hangs (a frozen program) holds up neither the other
// consumer, nor the camera and its socket readers; it reads again when it
// wakes, and the other goes on when it leaves.
TEST_F(PipewireTwoConsumersTest, AStalledConsumerHoldsUpNobody) {
  first_->set_stalled(true);
  expect_read_every_frame(15, {second_.get()});
  auto socketReader = reader();
  auto sink = writer();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(push_queued(sink, i % 2 ? kTeal : kBlack, {&socketReader}));
    ASSERT_TRUE(wait_for_colour(socketReader, i % 2 ? kTeal : kBlack, kWait)) << "the socket reader stalled at " << i;
  }
  // A frame that comes while the hung consumer's cycle has only just begun
  // waits, and the next replaces it, as a live camera drops frames; one that
  // comes half a frame time later or more starts a cycle over the hung one.
  EXPECT_TRUE(live_frame_reaches(sink, *second_, {&socketReader})) << "a live frame never reached the other consumer";

  first_->set_stalled(false);
  ASSERT_NO_FATAL_FAILURE(serve_until_in_step(*second_, *first_, kWriterGoneQuiet));
  expect_read_every_frame(15, {first_.get(), second_.get()});

  // It leaves while it hangs in a frame's cycle.
  first_->set_stalled(true);
  ASSERT_FALSE(serve({second_.get()}).empty());
  first_.reset();
  SCOPED_TRACE("the consumer left behind");
  expect_read_every_frame(15, {second_.get()});
}

// A consumer that takes frames and never gives them back (a program that
// leaks its buffers) holds up neither the other consumer nor the socket
// readers; it reads again once it gives them back.
TEST_F(PipewireTwoConsumersTest, AHoardingConsumerHoldsUpNobody) {
  first_->set_hoarding(true);
  ASSERT_TRUE(serve_until(*second_, [&](std::uint64_t) { return first_->wait_hoarded(3, {}); }))
      << "the consumer never took frames";
  // Long enough for the hoarder to have taken every buffer it could (the
  // node has eight, and takes back one held for six frame times).
  expect_read_every_frame(30, {second_.get()});
  auto socketReader = reader();
  auto sink = writer();
  ASSERT_TRUE(push_queued(sink, kTeal, {&socketReader}));
  EXPECT_TRUE(wait_for_colour(socketReader, kTeal, kWait)) << "the socket reader stalled";
  EXPECT_TRUE(live_frame_reaches(sink, *second_)) << "a live frame never reached the other consumer";

  first_->set_hoarding(false);
  // The buffers it gives back all at once return to the node one per cycle,
  // and meanwhile it misses the frames that come in them.
  const auto before = first_->frames();
  ASSERT_TRUE(serve_until(*second_, [&](std::uint64_t) { return first_->frames() >= before + 10; }, kWriterGoneQuiet))
      << "the consumer does not read again";
  ASSERT_NO_FATAL_FAILURE(serve_until_in_step(*second_, *first_));
  expect_read_every_frame(15, {first_.get(), second_.get()});
}

// A consumer that keeps the frame it shows until the next one comes (as a
// program drawing the newest frame does) never has it written over: the node
// writes into the buffer given back last, which must not be one a consumer
// still holds, also while another consumer hoards buffers that are taken back
// from it, and once that one gives them all back late.
TEST_F(PipewireTwoConsumersTest, AFrameHeldByAConsumerIsNeverWrittenOver) {
  second_->set_holding(true);
  auto sink = writer();
  // Frames of two colours in turn, so that a frame written over shows, each
  // a frame time after the last, until `done`. The holding consumer reads
  // each before the next comes: it gives its frame back only as the next
  // one comes, so a clock moved on past its readings would see it hold the
  // frame longer than a reader may, which the camera takes back.
  int sent = 0;
  const auto push_until = [&](const std::function<bool()>& done, const char* stopped) {
    for (const auto until = std::chrono::steady_clock::now() + kWait; !done();) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << stopped;
      const auto read = second_->frames();
      held_->advance(kFrameTime);
      ASSERT_TRUE(push_queued(sink, sent++ % 2 ? kTeal : kBlack)) << "the camera took no frame";
      ASSERT_TRUE(second_->next_frame(kWait, {}, read)) << "the holding consumer read no frame";
    }
  };
  const auto push_frames = [&](std::uint64_t count) {
    const auto frames = second_->frames() + count;
    push_until([&] { return second_->frames() >= frames; }, "the holding consumer stopped reading");
  };
  ASSERT_NO_FATAL_FAILURE(push_frames(15));
  EXPECT_EQ(second_->overwritten(), 0u) << "while the other consumer reads";

  first_->set_hoarding(true);
  ASSERT_NO_FATAL_FAILURE(push_until([&] { return first_->wait_hoarded(3, {}); }, "the consumer never took frames"));
  // Long enough for the hoarder to have taken every buffer it could, and
  // to have had some taken back.
  ASSERT_NO_FATAL_FAILURE(push_frames(30));
  EXPECT_EQ(second_->overwritten(), 0u) << "while the other consumer hoards";

  first_->set_hoarding(false);
  ASSERT_NO_FATAL_FAILURE(push_frames(15));
  const auto hoarderRead = first_->frames() + 10;
  ASSERT_NO_FATAL_FAILURE(push_until([&] { return first_->frames() >= hoarderRead; }, "the hoarder does not read again"));
  EXPECT_EQ(second_->overwritten(), 0u) << "after the hoarder gave its buffers back";
}

TEST_F(PipewireTest, FollowsTheDaemonGoingAwayAndComingBack) {
  {
    auto watcher = consumer();
    ASSERT_TRUE(watcher);
    ASSERT_TRUE(watcher->next_frame(kWait));
  }
  pipewire_.stop();
  // The socket road carries on without PipeWire.
  auto socketReader = reader();
  EXPECT_TRUE(wait_for_standby(socketReader, kWait));
  ASSERT_FALSE(pipewire_.start());
  auto again = PipewireConsumer::connect(pipewire_.remote(), kNode, kPortrait);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE((*again)->next_frame(kWait));
  EXPECT_NE(logs_.take().find("PipeWire connection lost"), std::string::npos);
}

TEST_F(PipewireTest, CameraStartedBeforePipewireLogsOnceAndAppearsWhenItStarts) {
  TearDown();
  pipewire_.stop();
  logs_.take();
  start_camera();
  // Served on the socket as ever meanwhile. Some fifteen frames (half a
  // second, five retries) pass, so that the daemon has been tried again in vain.
  auto socketReader = reader();
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(wait_for_standby(socketReader, kWait));
  ASSERT_FALSE(pipewire_.start());
  auto watcher = PipewireConsumer::connect(pipewire_.remote(), kNode, kPortrait);
  ASSERT_TRUE(watcher) << watcher.error();
  EXPECT_TRUE((*watcher)->next_frame(kWait));
  EXPECT_EQ(count(logs_.take(), "PipeWire not reachable"), 1u);
}

}  // namespace
}  // namespace lensport
