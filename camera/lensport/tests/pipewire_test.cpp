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
#include "lensport/server.hpp"
#include "lensport/testing/pipewire_consumer.hpp"
#include "lensport/testing/pipewire_daemon.hpp"
#include "test_support.hpp"
#include "test_support/hang_wait.hpp"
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

// The teal of the test frames at `at` in a BGRx frame.
bool is_teal(const ConsumedFrame& frame, std::size_t at) {
  if (frame.format.pixels != PixelKind::bgrx) return false;
  return frame.bytes.size() >= at + 3 && frame.bytes[at] == kTeal.b && frame.bytes[at + 1] == kTeal.g &&
         frame.bytes[at + 2] == kTeal.r;
}

bool centre_is_teal(const ConsumedFrame& frame) {
  return is_teal(frame, static_cast<std::size_t>((frame.format.height / 2 * frame.format.width + frame.format.width / 2) * 4));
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

// Pushes teal frames, as a live source keeps sending, until `watcher` reads
// one that passes `wanted`. One frame alone may come while every buffer of
// the node is out with its consumers: a live camera drops it, and the card
// shows again.
bool teal_reaches(camcore::SinkWriter& sink, PipewireConsumer& watcher,
                  const std::function<bool(const ConsumedFrame&)>& wanted,
                  std::initializer_list<camcore::SourceReader*> drainFirst = {}) {
  for (const auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
    if (!push_queued(sink, kTeal, drainFirst)) return false;
    if (watcher.next_frame(100ms, wanted)) return true;
  }
  return false;
}

// The test frames are one colour throughout, so consumers that count frames
// keep only the top row, and look for the colour there.
constexpr std::size_t kTopRow = 1080 * 4;
bool top_row_is_teal(const ConsumedFrame& frame) { return is_teal(frame, kTopRow / 2); }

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
    auto server = Server::open({folder_.path(), base::system_clock(), std::nullopt, false, pipewire_.remote()});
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
  std::optional<camcore::SurfaceLease> lease;
  for (const auto until = std::chrono::steady_clock::now() + kWait;
       !lease && std::chrono::steady_clock::now() < until;)
    lease = sink.acquire(1080, 1920);
  ASSERT_TRUE(lease) << "the writer got no surface";
  draw_pattern(**lease);
  auto pushed = sink.push(std::move(*lease), 0);
  ASSERT_TRUE(pushed && *pushed == camcore::Push::queued);
  EXPECT_TRUE(watcher->next_frame(kWait, [&](const ConsumedFrame& f) { return f.bytes == want; }))
      << "no frame of the node matched the frame the writer pushed";
}

INSTANTIATE_TEST_SUITE_P(Layouts, PipewireLiveBytesTest,
                         ::testing::Values(StreamFormat{1080, 1920, PixelKind::bgrx},
                                           StreamFormat{1920, 1080, PixelKind::bgrx},
                                           StreamFormat{1080, 1920, PixelKind::nv12}));

class PipewireTwoConsumersTest : public PipewireTest {
 protected:
  void SetUp() override {
    PipewireTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Copying whole frames under the sanitizers on a busy machine can take
    // longer than a frame time; these consumers only count frames.
    first_ = consumer(kPortrait, kTopRow);
    second_ = consumer(kPortrait, kTopRow);
    ASSERT_TRUE(first_ && second_);
  }

  // Both read half a second of frames (at the device's 30 per second), each
  // of them every frame the node sent meanwhile, not a thinned-out share,
  // which would miss seven of them. (A consumer that wakes up reads the
  // frames it left waiting first.)
  void expect_both_read_every_frame() {
    for (auto* watcher : {first_.get(), second_.get()}) ASSERT_TRUE(watcher->wait_frames(3, kWait));
    const std::uint64_t gaps[] = {first_->gaps(), second_->gaps()};
    ASSERT_TRUE(first_->wait_frames(15, kWait));
    ASSERT_TRUE(second_->wait_frames(15, kWait));
    EXPECT_LE(first_->gaps() - gaps[0], 2u);
    EXPECT_LE(second_->gaps() - gaps[1], 2u);
  }

  // The consumer that behaves reads `count` frames, every frame the node
  // sent meanwhile.
  void expect_second_reads_every_frame(std::uint64_t count) {
    const auto gaps = second_->gaps();
    ASSERT_TRUE(second_->wait_frames(count, kWait)) << "the other consumer stopped";
    EXPECT_LE(second_->gaps() - gaps, 2u);
  }

  std::unique_ptr<PipewireConsumer> first_, second_;
};

TEST_F(PipewireTwoConsumersTest, BothReadEveryFrameAtOnce) {
  expect_both_read_every_frame();
}

// A consumer that hangs (a frozen program) holds up neither the other
// consumer, nor the camera and its socket readers; it reads again when it
// wakes, and the other goes on when it leaves.
TEST_F(PipewireTwoConsumersTest, AStalledConsumerHoldsUpNobody) {
  first_->set_stalled(true);
  expect_second_reads_every_frame(15);
  auto socketReader = reader();
  auto sink = writer();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(push_queued(sink, i % 2 ? kTeal : kBlack, {&socketReader}));
    ASSERT_TRUE(wait_for_colour(socketReader, i % 2 ? kTeal : kBlack, kWait)) << "the socket reader stalled at " << i;
  }
  // A frame that comes while the hung consumer's cycle has only just begun
  // waits, and the next replaces it, as a live camera drops frames: the live
  // picture goes on until the other consumer shows it.
  EXPECT_TRUE(teal_reaches(sink, *second_, top_row_is_teal, {&socketReader}))
      << "a live frame never reached the other consumer";

  first_->set_stalled(false);
  expect_both_read_every_frame();

  first_->set_stalled(true);
  first_.reset();
  EXPECT_TRUE(second_->wait_frames(15, kWait)) << "the consumer left behind stopped";
}

// A consumer that takes frames and never gives them back (a program that
// leaks its buffers) holds up neither the other consumer nor the socket
// readers; it reads again once it gives them back.
TEST_F(PipewireTwoConsumersTest, AHoardingConsumerHoldsUpNobody) {
  first_->set_hoarding(true);
  ASSERT_TRUE(first_->wait_hoarded(3, kWait)) << "the consumer never took frames";
  // A second of frames: long enough for the hoarder to have taken every
  // buffer it could (the node has eight, and takes back one held for six
  // frame times).
  expect_second_reads_every_frame(30);
  auto socketReader = reader();
  auto sink = writer();
  ASSERT_TRUE(push_queued(sink, kTeal, {&socketReader}));
  EXPECT_TRUE(wait_for_colour(socketReader, kTeal, kWait)) << "the socket reader stalled";
  EXPECT_TRUE(teal_reaches(sink, *second_, top_row_is_teal)) << "a live frame never reached the other consumer";

  first_->set_hoarding(false);
  // The buffers it gives back all at once return to the node one per cycle,
  // and meanwhile it misses the frames that come in them.
  ASSERT_TRUE(first_->wait_frames(10, kWait)) << "the consumer does not read again";
  expect_both_read_every_frame();
}

// A consumer that keeps the frame it shows until the next one comes (as a
// program drawing the newest frame does) never has it written over: the node
// writes into the buffer given back last, which must not be one a consumer
// still holds, also while another consumer hoards buffers that are taken back
// from it, and once that one gives them all back late.
TEST_F(PipewireTwoConsumersTest, AFrameHeldByAConsumerIsNeverWrittenOver) {
  second_->set_holding(true);
  auto sink = writer();
  // Frames of two colours in turn, so that a frame written over shows.
  int sent = 0;
  const auto push_frames = [&](std::uint64_t count) {
    const auto frames = second_->frames() + count;
    for (const auto until = std::chrono::steady_clock::now() + kWait; second_->frames() < frames;) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the holding consumer stopped reading";
      ASSERT_TRUE(push_queued(sink, sent++ % 2 ? kTeal : kBlack)) << "the camera took no frame";
    }
  };
  ASSERT_NO_FATAL_FAILURE(push_frames(15));
  EXPECT_EQ(second_->overwritten(), 0u) << "while the other consumer reads";

  first_->set_hoarding(true);
  ASSERT_TRUE(first_->wait_hoarded(3, kWait)) << "the consumer never took frames";
  // Long enough for the hoarder to have taken every buffer it could, and
  // to have had some taken back.
  ASSERT_NO_FATAL_FAILURE(push_frames(30));
  EXPECT_EQ(second_->overwritten(), 0u) << "while the other consumer hoards";

  first_->set_hoarding(false);
  ASSERT_NO_FATAL_FAILURE(push_frames(15));
  ASSERT_TRUE(first_->wait_frames(10, kWait)) << "the hoarder does not read again";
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
  // Served on the socket as ever meanwhile. Some fifty frames (over a second
  // and a half) pass, so that the daemon has been tried again in vain.
  auto socketReader = reader();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(wait_for_standby(socketReader, kWait));
  ASSERT_FALSE(pipewire_.start());
  auto watcher = PipewireConsumer::connect(pipewire_.remote(), kNode, kPortrait);
  ASSERT_TRUE(watcher) << watcher.error();
  EXPECT_TRUE((*watcher)->next_frame(kWait));
  EXPECT_EQ(count(logs_.take(), "PipeWire not reachable"), 1u);
}

}  // namespace
}  // namespace lensport
