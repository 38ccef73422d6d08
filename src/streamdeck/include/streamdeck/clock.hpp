#pragma once
// The runner's one view of time: its scans (1 s), status checks (2 s), retry
// sweeps (3 s), the 150 ms ticks and the 350 ms blanking at stop all read it,
// so tests move time on instead of sleeping through it.
#include <chrono>
#include <memory>

namespace streamdeck {

class Clock {
 public:
  using Instant = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual Instant now() = 0;
  // Waits `span` of this clock's time; the runner's only pause.
  virtual void sleep(std::chrono::milliseconds span) = 0;
};

// The steady clock and real sleeping.
std::shared_ptr<Clock> steady_clock();

}  // namespace streamdeck
