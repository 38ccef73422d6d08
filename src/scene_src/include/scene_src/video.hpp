#pragma once
// A video file as a scene input: a thread of its own decodes it, paces the
// frames against their presentation times and hands each due frame over
// through a newest-picture mailbox, so the drawing side never waits.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "player/clock.hpp"
#include "scene_src/input.hpp"
#include "scene_src/mailbox.hpp"
#include "vcam_core/decoder.hpp"

namespace scene_src::video {

inline constexpr const char* kCannotPlay = "This video cannot be played.";

using OpenDecoder =
    std::function<std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string>(const std::string& path)>;

struct Options {
  // Empty: the FFmpeg file decoder, which reads local files only.
  OpenDecoder open_decoder;
  // Paces the frames; tests hold it.
  player::clock::Clock clock = player::clock::Clock::real();
};

// Held by the input and its thread.
struct Shared {
  Mailbox mailbox;
  std::atomic<bool> stop{false};  // set by the input when it goes
  std::atomic<bool> gone{false};  // set by the thread when the decoder failed
};

// The decode loop, on the "scene-video" thread once the decoder is open.
// Returns when `stop` is seen (within one 20 ms sleep or after the current
// decoder call), at the end of a video that does not loop, or on a decoder
// failure, which alone sets `gone`. Looping starts only after the first
// picture was published; each loop seeks to 0 and moves the times on by the
// loop's length. A frame more than 1 s late moves the clock instead of
// racing through old frames; smaller lateness is caught up by publishing at once.
void run(vcam_core::VideoDecoder& decoder, Shared& shared, bool loop, const player::clock::Clock& clock);

class VideoInput final : public SceneInput {
 public:
  // Blocks until the thread opened the decoder. Fails with the thread
  // start's error, the decoder's error, or kCannotPlay when the thread ended
  // without answering; no thread is left running then.
  static std::expected<std::unique_ptr<VideoInput>, std::string> open(const std::string& path, bool loop,
                                                                      const Options& options = {});
  // Stops the thread and waits for it.
  ~VideoInput() override;

  // Nothing until the first picture was published.
  std::optional<PicView> latest(Instant now) override;
  // The size the decoder reported at open; each picture carries its own.
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {width_, height_}; }
  bool gone() const override { return shared_->gone.load(); }

 private:
  VideoInput(std::shared_ptr<Shared> shared, std::thread thread, std::uint32_t width, std::uint32_t height)
      : shared_(std::move(shared)), thread_(std::move(thread)), width_(width), height_(height) {}

  Pic pic_;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace scene_src::video
