#pragma once
// A video file as a scene input: a thread of its own decodes it, paces the
// frames against their presentation times and hands each due frame over
// through a newest-picture mailbox, so the drawing side never waits.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/clock.hpp"
#include "scene_src/input.hpp"
#include "scene_src/mailbox_input.hpp"
#include "vcam_core/decoder.hpp"

namespace scene_src::video {

inline constexpr const char* kCannotPlay = "This video cannot be played.";

using OpenDecoder =
    std::function<std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string>(const std::string& path)>;

struct Options {
  // Empty: the FFmpeg file decoder, which reads local files only.
  OpenDecoder open_decoder;
  // Paces the frames; tests hold it.
  std::shared_ptr<base::Clock> clock = base::system_clock();
};

// Held by the input and its thread; the thread sets gone when the decoder failed.
using Shared = FeedShared;

// The decode loop, on the "scene-video" thread once the decoder is open.
// Returns when `stop` is seen (within one 20 ms sleep or after the current
// decoder call), at the end of a video that does not loop, or on a decoder
// failure, which alone sets `gone`. Looping starts only after the first
// picture was published; each loop seeks to 0 and moves the times on by the
// loop's length. A frame more than 1 s late moves the clock instead of
// racing through old frames; smaller lateness is caught up by publishing at once.
void run(vcam_core::VideoDecoder& decoder, Shared& shared, bool loop, const std::shared_ptr<base::Clock>& clock);

class VideoInput final : public MailboxInput {
 public:
  // Blocks until the thread opened the decoder. Fails with the thread
  // start's error, the decoder's error, or kCannotPlay when the thread ended
  // without answering; no thread is left running then.
  static std::expected<std::unique_ptr<VideoInput>, std::string> open(const std::string& path, bool loop,
                                                                      const Options& options = {});
  // The size the decoder reported at open; each picture carries its own.
  std::pair<std::uint32_t, std::uint32_t> size() const override { return {width_, height_}; }

 private:
  VideoInput(std::shared_ptr<Shared> shared, std::thread thread, std::uint32_t width, std::uint32_t height)
      : MailboxInput(std::move(shared), std::move(thread)), width_(width), height_(height) {}

  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace scene_src::video
