#pragma once
// What a Video shares with its thread: the newest undelivered frame, the
// sink, and the stop flag.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "player/clock/clock.hpp"
#include "vcam_core/frame.hpp"

namespace player::fxvideo {

using Frame = vcam_core::DecodedFrame;

// Given each due frame on the video thread; answers true when it consumed
// the frame, false to leave it for `Video::take_new`.
using Sink = std::function<bool(const Frame&)>;

struct FrameSlot {
  std::mutex mutex;
  std::uint64_t seq = 0;  // 0 while nothing was stored
  std::optional<Frame> frame;
};

// The thread holds the lock while the sink runs.
struct SinkSlot {
  std::mutex mutex;
  Sink sink;
};

class StopFlag {
 public:
  void set();
  bool is_set() const { return set_.load(); }
  // Returns at `due`, or as soon as the flag is set. A held clock jumps to
  // `due` at once.
  void wait_until(const clock::Clock& clock, clock::Instant due);

 private:
  std::atomic<bool> set_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace player::fxvideo
