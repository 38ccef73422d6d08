#pragma once
// A decoder that plays a script: pictures (each frame's bytes are its index),
// errors and the end, with a key frame every `key_every` pictures. It records
// its seeks and can be held inside `next` until the test lets it go.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "video/video_source.hpp"

namespace video_test {

using Step = std::variant<video::backend::Picture, video::Error>;

// `count` pictures at `fps` frames per second from `from_index` on.
inline std::vector<Step> pictures(int count, int fps, int from_index = 0) {
  std::vector<Step> steps;
  const std::int64_t period = 10'000'000 / fps;
  for (int i = from_index; i < from_index + count; ++i)
    steps.push_back(video::backend::Picture{i * period, period});
  return steps;
}

// What the fake saw, shared with the test.
struct FakeLog {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::int64_t> seeks;
  int handed_out = 0;         // pictures delivered by `next`
  bool hold = false;          // `next` waits while set
  int waiting_in_next = 0;
  bool backend_alive = false;

  void set_hold(bool on) {
    std::lock_guard lock(mutex);
    hold = on;
    changed.notify_all();
  }
  std::vector<std::int64_t> seen_seeks() {
    std::lock_guard lock(mutex);
    return seeks;
  }
  int delivered() {
    std::lock_guard lock(mutex);
    return handed_out;
  }
};

class FakeBackend final : public video::backend::Backend {
 public:
  FakeBackend(std::vector<Step> script, std::shared_ptr<FakeLog> log, int fps, int key_every)
      : script_(std::move(script)), log_(std::move(log)), fps_(fps), key_every_(key_every) {
    std::lock_guard lock(log_->mutex);
    log_->backend_alive = true;
  }
  ~FakeBackend() override {
    std::lock_guard lock(log_->mutex);
    log_->backend_alive = false;
    log_->changed.notify_all();
  }

  video::VideoInfo info() const override {
    video::VideoInfo info;
    info.decoder = "script";
    info.width = 4;
    info.height = 2;
    info.fps_num = static_cast<std::uint32_t>(fps_);
    info.duration = static_cast<std::int64_t>(script_.size()) * 10'000'000 / fps_;
    info.start = started_ ? first_pts_ : 0;
    return info;
  }

  std::expected<void, video::Error> seek(std::int64_t time) override {
    std::lock_guard lock(log_->mutex);
    log_->seeks.push_back(time);
    // The key frame at or before `time`, counting in script places.
    std::size_t to = 0;
    for (std::size_t i = 0; i < script_.size(); i += key_every_)
      if (const auto* picture = std::get_if<video::backend::Picture>(&script_[i]); picture && picture->pts <= time)
        to = i;
    at_ = to;
    return {};
  }

  std::expected<std::optional<video::backend::Picture>, video::Error> next(
      std::vector<std::uint8_t>& frame) override {
    std::unique_lock lock(log_->mutex);
    ++log_->waiting_in_next;
    log_->changed.notify_all();
    log_->changed.wait(lock, [&] { return !log_->hold; });
    --log_->waiting_in_next;
    if (at_ >= script_.size()) return std::nullopt;
    const std::size_t place = at_++;
    if (const auto* error = std::get_if<video::Error>(&script_[place])) return std::unexpected(*error);
    const auto picture = std::get<video::backend::Picture>(script_[place]);
    std::fill(frame.begin(), frame.end(), static_cast<std::uint8_t>(place));
    if (!started_) first_pts_ = picture.pts;
    started_ = true;
    ++log_->handed_out;
    return picture;
  }

 private:
  std::vector<Step> script_;
  std::shared_ptr<FakeLog> log_;
  int fps_;
  std::size_t key_every_;
  std::size_t at_ = 0;
  bool started_ = false;
  std::int64_t first_pts_ = 0;
};

// An opener of the fake for `VideoSource::open`.
inline video::BackendOpener script_opener(std::vector<Step> script, std::shared_ptr<FakeLog> log, int fps = 25,
                                                int key_every = 25) {
  return [=](const std::filesystem::path&)
             -> std::expected<std::unique_ptr<video::backend::Backend>, video::Error> {
    return std::make_unique<FakeBackend>(script, log, fps, key_every);
  };
}

}  // namespace video_test
