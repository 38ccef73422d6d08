#pragma once
// The raised-hands trigger: the compose thread feeds every camera frame's two
// hand levels; both hands raised (a level of 6 or more) after they were down
// (below 2.5) on a view that has been steady for a second fires the hook,
// which gives the rules the event {"kind":"hands"}. At most one firing per
// 8 s. The detector runs only while some enabled rule wants hands.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace stagerules {

// One detector's state; the process has one behind `feed_hands`.
class HandsDetector {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr float kRaised = 6.0f;
  static constexpr float kLowered = 2.5f;
  static constexpr std::uint64_t kSteadyViewMs = 1000;
  static constexpr std::uint64_t kRefireMs = 8000;
  static constexpr float kScaleJump = 0.3f;

  // Evaluates one frame; true when it fires. Any thread, one frame at a time
  // or not: the state is behind a lock.
  bool frame(std::array<float, 2> levels, Clock::time_point time, std::uint64_t view_key, float scale);

 private:
  std::mutex mutex_;
  std::optional<Clock::time_point> t0_;       // the first frame evaluated
  std::optional<std::uint64_t> last_frame_ms_;
  std::optional<float> scale_;
  std::uint64_t view_key_ = 0;
  std::uint64_t armed_at_ = 0;
  std::optional<std::uint64_t> last_fire_ms_;
  bool raised_ = false;
};

// The show's hands input, which every frame reaches whatever the rules want.
using ShowHands = std::function<void(float a, float b, HandsDetector::Clock::time_point time)>;

// One composed camera frame: passed to `show` first, then, while the hands
// switch is on, to the process's detector; a detection calls the hook on this
// thread, outside the detector's lock.
void feed_hands(const ShowHands& show, std::array<float, 2> levels, HandsDetector::Clock::time_point time,
                std::uint64_t view_key, float scale);

// The process-wide hands switch: on while some enabled rule fires on "hands".
// Read without a lock by the frame thread.
void set_hands(bool on);
bool hands();

// Keeps `hook` for the life of the process, called on each detection; a
// second call leaves the first hook in place.
void set_hands_hook(std::function<void()> hook);
bool hands_hook_installed();

}  // namespace stagerules
