#pragma once
// Frame timing and stream health. Times are seconds of the monotonic clock,
// read by the caller; none of these types reads a clock itself, and each has
// one owner that serializes access.
#include <optional>

#include "base/clock.hpp"

namespace camcore {

// Seconds of `clock`'s monotonic time; for the system's clock, seconds of
// CLOCK_MONOTONIC, the clock both sides of the camera stamp frames with (a
// writer's frame time is this times 1e9, in nanoseconds).
double monotonic_seconds(base::Clock& clock);

// Strictly increasing presentation times that follow fresh producer times.
struct FrameClock {
  static constexpr double maxAge = 0.5;
  static constexpr double minStep = 0.001;
  double last = -__builtin_inf();

  double stamp(std::optional<double> host, double now);
};

// Snaps times of frames that carry none onto a fixed frame-rate grid.
struct FrameGrid {
  static constexpr double maxGap = 15;
  double duration;
  std::optional<double> last;

  explicit FrameGrid(long fps) : duration(1.0 / static_cast<double>(fps)) {}
  double stamp(double now);
};

// How long a full queue has persisted since the last successful enqueue.
struct StallWatch {
  double limit;
  std::optional<double> lastOK;

  explicit StallWatch(double limit_seconds) : limit(limit_seconds) {}
  void enqueued(double at) { lastOK = at; }
  bool full(double at);
  void reset() { lastOK.reset(); }
};

// Once-per-interval trigger; missed periods are not made up.
struct Ticker {
  double interval;
  std::optional<double> next;

  explicit Ticker(double interval_seconds) : interval(interval_seconds) {}
  bool due(double at);
};

// Whether the producer counts as live or the standby picture must show.
struct LiveState {
  static constexpr double staleSeconds = 1.5;
  std::optional<double> lastFrame;

  void frameArrived(double at) { lastFrame = at; }
  void producerStopped() { lastFrame.reset(); }
  bool showsCard(double now) const { return !lastFrame || now - *lastFrame >= staleSeconds; }
  friend bool operator==(const LiveState&, const LiveState&) = default;
};

// Per-second counters of the daemon's frame flow.
struct ExtStats {
  long consumed = 0;  // frames taken from the sink queue
  long served = 0;    // producer frames sent to readers
  long skipped = 0;   // sink frames dropped because a newer one waited
  long standby = 0;   // standby frames sent to readers
  long scaled = 0;    // producer frames scaled to the active format

  bool hasActivity() const { return consumed + standby > 0; }
};

}  // namespace camcore
