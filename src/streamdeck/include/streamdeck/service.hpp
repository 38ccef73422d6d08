#pragma once
// The Stream Deck service as start-up registers it and exit stops it: the
// shared deck state the commands, listeners and runner use, the stop request,
// and the runner thread "streamdeck". The service owns that thread to its
// end: `stop` waits for it at most 500 ms, and a thread still running then
// is joined when the service is destroyed.
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "streamdeck/runner.hpp"
#include "streamdeck/shared.hpp"

namespace streamdeck {

inline constexpr std::chrono::milliseconds kStopWait{500};

class DeckService {
 public:
  // A service without a runner thread (the thread did not start, or tests of
  // the commands).
  DeckService();
  // A service running `parts` as its runner on the thread "streamdeck";
  // without a thread when it cannot be started.
  static std::shared_ptr<DeckService> start_runner(RunnerParts parts);
  ~DeckService();
  DeckService(const DeckService&) = delete;
  DeckService& operator=(const DeckService&) = delete;

  // Asks the runner to stop and waits (at most 0.5 s) for it; a repeat
  // returns at once.
  void stop();
  bool stopping() const { return stop_.stop_requested(); }

  // The keypad state the commands, listeners and runner share.
  Guarded& shared() { return *shared_; }
  const std::shared_ptr<Guarded>& shared_handle() const { return shared_; }

 private:
  explicit DeckService(std::shared_ptr<Guarded> shared);

  std::shared_ptr<Guarded> shared_;
  std::stop_source stop_;
  std::future<void> finished_;  // ready when the runner's body has ended
  std::mutex thread_lock_;
  std::optional<std::thread> thread_;  // until `stop` takes it
  std::optional<std::thread> left_;    // not finished when `stop` gave up waiting
};

}  // namespace streamdeck
