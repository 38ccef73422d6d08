#pragma once
// Drives answers, closes and handlers on a fake engine from the test thread:
// one io_context that only the test runs, so that every await point of the
// fake can be held and released in a chosen order.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "heard.hpp"
#include "phonecam_rtc/answer.hpp"
#include "phonecam_rtc/lanes.hpp"
#include "phonecam_rtc/testing/fake_engine.hpp"

namespace phonecam_rtc::testing {

namespace asio = boost::asio;
using namespace std::chrono_literals;

class LaneHarness {
 public:
  LaneHarness() { fresh_engine(); }

  // A new fake engine behind the stack; its peers answer by `script`.
  void fresh_engine(testing::FakePeerScript script = {.held = {}}) {
    engine = std::make_shared<testing::FakeEngine>();
    engine->script(std::move(script));
  }

  Stack stack() {
    return Stack{[this]() -> std::expected<std::shared_ptr<Engine>, std::string> {
                   if (engine_error) return std::unexpected(*engine_error);
                   return engine;
                 },
                 context.get_executor(), [](unsigned, std::span<const float>, unsigned) {}, lanes};
  }

  template <typename T>
  std::future<T> start(asio::awaitable<T> task) {
    return asio::co_spawn(context, std::move(task), asio::use_future);
  }

  // Runs what is ready until everything waits.
  void settle() {
    context.restart();
    while (context.poll() > 0) context.restart();
  }

  // Runs the context until `done` holds; fails the test after 20 s.
  template <typename Done>
  bool drive_until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) {
        ADD_FAILURE() << "the awaited state did not come";
        return false;
      }
      context.restart();
      context.run_one_for(5ms);
    }
    return true;
  }

  template <typename T>
  T run(asio::awaitable<T> task) {
    auto result = start(std::move(task));
    if (!drive_until([&] { return result.wait_for(0s) == std::future_status::ready; }))
      throw std::runtime_error("the task did not end");
    return result.get();
  }

  std::expected<Answer, std::string> answer(std::size_t lane, std::string offer = "v=0\r\n",
                                            json::Array ice = {}) {
    return run(imp::answer(stack(), std::move(offer), std::move(ice), heard.emitter(), lane, true));
  }

  std::shared_ptr<testing::FakePeer> fake_in(std::size_t lane) {
    return std::dynamic_pointer_cast<testing::FakePeer>(lanes->peers.get(lane));
  }

  // Declared first, so that it outlives the readers the context holds.
  std::shared_ptr<phone_decode::Decoders> decoders = std::make_shared<phone_decode::Decoders>();
  asio::io_context context;
  // The harness's own lanes, as the studio's state owns its.
  LanesPtr lanes = std::make_shared<Lanes>(std::make_shared<phone_decode::PhoneStores>(), decoders);
  std::shared_ptr<testing::FakeEngine> engine;
  std::optional<std::string> engine_error;
  Heard heard;
};

// A test of the lanes: each starts and ends with every lane retired, and no
// step of a fake peer left held.
class LaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.run(close_all(h.lanes));
    h.heard.forget();
  }
  void TearDown() override {
    release_all();
    h.run(close_all(h.lanes));
  }
  void release_all() {
    for (const auto& peer : h.engine->peers())
      for (testing::Step step : {testing::Step::Offer, testing::Step::Answer, testing::Step::Apply, testing::Step::Gathering,
                              testing::Step::Candidate, testing::Step::Close})
        peer->release(step);
  }

  LaneHarness h;
};

}  // namespace phonecam_rtc::testing
