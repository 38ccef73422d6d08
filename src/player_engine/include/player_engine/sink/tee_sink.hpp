#pragma once
// The tee that copies each byte frame to the show link's frame sender when
// ZQLINK_ENABLE asks for it. Frames presented as GPU surfaces are not copied;
// it lends no surface for processor frames, so those come as bytes it copies.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "base/clock.hpp"
#include "player_engine/sink/retry_sink.hpp"
#include "vcam_core/sink.hpp"

namespace player_engine::zqlink_tap {

// The frame sender as the tee sees it; the show link implements it.
class FrameSender {
 public:
  virtual ~FrameSender() = default;
  // Queues one frame for every connected client without blocking the caller.
  virtual void send(bool bgra, std::uint32_t width, std::uint32_t height, std::uint64_t time_100ns,
                    std::span<const std::uint8_t> bytes) = 0;
};

using SenderStart =
    std::function<std::expected<std::shared_ptr<FrameSender>, std::string>(const std::string& instance_name)>;

// One studio's frame sender, started once on first use. The studio keeps it
// with the app's state and hands it to the player's launch pieces.
class SharedSender {
 public:
  // How the sender is started; the show link installs its own before the
  // player launches. Until then starting fails.
  void set_start(SenderStart start);
  // The sender; nothing when it did not start (reported once on standard
  // error, never tried again).
  std::shared_ptr<FrameSender> get();

 private:
  std::mutex mutex_;
  SenderStart start_ = [](const std::string&) -> std::expected<std::shared_ptr<FrameSender>, std::string> {
    return std::unexpected(std::string("the frame sender is not part of this build"));
  };
  bool tried_ = false;
  std::shared_ptr<FrameSender> sender_;
};

// Whether a ZQLINK_ENABLE value turns the tee on: not for an unset, invalid
// or empty text, "0", or "false" in any case.
bool enabled(const char* value);

class TeeSink final : public vcam_core::VideoSink {
 public:
  TeeSink(SinkPtr inner, std::shared_ptr<FrameSender> sender, std::shared_ptr<base::Clock> clock);

  // The sink unchanged unless ZQLINK_ENABLE turns the tee on and `sender` runs.
  static SinkPtr wrap(SinkPtr sink, std::shared_ptr<SharedSender> sender);
  // The same on given values, for tests.
  static SinkPtr wrap_with(SinkPtr sink, const char* enable_value,
                           const std::function<std::shared_ptr<FrameSender>()>& sender, std::shared_ptr<base::Clock> clock);

  std::expected<void, std::string> push(const vcam_core::SinkFrame& frame) override;
  std::expected<void, std::string> set_idle() override { return inner_->set_idle(); }
  std::string name() const override { return inner_->name(); }
  vcam_core::PixelFormat format() const override { return inner_->format(); }
  bool paced() const override { return inner_->paced(); }
  bool takes_surfaces() const override { return inner_->takes_surfaces(); }
  vcam_core::SurfaceHandle acquire_surface() override { return inner_->acquire_surface(); }
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle surface) override {
    return inner_->push_surface(surface);
  }

 private:
  SinkPtr inner_;
  std::shared_ptr<FrameSender> sender_;
  std::shared_ptr<base::Clock> clock_;
  base::Clock::Instant start_;
};

}  // namespace player_engine::zqlink_tap
