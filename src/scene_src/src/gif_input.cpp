/*
 * Loads a GIF fully decoded and picks the frame to show from the time since the first request,
 * looping over the total of all delays.
 */
#include <chrono>

#include "read_capped.hpp"
#include "scene_src/gif.hpp"

namespace scene_src::gif {

std::expected<std::unique_ptr<GifInput>, std::string> GifInput::open(const std::filesystem::path& path) {
  auto bytes = read_capped(path, kPictureFileCap, kFileTooBig);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto anim = decode_capped(*bytes);
  if (!anim) return std::unexpected(std::move(anim.error()));
  return std::unique_ptr<GifInput>(new GifInput(std::move(*anim)));
}

GifInput::GifInput(GifAnim anim) : anim_(std::move(anim)) {
  for (const GifFrame& frame : anim_.frames) total_ms_ += frame.delay;
}

std::optional<PicView> GifInput::latest(Instant now) {
  if (!start_) start_ = now;
  const auto elapsed =
      now > *start_ ? std::chrono::duration_cast<std::chrono::milliseconds>(now - *start_).count() : 0;
  // total_ms_ is above 0: every delay is at least 20 ms.
  std::uint64_t t = static_cast<std::uint64_t>(elapsed) % total_ms_;
  // With delays of 100 and 50 ms, 270 ms elapsed leave t at 120, which passes frame 0 and stops at
  // frame 1.
  std::size_t index = 0;
  while (index + 1 < anim_.frames.size() && t >= anim_.frames[index].delay) t -= anim_.frames[index++].delay;
  // The number rises only when the frame changes, so a repeated picture keeps its seq; the first
  // call moves it off 0.
  if (seq_ == 0 || index != shown_) {
    shown_ = index;
    ++seq_;
  }
  const GifFrame& frame = anim_.frames[shown_];
  return PicView{frame.pixels, seq_, anim_.width, anim_.height, anim_.width * 4};
}

}  // namespace scene_src::gif
