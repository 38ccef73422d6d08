#pragma once
// What the captions run tests share: a runtime, a held clock, a scripted key
// source and audio source, and the fake speech service trusted through the
// test's authority.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "live_captions/client.hpp"
#include "live_captions/testing/fake_speech.hpp"
#include "test_support/held_clock.hpp"

namespace live_captions::testing {

// The held clock starts an hour in, at this wall time (milliseconds since 1970).
inline constexpr std::uint64_t kWallAtStart = 1'700'000'000'000 + 3'600'000;

inline std::shared_ptr<test_support::HeldClock> held_clock() {
  return std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::wait_for_test, test_support::HeldClock::Instant{std::chrono::hours(1)},
      std::chrono::system_clock::time_point{std::chrono::milliseconds(kWallAtStart)});
}

// Waits until the run sleeps past the present time (it has done what the
// present time asked of it), then moves the time on.
inline void pass(test_support::HeldClock& clock, std::chrono::milliseconds by) {
  EXPECT_TRUE(clock.wait_sleeping());
  clock.advance(by);
}

// Moves the time on in steps of `step`, letting the run catch up after each.
inline void run_for(test_support::HeldClock& clock, std::chrono::milliseconds total, std::chrono::milliseconds step) {
  for (std::chrono::milliseconds done{0}; done < total; done += step) pass(clock, step);
  EXPECT_TRUE(clock.wait_sleeping());
}

// Hands out scripted outcomes, then fresh keys "key-N"; may hold a request
// until the test opens its gate.
class ScriptedKeySource final : public KeyFetch {
 public:
  struct Shared {
    std::mutex mutex;
    std::deque<KeyOutcome> script;
    std::atomic<int> requests = 0;
    std::atomic<bool> in_request = false;
    std::optional<base::WatchReceiver<bool>> gate;  // when set, each request waits until it reads true
  };
  explicit ScriptedKeySource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  boost::asio::awaitable<KeyOutcome> fetch() override {
    const int number = ++shared_->requests;
    if (shared_->gate) {
      shared_->in_request = true;
      while (!shared_->gate->latest() && !shared_->gate->closed())
        co_await shared_->gate->async_changed(boost::asio::use_awaitable);
      shared_->in_request = false;
    }
    std::lock_guard lock(shared_->mutex);
    if (shared_->script.empty()) co_return IssuedKey{"key-" + std::to_string(number), 4'000'000'000'000, 0};
    KeyOutcome next = std::move(shared_->script.front());
    shared_->script.pop_front();
    co_return next;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// A mono source whose next reads the test sets.
class TestSource final : public AudioSource {
 public:
  struct Shared {
    std::atomic<std::uint32_t> rate = 16000;
    std::atomic<std::size_t> per_read = 320;  // 20 ms at 16 kHz
    std::atomic<bool> ended = false;
    std::atomic<std::uint64_t> delivered = 0;
  };
  explicit TestSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::uint32_t sample_rate() const override { return shared_->rate; }
  bool read(std::vector<float>& samples) override {
    const std::size_t count = shared_->per_read;
    samples.insert(samples.end(), count, 0.25f);
    shared_->delivered += count;
    return !shared_->ended;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// Waits, polling, at most 20 s for `done`.
template <typename Done>
bool eventually(Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    for (auto& thread : threads_) thread = std::thread([this] { context_.run(); });
  }
  ~RunTest() override {
    guard_.reset();
    context_.stop();
    for (auto& thread : threads_) thread.join();
  }

 private:
  // Declared first: torn down last, after the tasks stopped, whatever they still hold.
  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_ =
      boost::asio::make_work_guard(context_);
  std::thread threads_[2];

 protected:

  Captions start(std::string endpoint = {}) {
    Config config = Config::default_config();
    config.endpoint = endpoint.empty() ? speech.url() : endpoint;
    config.clock = clock;
    config.replay = replay;
    return client::spawn(context_.get_executor(), std::move(config), std::make_unique<TestSource>(audio),
                         KeyProvider::make(std::make_unique<ScriptedKeySource>(keys)));
  }
  void shutdown(Captions captions) {
    auto done = boost::asio::co_spawn(context_, std::move(captions).shutdown(), boost::asio::use_future);
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  }
  // Waits until the run publishes `expected`.
  bool reaches(Captions& captions, Status expected) {
    return eventually([&] { return captions.status.latest() == expected; });
  }

  live_captions::testing::TestCa ca;
  live_captions::testing::TrustedCa trust{ca};
  FakeSpeech speech{ca};
  std::shared_ptr<test_support::HeldClock> clock = held_clock();
  std::shared_ptr<ScriptedKeySource::Shared> keys = std::make_shared<ScriptedKeySource::Shared>();
  std::shared_ptr<TestSource::Shared> audio = std::make_shared<TestSource::Shared>();
  std::shared_ptr<base::Channel<replay::Event>> replay = std::make_shared<base::Channel<replay::Event>>();
};

inline Status ended(EndKind kind, std::uint16_t code = 0) { return Status::ended({kind, code}); }

}  // namespace live_captions::testing
