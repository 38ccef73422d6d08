#pragma once
// A clock the test moves: `sleep` moves it on by the time asked (after a
// brief real pause, so a runner thread in its idle loop does not spin the
// processor), `advance` moves it from the test. Any thread.
#include <chrono>
#include <mutex>

#include "streamdeck/clock.hpp"

namespace streamdeck::testing {

class ManualClock final : public Clock {
 public:
  Instant now() override;
  void sleep(std::chrono::milliseconds span) override;
  void advance(std::chrono::milliseconds span);

 private:
  std::mutex mutex_;
  Instant now_{std::chrono::hours(1)};
};

}  // namespace streamdeck::testing
