#pragma once
// The Stream Deck service as start-up registers it and exit stops it: the
// shared deck state the commands, listeners and runner use, the stop flag,
// and the runner thread "streamdeck". The service owns that thread to its
// end: `stop` waits for it at most 500 ms, and a thread still running then
// is joined when the service is destroyed.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "streamdeck/runner.hpp"
#include "streamdeck/shared.hpp"

namespace streamdeck {

inline constexpr std::chrono::milliseconds kStopWait{500};
inline constexpr std::chrono::milliseconds kStopCheck{2};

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

  // Sets the stop flag and waits (at most 0.5 s) for the runner; a repeat
  // returns at once.
  void stop();
  bool stopping() const { return stop_->load(); }

  // The keypad state the commands, listeners and runner share.
  Guarded& shared() { return *shared_; }
  const std::shared_ptr<Guarded>& shared_handle() const { return shared_; }

 private:
  explicit DeckService(std::shared_ptr<Guarded> shared);

  std::shared_ptr<Guarded> shared_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
  std::mutex thread_lock_;
  std::optional<std::thread> thread_;  // until `stop` takes it
  std::optional<std::thread> left_;    // not finished when `stop` gave up waiting
};

}  // namespace streamdeck
