/*
 * Records emitted events and log lines so that a test can compare them or wait for them. Both
 * arrive through add(), which appends under one mutex and wakes waiters, so they may come from
 * several threads. Readers get copies taken under the same mutex.
 */
#pragma once
// What the lanes tell: the events emitted and the diagnostic lines written.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.hpp"
#include "json/write.hpp"
#include "phonecam_rtc/lanes.hpp"

namespace phonecam_rtc::testing {

// Every event emitted and every log line written while it lives.
class Heard {
 public:
  struct Event {
    std::string name;
    std::string payload;
    friend bool operator==(const Event&, const Event&) = default;
  };

  Heard() : sink_(base::add_log_sink([this](base::LogLevel, std::string_view line) { add(lines_, std::string(line)); })) {}
  ~Heard() { base::remove_log_sink(sink_); }

  // The emitter keeps a bare pointer to this object, so it must not be called once the object is
  // gone.
  Emitter emitter() {
    return [this](std::string_view name, json::Value payload) {
      add(events_, Event{std::string(name), json::to_text(payload)});
    };
  }
  std::vector<Event> events() { return copy(events_); }
  std::vector<std::string> lines() { return copy(lines_); }
  std::vector<std::string> lines_with(std::string_view prefix) {
    std::vector<std::string> out;
    for (auto& line : lines())
      if (line.starts_with(prefix)) out.push_back(line);
    return out;
  }
  // Waits until `done(events)` holds; false after `limit`.
  template <typename Done>
  bool wait(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // The predicate runs with mutex_ held, so it must look at its argument and not call events()
    // or lines(), which would lock again.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(events_); });
  }
  void forget() {
    std::lock_guard lock(mutex_);
    events_.clear();
    lines_.clear();
  }

 private:
  template <typename T>
  void add(std::vector<T>& list, T item) {
    std::lock_guard lock(mutex_);
    list.push_back(std::move(item));
    changed_.notify_all();
  }
  template <typename T>
  std::vector<T> copy(const std::vector<T>& list) {
    std::lock_guard lock(mutex_);
    return list;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  std::vector<std::string> lines_;
  // Declared last because its initialiser registers a callback that uses mutex_, changed_ and
  // lines_, which must be constructed by then.
  base::LogSinkId sink_;
};

}  // namespace phonecam_rtc::testing
