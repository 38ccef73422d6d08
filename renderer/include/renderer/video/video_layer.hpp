#pragma once
// A playing video (the loop or the shield): its source, its NV12 planes and
// the RGB picture the composite shows. It loops for good from the first
// frame actually shown. Main thread only.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "gpu/gpu.hpp"
#include "renderer/layer_plan.hpp"
#include "renderer/video/video_opener.hpp"
#include "video/gpu/nv12.hpp"

namespace renderer::video {

// Largest width or height of a loop or shield video.
inline constexpr std::uint32_t kMaxVideoSide = 4096;

// Whether a video of this size can be shown; the refusal text otherwise.
std::expected<void, std::string> check_video_size(const ::video::VideoInfo& info);

// Seconds into a video of `duration_100ns` at stage time `t` for a layer
// started at `start`: looping with no gap, 0 for good when it has no length.
double loop_position(std::int64_t duration_100ns, float start, float t);

class VideoLayer {
 public:
  // The layer of `video` with an RGB target labelled `label`, starting at `t`.
  static std::expected<VideoLayer, std::string> create(const gpu::Gpu& gpu,
                                                       const ::video::gpu::Nv12Converter& converter,
                                                       OpenedVideo video, const char* label, float t);

  // Uploads the frame for stage time `t`: true when a new frame was
  // uploaded, false when the last one stays (also while the GPU still copies
  // the earlier ones: the next call tries again), or the video's error text.
  // `blocking` waits for the frame to be decoded and for the GPU to free a
  // staging buffer for it.
  std::expected<bool, std::string> advance(const gpu::Gpu& gpu, bool blocking, float t);

  const ::video::gpu::Nv12Texture& planes() const { return planes_; }
  const gpu::TextureView& picture() const { return view_; }
  const gpu::Texture& picture_texture() const { return texture_; }
  // Present once a frame has been uploaded.
  std::optional<PixelSize> shown_size() const;
  float start() const { return start_; }

 private:
  VideoLayer(OpenedVideo source, ::video::gpu::Nv12Texture planes)
      : source_(std::move(source)), planes_(std::move(planes)) {}

  OpenedVideo source_;
  ::video::gpu::Nv12Texture planes_;
  gpu::Texture texture_;
  gpu::TextureView view_;
  float start_ = 0.0f;
  bool has_frame_ = false;
  std::int64_t last_time_ = 0;
};

}  // namespace renderer::video
