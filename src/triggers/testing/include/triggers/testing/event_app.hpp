#pragma once
// A headless studio for tests of code that emits events: the event loop runs
// on the test's thread while the test body runs on another, and the back-end
// listeners record every event of the names asked for, in the order heard.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shell/app.hpp"

namespace triggers::testing {

struct Heard {
  std::string event;
  std::string payload;
  friend bool operator==(const Heard&, const Heard&) = default;
};

class EventApp {
 public:
  // `manage` registers the state the test needs before the studio is built.
  explicit EventApp(std::vector<std::string> events, const std::function<void(shell::Builder&)>& manage = {});

  shell::App& app() { return *app_; }

  // Runs `body` off the main thread with the event loop running, then ends the loop.
  void run(const std::function<void(shell::App&)>& body);

  std::vector<Heard> heard() const;
  // Waits (generously) until `count` events have been heard; false on timeout.
  bool wait_heard(std::size_t count) const;
  // Waits until the main thread has handled everything emitted before.
  void settle();

 private:
  std::unique_ptr<shell::App> app_;
  mutable std::mutex lock_;
  std::vector<Heard> heard_;
};

}  // namespace triggers::testing
