#include "video/video_layer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "gpu_result.hpp"

namespace scenewright::video {

std::expected<void, std::string> check_video_size(const VideoInfo& info) {
  const auto fits = [](std::uint32_t side) { return side >= 1 && side <= kMaxVideoSide; };
  if (fits(info.width) && fits(info.height)) return {};
  return std::unexpected(fmt::format("loop size {}x{} is not supported", info.width, info.height));
}

double loop_position(std::uint64_t duration_100ns, float start, float t) {
  const double duration = static_cast<double>(duration_100ns) / 10'000'000.0;
  if (duration <= 0) return 0.0;
  return std::fmod(std::max(static_cast<double>(t) - static_cast<double>(start), 0.0), duration);
}

std::expected<VideoLayer, std::string> VideoLayer::create(const gpu::Gpu& gpu, const Nv12Converter& converter,
                                                          OpenedVideo video, const char* label, float t) {
  VideoLayer layer;
  layer.info_ = video.info;
  layer.source_ = std::move(video.source);
  auto planes = converter.texture(gpu, video.info.width, video.info.height, video.info.bt709, video.info.full_range);
  if (!planes) return std::unexpected(planes.error());
  layer.planes_ = std::move(*planes);
  auto texture = made(gpu.device.create_texture(
                          {label,
                           {video.info.width, video.info.height, 1},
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
  return PixelSize{info_.width, info_.height};
}

std::expected<bool, std::string> VideoLayer::advance(const gpu::Gpu& gpu, bool blocking, float t) {
  // The video's time begins with the first frame actually shown.
  if (!has_frame_) start_ = t;
  const double position = loop_position(info_.duration_100ns, start_, t);
  auto frame = blocking ? source_->frame_at(position) : source_->try_frame_at(position);
  if (!frame) return std::unexpected(frame.error());
  if (!*frame) return false;
  const VideoFrame& got = **frame;
  if (got.width != planes_.width || got.height != planes_.height) return std::unexpected("loop changed size");
  if (has_frame_ && got.time_100ns == last_time_) return false;
  if (auto uploaded = planes_.upload(gpu.queue, got); !uploaded) return std::unexpected(uploaded.error());
  has_frame_ = true;
  last_time_ = got.time_100ns;
  return true;
}

}  // namespace scenewright::video
