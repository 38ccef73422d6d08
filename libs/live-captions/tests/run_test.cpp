// The captions run around its sessions: key refusals, the back-off, stops and
// the end of the source.
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "run_fixture.hpp"

namespace live_captions::testing {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A loopback address where nothing listens.
std::string closed_endpoint() {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto port = acceptor.local_endpoint().port();
  acceptor.close();
  return "wss://127.0.0.1:" + std::to_string(port) + "/";
}

using CaptionsRunTest = RunTest;

TEST_F(CaptionsRunTest, AKeyRefusalEndsTheRunWithoutAConnection) {
  keys->script = {KeyFailure{KeyNotEnabled{}}};
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, ended(EndKind::NotEnabled)));
  EXPECT_EQ(speech.connections(), 0);
  EXPECT_EQ(keys->requests, 1);
  shutdown(std::move(captions));
}

TEST_F(CaptionsRunTest, AnUnreachableServiceIsRetriedWithDoublingPausesUpToThirtySeconds) {
  Captions captions = start(closed_endpoint());
  for (std::uint64_t pause : {500, 1000, 2000, 4000, 8000, 16000}) {
    ASSERT_TRUE(reaches(captions, Status::retrying(pause))) << pause;
    pass(*clock, milliseconds(pause));
    ASSERT_TRUE(eventually([&] { return captions.status.latest() != Status::retrying(pause); })) << pause;
  }
  // From here on every pause is 30 s: each one holds the run until the clock moves.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(reaches(captions, Status::retrying(30000)));
    pass(*clock, milliseconds(30000));
  }
  ASSERT_TRUE(reaches(captions, Status::retrying(30000)));
  EXPECT_EQ(keys->requests, 1);  // the key stays valid
  shutdown(std::move(captions));
}

TEST_F(CaptionsRunTest, ALongSessionStartsTheBackOffAfresh) {
  // Three quick failures, a session of 10 s, then one of 40 s.
  for (int i = 0; i < 3; ++i) speech.refuse_next(503);
  // Breaks the session at its second audio frame, which comes once the test has moved the clock.
  const auto break_later = [](Connection& connection) {
    int audio_frames = 0;
    connection.read_until([&](const Frame& frame) { return frame.opcode == ws::opcode::kBinary && ++audio_frames == 2; });
    connection.send(R"({"error_code":503})");
  };
  speech.script(break_later);
  speech.script(break_later);
  Captions captions = start();
  for (std::uint64_t pause : {500, 1000, 2000}) {
    ASSERT_TRUE(reaches(captions, Status::retrying(pause)));
    pass(*clock, milliseconds(pause));
  }
  ASSERT_TRUE(reaches(captions, Status::live()));
  pass(*clock, seconds(10));
  ASSERT_TRUE(reaches(captions, Status::retrying(4000)));
  pass(*clock, milliseconds(4000));
  ASSERT_TRUE(reaches(captions, Status::live()));
  pass(*clock, seconds(40));
  ASSERT_TRUE(reaches(captions, Status::retrying(500)));
  shutdown(std::move(captions));
}

TEST_F(CaptionsRunTest, ARefusedUpgradeFetchesANewKey) {
  speech.refuse_next(401);
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, Status::retrying(500)));
  pass(*clock, milliseconds(500));
  ASSERT_TRUE(reaches(captions, Status::live()));
  EXPECT_EQ(speech.authorizations(), (std::vector<std::string>{"Bearer key-1", "Bearer key-2"}));
  shutdown(std::move(captions));
}

TEST_F(CaptionsRunTest, ShutdownDuringAPauseEndsAtOnce) {
  Captions captions = start(closed_endpoint());
  ASSERT_TRUE(reaches(captions, Status::retrying(500)));
  auto status = captions.status;
  shutdown(std::move(captions));
  EXPECT_EQ(status.latest(), ended(EndKind::Stopped));
}

// The pause's end and the stop sent together wake both halves of the pause's
// wait at once, on the runtime's two threads: the wait must end cleanly each
// time (run under the sanitizers).
TEST_F(CaptionsRunTest, APauseEndingAsTheStopArrivesEndsCleanly) {
  const std::string endpoint = closed_endpoint();
  for (int round = 0; round < 200; ++round) {
    Captions captions = start(endpoint);
    ASSERT_TRUE(reaches(captions, Status::retrying(500))) << round;
    ASSERT_TRUE(clock->wait_sleeping()) << round;
    auto status = captions.status;
    std::thread pause_ends([&] { clock->advance(milliseconds(500)); });
    shutdown(std::move(captions));
    pause_ends.join();
    ASSERT_EQ(status.latest(), ended(EndKind::Stopped)) << round;
  }
}

TEST_F(CaptionsRunTest, ShutdownDuringAKeyRequestActsWhenItReturns) {
  struct Case {
    std::string name;
    std::optional<KeyOutcome> reply;  // none: a fresh key
    bool connects;
  };
  const std::vector<Case> cases = {{"after a wait", KeyFailure{KeyOther{"network"}}, false},
                                   {"after a key", std::nullopt, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [gate, gate_receiver] = base::make_watch(false);
    keys->gate = gate_receiver;
    keys->requests = 0;
    if (c.reply) keys->script = {*c.reply};
    const int connections_before = speech.connections();
    Captions captions = start();
    ASSERT_TRUE(eventually([&] { return keys->in_request.load(); }));
    auto status = captions.status;
    auto done = std::async(std::launch::async, [&] { shutdown(std::move(captions)); });
    gate.send(true);
    done.get();
    EXPECT_EQ(status.latest(), ended(EndKind::Stopped));
    EXPECT_EQ(speech.connections() - connections_before, c.connects ? 1 : 0);
    keys->gate.reset();
  }
  // The session that followed the key closed at once: the start message, at
  // most the one tick that was due with the stop, the end of audio, the close.
  ASSERT_TRUE(speech.wait_frames([](const auto& frames) { return frames.back().opcode == ws::opcode::kClose; }));
  const auto frames = speech.frames();
  ASSERT_GE(frames.size(), 3u);
  ASSERT_LE(frames.size(), 4u);
  const Frame& end_of_audio = frames[frames.size() - 2];
  EXPECT_TRUE(end_of_audio.opcode == ws::opcode::kText && end_of_audio.payload.empty());
}

TEST_F(CaptionsRunTest, ADroppedHandleEndsTheRunAtItsNextStopCheck) {
  auto status = std::optional<base::WatchReceiver<Status>>();
  {
    Captions captions = start(closed_endpoint());
    ASSERT_TRUE(reaches(captions, Status::retrying(500)));
    status = captions.status;
  }
  ASSERT_TRUE(eventually([&] { return status->latest() == ended(EndKind::Stopped); }));
}

TEST_F(CaptionsRunTest, ASourceThatEndsBeforeAnySessionEndsTheRunAtTheFirstBackOff) {
  // The pause of a failed key request reads (and drops) the source: it has ended.
  audio->ended = true;
  keys->script = {KeyFailure{KeyOther{"network"}}};
  Captions captions = start(closed_endpoint());
  ASSERT_TRUE(reaches(captions, Status::retrying(1000)));
  pass(*clock, milliseconds(1000));
  ASSERT_TRUE(reaches(captions, Status::source_ended()));
  shutdown(std::move(captions));
}

TEST_F(CaptionsRunTest, ASourceThatEndsClosesTheSession) {
  audio->rate = 0;  // divides by one, not by zero
  audio->per_read = 1;  // each read then resampled to a second of audio, not to 320 seconds
  Captions captions = start();
  ASSERT_TRUE(reaches(captions, Status::live()));
  // The end is set while the run waits for its next read: set earlier, a
  // read already under way ends the session without a further sleep.
  ASSERT_TRUE(clock->wait_sleeping());
  audio->ended = true;
  clock->advance(milliseconds(20));
  ASSERT_TRUE(reaches(captions, Status::source_ended()));
  shutdown(std::move(captions));
  ASSERT_TRUE(speech.wait_closed(1));
}

}  // namespace
}  // namespace live_captions::testing
