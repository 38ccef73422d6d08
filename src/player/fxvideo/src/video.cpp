/*
 * Starts the thread that plays a video and lets its owner install a sink, take the newest frame or
 * ask for a stop. Owner and thread meet in two locked slots and a stop request.
 */
#include "player/fxvideo/video.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace player::fxvideo {

Video Video::start(const std::filesystem::path& path, Opener opener, Options options) {
  Video video(std::make_shared<FrameSlot>(), std::make_shared<SinkSlot>());
  if (!options.keeper) {
    base::log_error("room effects: no video thread: no thread keeper");
    return video;
  }
  // The thread holds its own shares of both slots, so they stay valid after the Video is gone.
  auto started = options.keeper->spawn("fx video", [path, opener = std::move(opener), frames = video.frames_,
                                                    sinks = video.sinks_, stop = video.stop_.get_token(),
                                                    clock = options.clock] {
    if (auto ended = run(path, opener, *frames, *sinks, stop, clock); !ended)
      base::log_error(fmt::format("room effects: {} stopped: {}", path.string(), ended.error()));
  });
  if (!started) base::log_error(fmt::format("room effects: no video thread: {}", started.error()));
  return video;
}

Video& Video::operator=(Video&& other) noexcept {
  if (this != &other) {
    stop();
    frames_ = std::move(other.frames_);
    sinks_ = std::move(other.sinks_);
    stop_ = std::move(other.stop_);
    taken_ = other.taken_;
  }
  return *this;
}

void Video::stop() {
  stop_.request_stop();
}

void Video::set_sink(Sink sink) {
  // Declared outside the locked block so that the old sink, with whatever it captured, is
  // destroyed after the mutex is released.
  Sink old;
  {
    std::lock_guard lock(sinks_->mutex);
    old = std::exchange(sinks_->sink, std::move(sink));
  }
}

std::optional<Frame> Video::take_new() {
  std::lock_guard lock(frames_->mutex);
  if (frames_->seq == taken_) return std::nullopt;
  taken_ = frames_->seq;
  return std::exchange(frames_->frame, std::nullopt);
}

}  // namespace player::fxvideo
