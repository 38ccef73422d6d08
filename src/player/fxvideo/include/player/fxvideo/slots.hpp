#pragma once
// What a Video shares with its thread: the newest undelivered frame and the
// sink.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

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

}  // namespace player::fxvideo
