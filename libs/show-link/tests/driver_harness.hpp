#pragma once
// What the link client's tests share: a client configuration around given
// targets, an event log that waits for events, and thread counts by name.
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "show_link/driver/client.hpp"
#include "show_link/testing/fake_stage.hpp"

namespace show_link::testing {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline const crypto::Key kStudioSecret =
    key_from_hex("5151515151515151515151515151515151515151515151515151515151515151");
inline crypto::Key stage_secret(std::uint8_t n) {
  crypto::Key key{};
  key.fill(static_cast<std::uint8_t>(0x60 + n));
  return key;
}

inline const msg::Hello kStudioHello{1, "studio", "0.1.0", "Test Studio", {}};

// The targets callable: a fixed list, with the instant of every call.
struct Targets {
  std::mutex mutex;
  std::vector<net::Address> list;
  std::vector<Clock::time_point> calls;

  std::function<std::vector<net::Address>()> callable() {
    return [this] {
      std::lock_guard lock(mutex);
      calls.push_back(Clock::now());
      return list;
    };
  }
  std::vector<Clock::time_point> call_times() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

inline driver::ClientConfig config_for(Targets& targets, std::optional<crypto::Key> pinned = std::nullopt) {
  driver::ClientConfig config;
  config.hello = kStudioHello;
  config.targets = targets.callable();
  config.identity = *rendezvous::noise::Identity::from_secret(kStudioSecret);
  config.pinned = pinned;
  return config;
}

// Every event taken, with the instant it was taken.
class EventLog {
 public:
  explicit EventLog(driver::Events events) : events_(std::move(events)) {}

  // Waits for the next event of kind T (taking the ones before it); none after `timeout`.
  template <typename T>
  std::optional<T> next(std::chrono::milliseconds timeout = 10s) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
      auto event = events_.recv_timeout(until - Clock::now());
      if (!event) continue;
      log_.push_back({*event, Clock::now()});
      if (const auto* wanted = std::get_if<T>(&*event)) return *wanted;
    }
    return std::nullopt;
  }
  Clock::time_point last_taken() const { return log_.back().second; }
  std::size_t waiting() const { return events_.size(); }

  // Takes the rest once the client has ended, and checks that each
  // Connected is followed by exactly one Disconnected of the same key.
  void expect_paired() {
    const auto until = Clock::now() + 10s;
    while (!events_.finished() && Clock::now() < until)
      if (auto event = events_.recv_timeout(100ms)) log_.push_back({*event, Clock::now()});
    std::optional<crypto::Key> open;
    for (const auto& [event, at] : log_) {
      if (const auto* connected = std::get_if<driver::Connected>(&event)) {
        EXPECT_FALSE(open) << "Connected before the last Disconnected";
        open = connected->remote;
      } else if (const auto* disconnected = std::get_if<driver::Disconnected>(&event)) {
        EXPECT_EQ(open, disconnected->remote) << "Disconnected without its Connected";
        open.reset();
      } else {
        EXPECT_TRUE(open) << "a message outside a connection";
      }
    }
    EXPECT_FALSE(open) << "a Connected without its Disconnected";
  }

 private:
  driver::Events events_;
  std::vector<std::pair<driver::Event, Clock::time_point>> log_;
};

// A client started against one test Stage machine.
struct LinkedClient {
  explicit LinkedClient(StageScript script, const std::function<void(driver::ClientConfig&)>& adjust = {})
      : stage(std::move(script)), client(start(adjust)), events(client.take_events()) {}

  // Stops the client, waits for it, and checks that its events pair up.
  void finish() {
    client.stop();
    client.join();
    events.expect_paired();
  }

  FakeStage stage;
  Targets targets;
  driver::Client client;
  EventLog events;

 private:
  driver::Client start(const std::function<void(driver::ClientConfig&)>& adjust) {
    targets.list = {stage.address()};
    auto config = config_for(targets);
    if (adjust) adjust(config);
    return driver::Client::start(std::move(config));
  }
};

// Names of this process's threads.
inline std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return names;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name);
  }
  ::closedir(tasks);
  return names;
}

inline std::size_t threads_named(std::string_view prefix) {
  std::size_t count = 0;
  for (const auto& name : thread_names()) count += name.starts_with(prefix) ? 1 : 0;
  return count;
}

}  // namespace show_link::testing
