// The screen backdrop's feed over a display capture of the scene inputs.
#include <fmt/format.h>

#include <chrono>

#include "base/log.hpp"
#include "player/compose/screen_feed.hpp"
#include "player/frame/cover.hpp"
#include "player/frame/output.hpp"
#include "scene_src/capture.hpp"
#include "scene_src/list.hpp"

namespace player::compose {
namespace {

class DisplayFeed final : public ScreenFeed {
 public:
  explicit DisplayFeed(std::unique_ptr<scene_src::SceneInput> input) : input_(std::move(input)) {}

  // Takes the capture's newest picture on the asking (compose) thread: the
  // capture runs on its own thread, only the fit to the frame is done here.
  ScreenFrames& frames() override {
    if (input_) take();
    return frames_;
  }

 private:
  void take() {
    const auto picture = input_->latest(std::chrono::steady_clock::now());
    if (!picture || picture->seq == taken_ || picture->w == 0 || picture->h == 0) return;
    const std::size_t row = std::size_t{picture->w} * 4;
    if (picture->stride != row || picture->pixels.size() < row * picture->h) return;
    taken_ = picture->seq;
    shot_.width = picture->w;
    shot_.height = picture->h;
    shot_.format = vcam_core::PixelFormat::Bgra;
    shot_.data.assign(picture->pixels.begin(), picture->pixels.begin() + static_cast<std::ptrdiff_t>(row * picture->h));
    std::lock_guard lock(frames_.mutex);
    frames_.bgra.resize(frame::kBgraBytes);
    if (auto drawn = frame::draw_cover(frames_.bgra, shot_, 255, false); !drawn) {
      base::log_error(fmt::format("screen capture unusable: {}", drawn.error()));
      input_.reset();
      return;
    }
    ++frames_.seq;
  }

  std::unique_ptr<scene_src::SceneInput> input_;  // none: the capture could not start
  std::uint64_t taken_ = 0;
  vcam_core::DecodedFrame shot_;  // the picture taken last, as captured
  ScreenFrames frames_;
};

std::expected<std::unique_ptr<scene_src::SceneInput>, std::string> open_display(std::uint8_t display) {
  const std::vector<scene_src::list::DisplayInfo> displays = scene_src::list::displays();
  if (display >= displays.size()) return std::unexpected(std::string(scene_src::capture::kScreenNotConnected));
  return scene_src::capture::open_display(displays[display].id);
}

}  // namespace

StartScreenFeed display_feeds() {
  return [](std::uint8_t display) -> std::unique_ptr<ScreenFeed> {
    auto input = open_display(display);
    if (!input) {
      base::log_error(fmt::format("screen {} behind the camera unavailable: {}", display, input.error()));
      return std::make_unique<DisplayFeed>(nullptr);
    }
    return std::make_unique<DisplayFeed>(std::move(*input));
  };
}

}  // namespace player::compose
