#pragma once
// The newest frame of one camera, shared by its capture thread and every
// reader. Readers watch the picture counter: it grows only when a stored frame
// shows a picture, so a camera that sends only black frames counts as silent.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "base/clock.hpp"
#include "vcam_core/frame.hpp"

namespace player_engine {

class LatestCamera {
 public:
  // True while the camera's source is open or about to be opened.
  std::atomic<bool> active{false};

  // Stores the frame; when it shows a picture, counts it and wakes the waiters.
  // Gives back the frame it replaced, so its source can reuse the bytes.
  std::optional<vcam_core::DecodedFrame> store(vcam_core::DecodedFrame frame, bool picture);
  // Drops the stored frame.
  void clear();

  std::uint64_t frames() const { return frames_.load(); }
  std::uint64_t pictures() const { return pictures_.load(); }

  // Waits through `clock` until `woken()` holds, the time reaches `until` or
  // `stop` is requested; gives `woken()`. A stored picture wakes the wait, and
  // `woken` is read under the frame lock, so a picture stored meanwhile is seen.
  bool wait(base::Clock& clock, base::Clock::Instant until, std::stop_token stop,
            const std::function<bool()>& woken) const;

  // Calls fn(const DecodedFrame* or nullptr) with the frame lock held.
  template <typename Fn>
  decltype(auto) with_frame(Fn&& fn) const {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(frame_ ? &*frame_ : static_cast<const vcam_core::DecodedFrame*>(nullptr));
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  std::optional<vcam_core::DecodedFrame> frame_;
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<std::uint64_t> pictures_{0};
};

}  // namespace player_engine
