#pragma once
// One video of a room-effect pack (a clip or a fill), played in a loop on a
// thread of its own ("fx video") and paced by the frames' presentation times.
// The compose loop only swaps the newest frame out (`take_new`) and never
// waits for decoding; a sink, once installed, takes frames straight on the
// video thread (the compositor uploads them into the layer's texture).
//
// Dropping a Video asks its thread to stop and lets go: the thread, owned by
// a base::ThreadKeeper, ends on its own at its next look at the request.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/thread_keeper.hpp"
#include "base/clock.hpp"
#include "player/fxvideo/slots.hpp"
#include "vcam_core/decoder.hpp"

namespace player::fxvideo {

// Opens a video file: the compose loop passes the room-effect pack's opener,
// which keeps the file inside its pack folder.
using Opener =
    std::function<std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string>(const std::filesystem::path&)>;

struct Options {
  std::shared_ptr<base::Clock> clock = base::system_clock();
  // The owner's keeper the thread is handed to; it outlives the Video. None: no thread starts.
  base::ThreadKeeper* keeper = nullptr;
};

class Video {
 public:
  // Starts the thread. When it cannot start, writes "room effects: no video
  // thread: {}" to the standard error stream and gives a Video that never
  // delivers a frame.
  static Video start(const std::filesystem::path& path, Opener opener, Options options = {});

  Video(Video&& other) noexcept = default;
  Video& operator=(Video&& other) noexcept;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video() { stop(); }

  // Replaces the sink (an empty one removes it); waits while the video
  // thread is inside the current sink.
  void set_sink(Sink sink);
  // The newest frame stored since the last call, if any.
  std::optional<Frame> take_new();

 private:
  Video(std::shared_ptr<FrameSlot> frames, std::shared_ptr<SinkSlot> sinks)
      : frames_(std::move(frames)), sinks_(std::move(sinks)) {}
  void stop();

  std::shared_ptr<FrameSlot> frames_;
  std::shared_ptr<SinkSlot> sinks_;
  std::stop_source stop_;
  std::uint64_t taken_ = 0;  // the slot sequence of the last frame taken
};

// The thread's body: ends with nothing when stopped, or with why the video
// stopped (the opener's or decoder's error, or "no frames").
std::expected<void, std::string> run(const std::filesystem::path& path, const Opener& opener, FrameSlot& frames,
                                     SinkSlot& sinks, std::stop_token stop, const std::shared_ptr<base::Clock>& clock);

}  // namespace player::fxvideo
