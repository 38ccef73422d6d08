// The client's dial rounds with a scripted dialler: which target is
// handshaken first, falling through, and the 16-target limit.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "driver_harness.hpp"
#include "show_link/testing/fake_stage.hpp"

namespace show_link::testing {
namespace {

// Connects each place after its own delay (to a test Stage) or refuses it.
struct ScriptedDialler {
  std::map<std::uint16_t, std::chrono::milliseconds> delay_by_port;  // absent ports are refused
  std::mutex mutex;
  std::vector<net::Address> dialled;

  driver::Dialler dialler() {
    return [this](const net::Address& address, std::chrono::milliseconds timeout) {
      std::chrono::milliseconds delay{};
      {
        std::lock_guard lock(mutex);
        dialled.push_back(address);
        const auto found = delay_by_port.find(address.port());
        if (found == delay_by_port.end())
          return std::expected<net::Socket, std::error_code>(
              std::unexpected(std::make_error_code(std::errc::connection_refused)));
        delay = found->second;
      }
      // The connect's own latency, as a slow network would have it.
      std::this_thread::sleep_for(delay);
      return net::Socket::connect(address, timeout);
    };
  }
  std::vector<net::Address> dialled_so_far() {
    std::lock_guard lock(mutex);
    return dialled;
  }
};

struct RankCase {
  const char* name;
  std::chrono::milliseconds target0_after_target3;
  std::size_t winner;
};

class RankedDial : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankedDial, TheBestPlacedTargetWithinTheGraceIsHandshakenFirst) {
  std::vector<std::unique_ptr<FakeStage>> stages;
  for (std::uint8_t i = 0; i < 4; ++i)
    stages.push_back(std::make_unique<FakeStage>(StageScript{.static_secret = stage_secret(i)}));
  Targets targets;
  for (const auto& stage : stages) targets.list.push_back(stage->address());
  ScriptedDialler dial;
  dial.delay_by_port = {{stages[3]->address().port(), 50ms},
                        {stages[0]->address().port(), 50ms + GetParam().target0_after_target3}};
  auto config = config_for(targets);
  config.dialler = dial.dialler();

  auto client = driver::Client::start(std::move(config));
  EventLog events(client.take_events());
  const auto connected = events.next<driver::Connected>();
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->remote, stages[GetParam().winner]->public_key());
  EXPECT_EQ(client.peer_addr(), stages[GetParam().winner]->address());
  if (GetParam().winner == 3) {
    // Target 0's stream, arriving late, was closed without a handshake.
    EXPECT_TRUE(stages[0]->wait_until([](const auto& seen) { return !seen.empty() && seen[0].ended; }));
    EXPECT_FALSE(stages[0]->seen()[0].handshaken);
  }
  client.stop();
  client.join();
  events.expect_paired();
}

INSTANTIATE_TEST_SUITE_P(Grace, RankedDial,
                         ::testing::Values(RankCase{"within_grace", 100ms, 0}, RankCase{"after_grace", 1000ms, 3}),
                         [](const auto& info) { return info.param.name; });

TEST(Dial, AFailedHandshakeFallsThroughToTheNextTarget) {
  FakeStage wrong({.static_secret = stage_secret(0), .prologue = std::vector<std::uint8_t>{'x'}});
  FakeStage right({.static_secret = stage_secret(1)});
  Targets targets;
  targets.list = {wrong.address(), right.address()};
  auto client = driver::Client::start(config_for(targets));
  EventLog events(client.take_events());
  const auto connected = events.next<driver::Connected>();
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->remote, right.public_key());
  EXPECT_EQ(wrong.seen().size(), 1u);
  EXPECT_FALSE(wrong.seen()[0].handshaken);
  client.stop();
  client.join();
  events.expect_paired();
}

TEST(Dial, OnlyTheFirstSixteenTargetsAreDialled) {
  Targets targets;
  for (std::uint16_t port = 1; port <= 20; ++port) targets.list.push_back(net::Address::loopback(port));
  ScriptedDialler dial;  // refuses every one
  auto config = config_for(targets);
  config.dialler = dial.dialler();
  auto client = driver::Client::start(std::move(config));
  const auto until = Clock::now() + 10s;
  while (targets.call_times().size() < 2 && Clock::now() < until) std::this_thread::sleep_for(5ms);
  client.stop();
  client.join();

  const auto dialled = dial.dialled_so_far();
  ASSERT_GE(dialled.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(std::count(dialled.begin(), dialled.begin() + 16, targets.list[i]), 1) << "target " << i;
  for (const auto& address : dialled) EXPECT_LE(address.port(), 16) << address.to_string();
}

TEST(Client, StopAndJoinLeaveNoThreadOfTheClient) {
  // A stop while a connect is still pending: its thread is joined too.
  FakeStage stage({.static_secret = stage_secret(0)});
  Targets targets;
  targets.list = {stage.address()};
  ScriptedDialler dial;
  dial.delay_by_port = {{stage.address().port(), 300ms}};
  auto config = config_for(targets);
  config.dialler = dial.dialler();
  const std::size_t before = thread_names().size();

  auto client = driver::Client::start(std::move(config));
  const auto until = Clock::now() + 10s;
  // A new thread carries its maker's name until it names itself, so a connect
  // thread just started by the dial loop may still read "stagelink-dial".
  while ((dial.dialled_so_far().empty() || threads_named("stagelink-dial") != 1u) && Clock::now() < until)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(threads_named("stagelink-dial"), 1u);
  client.stop();
  client.join();
  EXPECT_EQ(threads_named("stagelink"), 0u);
  EXPECT_EQ(thread_names().size(), before);
}

}  // namespace
}  // namespace show_link::testing
