#include "lensport/server.hpp"

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "camcore/client.hpp"
#include "test_support.hpp"
#include "test_support/hang_wait.hpp"
#include "test_support/held_clock.hpp"

namespace lensport {
namespace {

using namespace lensport::testing;
using namespace std::chrono_literals;

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_ = base::add_log_sink([this](base::LogLevel, std::string_view text) {
      std::lock_guard guard(logLock_);
      logs_.emplace_back(text);
      logged_.notify_all();
    });
    auto server = Server::open({folder_.path(), clock_, std::nullopt, false});
    ASSERT_TRUE(server) << server.error();
    server_ = std::move(*server);
    auto thread = base::spawn_thread("lensport-test", [this] { server_->run(); });
    ASSERT_TRUE(thread);
    thread_ = std::move(*thread);
  }
  void TearDown() override {
    server_->stop();
    thread_.join();
    base::remove_log_sink(sink_);
  }

  bool logged(std::string_view line) {
    std::lock_guard guard(logLock_);
    return std::find(logs_.begin(), logs_.end(), line) != logs_.end();
  }
  bool wait_logged(std::string_view line) {
    std::unique_lock held(logLock_);
    return logged_.wait_for(held, test_support::kHangWait,
                            [&] { return std::find(logs_.begin(), logs_.end(), line) != logs_.end(); });
  }

  // Frames the daemon has sent, as it answers a query.
  std::uint64_t frames_sent() {
    auto props = camcore::query_properties(folder_.socket(), test_support::kHangWait);
    EXPECT_TRUE(props) << props.error();
    return props ? props->frames : 0;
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

  CameraFolder folder_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::wait_for_test, test_support::HeldClock::Instant{100s});
  std::unique_ptr<Server> server_;
  std::thread thread_;
  std::mutex logLock_;
  std::condition_variable logged_;
  std::vector<std::string> logs_;
  base::LogSinkId sink_ = 0;
};

TEST_F(ServerTest, WrittenFrameReachesTwoReadersInTheirFormat) {
  auto first = reader();
  auto second = reader();
  auto sink = writer();
  EXPECT_EQ(sink.queueCapacity(), 2);
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kTeal, {&first, &second}));
  for (auto* r : {&first, &second}) {
    auto frame = wait_for_colour(*r, kTeal, 3s);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->surface->width(), 1080);
  }
  auto props = first.properties(2s);
  ASSERT_TRUE(props) << props.error();
  EXPECT_EQ(props->clients, 2U);
  EXPECT_GE(props->live, 1U);

  // One reader switches the camera to landscape: every reader gets the
  // portrait picture between black bars.
  ASSERT_TRUE(second.setFormat(2));
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kTeal, {&first, &second}));
  for (auto* r : {&first, &second}) {
    auto frame = wait_for_colour(*r, kTeal, 3s, {960, 540});
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->surface->width(), 1920);
    EXPECT_TRUE(pixel_is(*frame->surface, 655, 540, kBlack));
    EXPECT_TRUE(pixel_is(*frame->surface, 656, 540, kTeal));
    EXPECT_TRUE(pixel_is(*frame->surface, 1261, 540, kTeal));
    EXPECT_TRUE(pixel_is(*frame->surface, 1262, 540, kBlack));
  }
  auto props2 = camcore::query_properties(folder_.socket(), 2s);
  ASSERT_TRUE(props2) << props2.error();
  EXPECT_EQ(props2->activeFormatIndex, 2);
}

TEST_F(ServerTest, ReaderCountFollowsReadersComingAndGoing) {
  auto clients = [&] {
    auto props = camcore::query_properties(folder_.socket(), 2s);
    return props ? static_cast<long>(props->clients) : -1L;
  };
  EXPECT_EQ(clients(), 0);
  {
    auto first = reader();
    auto second = reader();
    EXPECT_EQ(clients(), 2);
  }
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (clients() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(clients(), 0);
  EXPECT_TRUE(logged("source close clients=0"));
}

TEST_F(ServerTest, StandbyAfterStallAndFramesAgainOnRestart) {
  auto watcher = reader();
  auto sink = writer();
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kTeal, {&watcher}));
  ASSERT_TRUE(wait_for_colour(watcher, kTeal, 3s));
  // The producer stalls: 1.5 s later (on the held clock) the standby card shows.
  clock_->advance(1500ms);
  ASSERT_TRUE(wait_for_standby(watcher, 3s));
  // It comes back.
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kTeal, {&watcher}));
  ASSERT_TRUE(wait_for_colour(watcher, kTeal, 3s));
  // The writer goes away: standby at the next frame time, without waiting
  // for the writer to go stale.
  { auto gone = std::move(sink); }
  ASSERT_TRUE(wait_logged("sink close"));
  clock_->advance(kFrameTime);
  ASSERT_TRUE(wait_for_standby(watcher, 3s));
}

// The standby card comes once a frame time on the daemon's clock; a round
// that comes late does not make up the frames it missed.
TEST_F(ServerTest, StandbyCardComesOncePerFrameTime) {
  auto watcher = reader();
  ASSERT_TRUE(wait_for_standby(watcher, 3s));  // the first at once
  for (const auto& [after, what] : {std::pair{kFrameTime, "a frame time"}, std::pair{10 * kFrameTime, "ten at once"}}) {
    const auto before = frames_sent();
    clock_->advance(after);
    auto sent = frames_sent();
    // The query may be answered in the round that serves the frame, before it.
    for (const auto until = std::chrono::steady_clock::now() + test_support::kHangWait;
         sent == before && std::chrono::steady_clock::now() < until;)
      sent = frames_sent();
    EXPECT_EQ(sent, before + 1) << what;
    EXPECT_EQ(frames_sent(), before + 1) << what << ": more than one frame";
  }
}

TEST_F(ServerTest, ReadersSeeTheWritersFreshTimeAndThenRisingTimes) {
  auto watcher = reader();
  auto sink = writer();
  // A first frame without a time makes the producer live at 100 s (standby
  // frames until then were stamped from 100 s on); a second, 0.1 s old at
  // 101 s, keeps its own time.
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kBlack, {&watcher}));
  ASSERT_TRUE(wait_for_colour(watcher, kBlack, 3s));
  clock_->advance(1s);
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kTeal, {&watcher}, 100'900'000'000ULL));
  auto first = wait_for_colour(watcher, kTeal, 3s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->timeNs, 100'900'000'000ULL);
  // The same stamp again is served a millisecond later.
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kBlack, {&watcher}, 100'900'000'000ULL));
  auto second = wait_for_colour(watcher, kBlack, 3s);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->timeNs, 100'901'000'000ULL);
}

TEST_F(ServerTest, NewWriterReplacesTheEarlierOne) {
  auto watcher = reader();
  auto first = writer();
  auto second = writer();
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (first.connected() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(first.connected());
  EXPECT_TRUE(second.connected());
  ASSERT_TRUE(push_colour(second, 1080, 1920, kTeal, {&watcher}));
  EXPECT_TRUE(wait_for_colour(watcher, kTeal, 3s));
}

TEST_F(ServerTest, FrameOfWrongSizeIsRefused) {
  auto sink = writer();
  std::vector<std::uint8_t> pixels(1081 * 4 * 1920);
  auto pushed = sink.pushBytes(pixels.data(), 1081, 1920, 1081 * 4, 0);
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error().code, -3);
  EXPECT_EQ(pushed.error().message, "frame refused: badSize");

  // A writer that announces such a surface anyway is told why and disconnected.
  auto raw = RawClient::connect(folder_.socket(), camcore::wire::Role::sink);
  auto surface = camcore::SharedSurface::create(1080, 1920);
  ASSERT_TRUE(surface);
  ASSERT_TRUE(raw.socket.send(camcore::wire::Buffer{1, 1080, 1920, 4322, camcore::kPixelBGRA}, (*surface)->fd()));
  auto refused = raw.next(2s);
  ASSERT_TRUE(refused);
  ASSERT_TRUE(std::holds_alternative<camcore::wire::Refused>(refused->message));
  EXPECT_EQ(std::get<camcore::wire::Refused>(refused->message).code, -4);
  EXPECT_TRUE(raw.closed(2s));
}

struct MalformedCase {
  const char* what;
  std::function<void(RawClient&)> send;
};

TEST_F(ServerTest, MalformedMessagesCloseOnlyThatClient) {
  auto watcher = reader();
  auto sealed = camcore::SharedSurface::create(1080, 1920);
  ASSERT_TRUE(sealed);
  const int unsealed = memfd_create("unsealed", MFD_CLOEXEC);
  ASSERT_EQ(ftruncate(unsealed, 4352 * 1920), 0);
  using namespace camcore::wire;
  const MalformedCase cases[] = {
      {"garbage", [](RawClient& c) { (void)::send(c.socket.fd(), "garbage!", 8, 0); }},
      {"frame before hello", [](RawClient& c) { (void)c.socket.send(Frame{1, 0}); }},
      {"frame in an unknown surface", [](RawClient& c) { c.hello(Role::sink), (void)c.socket.send(Frame{9, 0}); }},
      {"unsealed memory",
       [&](RawClient& c) { c.hello(Role::sink), (void)c.socket.send(Buffer{1, 1080, 1920, 4352, camcore::kPixelBGRA}, unsealed); }},
      {"surface announced twice",
       [&](RawClient& c) {
         c.hello(Role::sink);
         for (int i = 0; i < 2; ++i) (void)c.socket.send(Buffer{1, 1080, 1920, 4352, camcore::kPixelBGRA}, (*sealed)->fd());
       }},
      {"release of an unheld frame", [](RawClient& c) { c.hello(Role::source), (void)c.socket.send(Release{77}); }},
      {"second hello", [](RawClient& c) { c.hello(Role::control), c.hello(Role::control); }},
      {"reader sends a frame", [](RawClient& c) { c.hello(Role::source), (void)c.socket.send(Frame{1, 0}); }},
  };
  for (const auto& c : cases) {
    auto client = RawClient::connect(folder_.socket(), std::nullopt);
    c.send(client);
    EXPECT_TRUE(client.closed(2s)) << c.what;
  }
  close(unsealed);
  // The daemon carries on serving.
  auto sink = writer();
  ASSERT_TRUE(push_colour(sink, 1080, 1920, kTeal, {&watcher}));
  EXPECT_TRUE(wait_for_colour(watcher, kTeal, 3s));
}

TEST_F(ServerTest, AClientThatNeverSaysHelloIsClosedAfterAShortWhile) {
  auto silent = RawClient::connect(folder_.socket(), std::nullopt);
  auto greeted = RawClient::connect(folder_.socket(), camcore::wire::Role::control);
  // Answered after the daemon took both connections in, so both are 0 s old.
  ASSERT_TRUE(greeted.socket.send(camcore::wire::Query{}));
  ASSERT_TRUE(greeted.next(2s));
  EXPECT_FALSE(silent.closed(0ms));

  clock_->advance(2s);
  // The query wakes the daemon's loop, which then reads the moved time at once
  // rather than at the end of its one-second poll.
  ASSERT_TRUE(greeted.socket.send(camcore::wire::Query{}));
  EXPECT_TRUE(silent.closed(5s));
  auto answer = greeted.next(2s);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::holds_alternative<camcore::wire::Properties>(answer->message));
  EXPECT_TRUE(wait_logged("client closed: no hello in time"));
}

// A child process that keeps root's file access (so that it can reach the
// 0700 folder) but connects with the uid of nobody: the daemon must refuse it
// by its peer credentials alone.
TEST_F(ServerTest, ClientOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second uid";
  const int status = run_as_foreign_uid(folder_.socket());
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kForeignSetupFailed) GTEST_SKIP() << "cannot switch to a second uid here";
  EXPECT_EQ(WEXITSTATUS(status), kForeignRefused) << "the foreign client was welcomed";
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (!logged("refused client uid=65534") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(logged("refused client uid=65534"));
}

}  // namespace
}  // namespace lensport
