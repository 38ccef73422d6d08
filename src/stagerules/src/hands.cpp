/*
 * Feeds frame levels to the show and, while the switch is on, to one process-wide detector whose
 * detections call the installed hook. The switch and the installed flag are atomics; the hook has
 * its own mutex.
 */
#include "stagerules/hands.hpp"

#include <atomic>
#include <algorithm>
#include <cmath>
#include <utility>

namespace stagerules {
namespace {

std::atomic<bool> g_hands{false};
std::atomic<bool> g_hook_installed{false};
std::mutex g_hook_mutex;
std::function<void()> g_hook;  // guarded by g_hook_mutex; set once

HandsDetector& detector() {
  // Never destroyed: the frame thread may still feed it while the process ends.
  static auto* const one = new HandsDetector;
  return *one;
}

// The larger level; a level that is not a number counts only when both are not.
float larger(std::array<float, 2> levels) {
  if (std::isnan(levels[0])) return levels[1];
  if (std::isnan(levels[1])) return levels[0];
  return std::max(levels[0], levels[1]);
}

}  // namespace

bool HandsDetector::frame(std::array<float, 2> levels, Clock::time_point time, std::uint64_t view_key, float scale) {
  std::lock_guard lock(mutex_);
  if (!t0_) t0_ = time;
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(time - *t0_).count();
  const std::uint64_t t = since > 0 ? static_cast<std::uint64_t>(since) : 0;
  // The larger level alone decides, so 6.5 and 1.0 count as raised.
  const float m = larger(levels);

  if (std::exchange(last_frame_ms_, t) == t) return false;  // a second frame in the same millisecond
  if (view_key != view_key_) {
    view_key_ = view_key;
    // A view change at 4000 blocks detection until 5000.
    armed_at_ = t + kSteadyViewMs;
  }
  // The new scale is stored even when the jump rejects this frame: going from 1.0 to 1.35 skips
  // one frame, and the next at 1.35 passes.
  const std::optional<float> previous = std::exchange(scale_, scale);
  if (t < armed_at_ || (previous && std::abs(scale - *previous) > *previous * kScaleJump)) return false;
  if (raised_) {
    // Two thresholds stop flicker: after 6.0, a level of 3.0 stays raised and 2.4 lowers it. An
    // unreadable level keeps the state.
    raised_ = m >= kLowered || std::isnan(m);
    return false;
  }
  if (std::isnan(m) || m < kRaised) return false;
  // Set before the refire check, so a raise too soon is used up: after a firing at 10000, hands
  // raised at 15000 and held past 18000 do not fire until lowered and raised again.
  raised_ = true;
  if (last_fire_ms_ && t - *last_fire_ms_ < kRefireMs) return false;
  last_fire_ms_ = t;
  return true;
}

void feed_hands(const ShowHands& show, std::array<float, 2> levels, HandsDetector::Clock::time_point time,
                std::uint64_t view_key, float scale) {
  show(levels[0], levels[1], time);
  if (!hands() || !detector().frame(levels, time, view_key, scale)) return;
  std::function<void()> hook;
  {
    std::lock_guard lock(g_hook_mutex);
    // Copied so that the hook runs without the mutex and may itself call `set_hands_hook` without
    // deadlock.
    hook = g_hook;
  }
  if (hook) hook();
}

void set_hands(bool on) { g_hands.store(on); }
bool hands() { return g_hands.load(); }

void set_hands_hook(std::function<void()> hook) {
  std::lock_guard lock(g_hook_mutex);
  if (g_hook) return;
  g_hook = std::move(hook);
  // An empty hook leaves this false, and a later call can still install one.
  g_hook_installed.store(static_cast<bool>(g_hook));
}

bool hands_hook_installed() { return g_hook_installed.load(); }

}  // namespace stagerules
