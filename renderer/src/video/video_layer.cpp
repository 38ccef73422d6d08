/*
 * Plays one opened video as an endless loop for the GPU. A layer is created with its planes and
 * picture texture but without a frame; from then on each advance() maps stage time to a place in
 * the loop, takes the source's frame for it and uploads that frame if it is new. has_frame_,
 * start_ and last_time_ carry the state from call to call.
 */
#include "renderer/video/video_layer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "renderer/gpu_result.hpp"

namespace renderer::video {

std::expected<void, std::string> check_video_size(const ::video::VideoInfo& info) {
  const auto fits = [](std::uint32_t side) { return side >= 1 && side <= kMaxVideoSide; };
  if (fits(info.width) && fits(info.height)) return {};
  return std::unexpected(fmt::format("loop size {}x{} is not supported", info.width, info.height));
}

double loop_position(std::int64_t duration_100ns, float start, float t) {
  const double duration = static_cast<double>(duration_100ns) / 10'000'000.0;
  if (duration <= 0) return 0.0;
  return std::fmod(std::max(static_cast<double>(t) - static_cast<double>(start), 0.0), duration);
}

std::expected<VideoLayer, std::string> VideoLayer::create(const gpu::Gpu& gpu,
                                                          const ::video::gpu::Nv12Converter& converter,
                                                          OpenedVideo video, const char* label, float t) {
  const ::video::VideoInfo info = video.info();
  auto planes = converter.texture(gpu.device, info.width, info.height, info.bt709, info.full_range);
  if (!planes) return std::unexpected(planes.error());
  VideoLayer layer(std::move(video), std::move(*planes));
  auto texture = made(gpu.device.create_texture(
                          {label,
                           {info.width, info.height, 1},
                           1,
                           1,
                           gpu::TextureDimension::D2,
                           gpu::TextureFormat::Rgba8Unorm,
                           gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding}),
                      label);
  if (!texture) return std::unexpected(texture.error());
  auto view = made(texture->create_view({label}), label);
  if (!view) return std::unexpected(view.error());
  layer.texture_ = *texture;
  layer.view_ = *view;
  layer.start_ = t;
  return layer;
}

std::optional<PixelSize> VideoLayer::shown_size() const {
  if (!has_frame_) return std::nullopt;
  return PixelSize{planes_.width(), planes_.height()};
}

std::expected<bool, std::string> VideoLayer::advance(const gpu::Gpu& gpu, bool blocking, float t) {
  // The video's time begins with the first frame actually shown.
  if (!has_frame_) start_ = t;
  // Until the first upload start_ equals t, so the position asked for is 0.
  const double position = loop_position(source_.info().duration, start_, t);
  auto frame = blocking ? source_.frame_at(position) : source_.try_frame_at(position);
  if (!frame) return std::unexpected(frame.error().display());
  if (!*frame) return false;
  const ::video::Frame& got = **frame;
  // The planes were made for the size at opening and cannot take another.
  if (got.width != planes_.width() || got.height != planes_.height()) return std::unexpected("loop changed size");
  // Several calls can fall on one frame, and only a changed time is worth an upload.
  if (has_frame_ && got.pts == last_time_) return false;
  bool uploaded = planes_.upload(gpu.queue, got);
  if (!uploaded && blocking) {
    // Every staging buffer is still being copied from: an offline frame waits
    // for the GPU instead of showing an older picture.
    if (auto waited = gpu.wait(); !waited) return std::unexpected(waited.error().message);
    uploaded = planes_.upload(gpu.queue, got);
  }
  // last_time_ is not touched here, so the next call tries the upload again.
  if (!uploaded) return false;
  has_frame_ = true;
  last_time_ = got.pts;
  return true;
}

}  // namespace renderer::video
