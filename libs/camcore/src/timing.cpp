/*
 * Turns clock readings into frame times that move forward, and tracks stalls and periodic work
 * from times the caller passes in.
 */
#include "camcore/timing.hpp"

#include <chrono>
#include <cmath>

namespace camcore {

double monotonic_seconds(base::Clock& clock) {
  return std::chrono::duration<double>(clock.now().time_since_epoch()).count();
}

double FrameClock::stamp(std::optional<double> host, double now) {
  double candidate = now;
  // A host time that is missing, not finite, in the future or too old gives way to `now`.
  if (host && std::isfinite(*host) && *host <= now && now - *host < maxAge) candidate = *host;
  const double result = last >= candidate ? last + minStep : candidate;
  last = result;
  return result;
}

double FrameGrid::stamp(double now) {
  if (last) {
    const double k = std::floor((now - *last) / duration);
    if (k >= 1 && k <= maxGap) {
      // With last = 10.0, duration = 0.5 and now = 11.2, k is 2 and the stamp 11.0, if maxGap
      // allows it.
      const double result = *last + k * duration;
      last = result;
      return result;
    }
  }
  const double floor = last ? *last + 0.001 : -__builtin_inf();
  const double rebased = now - duration / 2;
  const double result = rebased > floor ? rebased : floor;
  last = result;
  return result;
}

bool StallWatch::full(double at) {
  if (!lastOK) {
    lastOK = at;
    return false;
  }
  return at - *lastOK >= limit;
}

bool Ticker::due(double at) {
  if (!next) {
    // The first call only starts the interval.
    next = at + interval;
    return false;
  }
  if (at >= *next) {
    next = at + interval;
    return true;
  }
  return false;
}

}  // namespace camcore
