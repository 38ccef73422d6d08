// The GPU path: one compositor scene layer per part, pictures sent only
// when they changed, camera parts keyed and faded in and out.
#include <algorithm>

#include "parts.hpp"
#include "player/scene/blit.hpp"
#include "player/scene/show.hpp"

namespace player::scene {
namespace {

// Cameras fade in and out over a quarter of a second.
constexpr float kFadePerSecond = 4.0f;
// A camera whose frames stop changing this long counts as frozen.
constexpr std::chrono::milliseconds kFrozenAfter{500};

// Passed where a layer gets its place again but no new pixels.
gpu_compositor::ScenePicture no_picture() { return {}; }

}  // namespace

// Lives for one draw: follow_crop refers to draw_gpu_by's own parameter, so this must not be kept
// after that call returns.
struct SceneShow::GpuCameras {
  const vcam_core::DecodedFrame* host;
  std::span<const compose::NamedCamera> named;
  const std::optional<look::Window>& follow_crop;
};

// Layer i shows parts_[i], so the order of parts_ is the order of the layers. The first part that
// fails ends the draw with its error, before the closing scene_end.
std::expected<void, std::string> SceneShow::draw_gpu_by(compose::GpuCompositor& gpu,
                                                        const vcam_core::DecodedFrame* host,
                                                        std::span<const compose::NamedCamera> cameras,
                                                        std::optional<look::Window> follow_crop) {
  const Instant now = options_.clock->now();
  // A pts of 0 can't tell two frames apart, so such a frame counts as new on each draw. Otherwise
  // a changed pts or size makes it new. The version is what draw_camera_layer later compares to
  // notice a frozen camera.
  if (host && (host->pts == 0 || host->pts != host_pts_ || PixelSize{host->width, host->height} != host_size_)) {
    host_pts_ = host->pts;
    host_size_ = {host->width, host->height};
    ++host_version_;
  }
  // update() sets this after a reorder, when layers would still hold the pictures of the parts
  // formerly at their index. It has also zeroed gpu_seq, so the pictures are sent again below.
  if (dirty_) {
    dirty_ = false;
    gpu.scene_end(0);
  }
  std::vector<std::uint8_t> backs(parts_.size());
  std::ranges::transform(parts_, backs.begin(), [](const Part& p) { return std::uint8_t{p.back}; });
  gpu.scene_backs(backs);

  const GpuCameras sources{host, cameras, follow_crop};
  // Held over the whole loop because widgets read the feed while refreshing. Input mutexes are
  // taken inside it, the same order as in changed(); reversing it in one place could deadlock.
  std::lock_guard feed_lock(options_.feed->mutex);
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (auto drawn = draw_gpu_part(gpu, i, sources, now); !drawn) return drawn;
  gpu.scene_end(parts_.size());
  return {};
}

std::expected<void, std::string> SceneShow::draw_gpu_part(compose::GpuCompositor& gpu, std::size_t i,
                                                          const GpuCameras& cameras, Instant now) {
  Part& part = parts_[i];
  // Zeroing gpu_seq and forgetting the drawn widget make the part send a full picture when it
  // shows again, even if its content stayed the same.
  if (part.hidden || part.host) {
    gpu.scene_hide(i);
    part.gpu_seq = 0;
    if (auto* widget = std::get_if<Widget>(&part.src)) widget->forget_drawn();
    return {};
  }
  if (std::holds_alternative<CameraSrc>(part.src)) return draw_camera_layer(gpu, i, cameras, now);
  if (auto* widget = std::get_if<Widget>(&part.src)) {
    gpu_compositor::ScenePicture picture;
    // refresh() is true just when the raster was redrawn. Otherwise the picture stays empty and
    // the call carries the placement alone. Widgets have no sequence of their own, so gpu_seq is
    // counted up here.
    if (widget->refresh(options_.feed->feed, images_, now)) {
      ++part.gpu_seq;
      picture = {gpu_compositor::BgraFrame{widget->raster(), widget->size().w, widget->size().h}, part.gpu_seq};
    }
    return gpu.scene_layer(i, picture, true, part.place);
  }

  SharedInput& shared = *std::get<InputSrc>(part.src).input;
  std::lock_guard input_lock(shared.mutex);
  if (!shared.input || shared.input->gone()) {
    gpu.scene_hide(i);
    return {};
  }
  (void)shared.input->vram();
  const auto latest = shared.input->latest(now);
  // A picture whose rows run past its bytes is skipped for this frame.
  const bool fresh = latest && !latest->pixels.empty() && (latest->seq != part.gpu_seq || part.gpu_seq == 0) &&
                     rows_fit({latest->pixels, latest->w, latest->h, latest->stride});
  // The placement still goes out, so a still picture can be moved or turned.
  if (!fresh) return gpu.scene_layer(i, no_picture(), part.alpha, part.place);

  part.gpu_seq = latest->seq;
  // The fitted box depends on the content's shape, so it is worked out again before this picture
  // is sent with part.place.
  if (part.fit && (latest->w != part.content_w || latest->h != part.content_h)) {
    part.content_w = latest->w;
    part.content_h = latest->h;
    place_part(part);
  }
  // The frame is passed on without a stride, so rows must be tight. At 100 pixels wide with a
  // stride of 448, a row is 400 bytes and the copy drops 48 bytes of padding per row.
  const std::size_t row = std::size_t{latest->w} * 4;
  std::span<const std::uint8_t> bytes = latest->pixels.first(row * latest->h);
  if (latest->stride != row) {
    scratch_.resize(row * latest->h);
    for (std::uint32_t y = 0; y < latest->h; ++y)
      std::copy_n(latest->pixels.data() + std::size_t{y} * latest->stride, row, scratch_.data() + y * row);
    bytes = scratch_;
  }
  return gpu.scene_layer(i, {gpu_compositor::BgraFrame{bytes, latest->w, latest->h}, latest->seq}, part.alpha,
                         part.place);
}

std::expected<void, std::string> SceneShow::draw_camera_layer(compose::GpuCompositor& gpu, std::size_t i,
                                                              const GpuCameras& cameras, Instant now) {
  Part& part = parts_[i];
  CameraSrc& camera = std::get<CameraSrc>(part.src);
  const vcam_core::DecodedFrame* frame = cameras.host;
  std::uint64_t version = host_version_;
  bool takes_host = true;
  // A named camera that isn't in the list falls back to the host's frame and version;
  // camera_from_processor() tests for the same case.
  if (camera.source) {
    const auto named = std::ranges::find_if(
        cameras.named, [&](const compose::NamedCamera& c) { return c.source == *camera.source; });
    if (named != cameras.named.end()) {
      frame = named->frame;
      version = named->version;
      takes_host = false;
    }
  }
  // A copy, so the follow crop lasts for this draw and part.place keeps its own crop.
  gpu_compositor::Transform place = part.place;
  if (takes_host && frame && camera.follow && cameras.follow_crop) {
    const look::Window& crop = *cameras.follow_crop;
    place.crop = {static_cast<float>(crop.x), static_cast<float>(crop.y), static_cast<float>(crop.w),
                  static_cast<float>(crop.h)};
  }
  const std::optional<look::KeyParams> key = part.green ? std::optional(kSceneKey) : std::nullopt;
  // Zero on the first tick, so a new camera starts its fade on the second draw.
  const float dt =
      camera.last_tick ? std::chrono::duration<float>(now - *camera.last_tick).count() : 0.0f;
  camera.last_tick = now;

  if (frame && frame->is_bgra() && !frame->data.empty()) {
    auto sent = gpu.scene_layer_keyed(i, {gpu_compositor::BgraFrame{frame->data, frame->width, frame->height}, version},
                                      false, key, place);
    if (!sent) return sent;
    // Draws 50 ms apart change the opacity by 0.2, so a full fade takes five. A picture that stops
    // changing stays for 500 ms, then fades the same way.
    if (version == camera.last_version && camera.changed_at) {
      const bool frozen = now - *camera.changed_at >= kFrozenAfter;
      camera.opacity = frozen ? std::max(camera.opacity - kFadePerSecond * dt, 0.0f)
                              : std::min(camera.opacity + kFadePerSecond * dt, 1.0f);
    } else {
      camera.last_version = version;
      camera.changed_at = now;
      camera.opacity = std::min(camera.opacity + kFadePerSecond * dt, 1.0f);
    }
  } else {
    // With the time cleared, the next frame counts as a change even if its version equals the last
    // one.
    camera.changed_at.reset();
    camera.opacity = std::max(camera.opacity - kFadePerSecond * dt, 0.0f);
    // No new picture is sent, so the layer fades out on the one it already has.
    if (camera.opacity > 0)
      if (auto kept = gpu.scene_layer_keyed(i, no_picture(), false, key, place); !kept) return kept;
  }
  if (camera.opacity <= 0)
    gpu.scene_hide(i);
  else if (camera.opacity < 1)
    gpu.scene_fade(i, false, place, camera.opacity);
  return {};
}

}  // namespace player::scene
