#include "player/engine/loop/studio_composer.hpp"

#include <fmt/core.h>

#include "player/compose/preview.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/jpeg.hpp"
#include "player/frame/output.hpp"
#include "player/frame/yuv.hpp"
#include "player/transition/transition.hpp"

namespace player::engine {
namespace {

constexpr std::uint32_t kJpegPreviewStep = 4;
constexpr int kShotQuality = 90;

}  // namespace

StudioComposer::StudioComposer(compose::ComposerOptions options, compose::StudioSources sources,
                               ComposerShares shares)
    : composer_(std::move(options)), studio_(composer_, std::move(sources)), shares_(std::move(shares)) {}

std::expected<bool, std::string> StudioComposer::compose(const ComposeInput& in) {
  bgra_from_read_back_ = false;
  vcam_core::VideoSink* sink = in.surface_lender;
  compose::FrameRequest request{
      .camera = in.camera,
      .clip = in.clip,
      .clip_alpha = in.clip_alpha,
      .want_bgra = in.want_bgra,
      .want_preview = in.want_preview,
      .clip_shares = {.pack = in.clip_shares.room_pack,
                      .ms = in.clip_shares.room_ms,
                      .cut_out = in.clip_shares.cut_out,
                      .blur = in.clip_shares.power_focus},
      .named_cameras = {},
      .flags = flags_,
      .lender = sink ? compose::PixelLender([sink] { return sink->acquire_pixels(); }) : nullptr,
  };
  if (!show_ || scene_cameras_.empty()) return composer_.compose(request);
  // The named cameras' frames are locked for this frame only.
  std::expected<bool, std::string> made = false;
  with_scene_frames(scene_cameras_, [&](std::vector<compose::NamedCamera> cameras) {
    request.named_cameras = cameras;
    made = composer_.compose(request);
  });
  return made;
}

void StudioComposer::set_loop_flags(bool sink_takes_surfaces, bool jpeg_preview_due) {
  flags_.sink_takes_surfaces = sink_takes_surfaces;
  flags_.jpeg_preview_due = jpeg_preview_due;
}

void StudioComposer::new_clip(bool needs_key, bool power_clip) { studio_.new_clip(needs_key, power_clip); }

void StudioComposer::live_source(const std::optional<std::string>& source_id, bool scene_key_changed,
                                 const transition::Transition& saved, const transition::SceneStinger& stinger) {
  if (!scene_key_changed) return;
  const std::optional<std::string_view> key =
      source_id ? std::optional<std::string_view>(*source_id) : std::nullopt;
  // The transition starts from the frame last shown, wherever it was drawn.
  composer_.ensure_nv12();
  composer_.ensure_bgra();
  composer_.set_transition(transition::start_switch(*shares_.next_transition, key, saved, stinger, composer_.nv12(), composer_.bgra(),
                                                    composer_.clock()->now()));
}

void StudioComposer::apply_settings(const setup::CameraSetup& setup) {
  studio_.camera_layer().set(setup.look());
  studio_.camera_effects().set_follow(setup.follow());
}

namespace {

gpu_compositor::ThumbSize size_of(TileKind kind) {
  return kind == TileKind::Thumbnails ? gpu_compositor::ThumbSize::Small : gpu_compositor::ThumbSize::Large;
}

}  // namespace

std::expected<compose::DrawnTiles, std::string> StudioComposer::draw_tiles(TileKind kind,
                                                                           std::span<const compose::TileJob> jobs) {
  return studio_.thumbnail_pass(size_of(kind), jobs);
}

void StudioComposer::drop_tiles(TileKind kind) { studio_.drop_thumbs(size_of(kind)); }

void StudioComposer::drop_transition() { composer_.set_transition(std::nullopt); }

bool StudioComposer::scene_shown() const { return show_ != nullptr; }

void StudioComposer::show_scene(const SceneRef& scene) {
  if (!scene) {
    show_ = nullptr;
    studio_.set_scene(nullptr);
    return;
  }
  if (show_ && show_->update(*scene)) return;
  auto next = scene::SceneShow::make(*scene, show_, donor_, scene::ShowOptions{.clock = composer_.clock(), .feed = shares_.scene_feed});
  show_ = next.get();
  studio_.set_scene(std::move(next));
}

std::vector<std::string> StudioComposer::scene_camera_sources() const {
  return show_ ? show_->camera_sources() : std::vector<std::string>{};
}

bool StudioComposer::gpu_frame_drawn() const { return composer_.gpu_frame_drawn(); }

std::expected<void, std::string> StudioComposer::present_surface(vcam_core::SurfaceHandle surface) {
  compose::GpuCompositor* gpu = composer_.gpu();
  if (!gpu || !composer_.gpu_frame_drawn())
    return std::unexpected(
        fmt::format("no GPU frame to draw into camera surface {:#x}", reinterpret_cast<std::uintptr_t>(surface)));
  return gpu->present(surface);
}

std::expected<void, std::string> StudioComposer::prepare_bytes(bool surface_case, vcam_core::PixelFormat format) {
  if (!composer_.gpu_frame_drawn()) {  // a processor frame: its buffer is filled on demand
    if (format == vcam_core::PixelFormat::Bgra) composer_.ensure_bgra();
    else composer_.ensure_nv12();
    return {};
  }
  // A GPU frame drawn for a surface only is read back now, when the surface path failed.
  if (surface_case && flags_.sink_takes_surfaces) {
    compose::GpuCompositor* gpu = composer_.gpu();
    if (!gpu) return std::unexpected(std::string("no GPU frame to read back"));
    if (auto read = gpu->read_back_last(composer_.nv12_buffer()); !read) return read;
  }
  if (format != vcam_core::PixelFormat::Bgra) return {};
  auto converted = frame::nv12_to_bgra(composer_.nv12(), vcam_core::kOutputSize.width, vcam_core::kOutputSize.height,
                                       read_back_bgra_);
  bgra_from_read_back_ = converted.has_value();
  return converted;
}

void StudioComposer::release_gpu() { composer_.release_gpu(); }

std::span<const std::uint8_t> StudioComposer::nv12() const { return composer_.nv12(); }
std::span<const std::uint8_t> StudioComposer::bgra() const {
  return bgra_from_read_back_ ? std::span<const std::uint8_t>(read_back_bgra_) : composer_.bgra();
}
std::span<const std::uint8_t> StudioComposer::preview() const { return composer_.preview(); }

std::expected<std::string, std::string> StudioComposer::preview_jpeg_base64() {
  composer_.ensure_nv12();
  return frame::preview_jpeg_base64(composer_.nv12(), vcam_core::kOutputSize.width, vcam_core::kOutputSize.height,
                                    kJpegPreviewStep);
}

ShotResult StudioComposer::shot(const vcam_core::DecodedFrame& camera) {
  vcam_core::DecodedFrame phone;  // a phone picture held only in its lane
  if (camera.data.empty() && !studio_.phone_picture(camera, phone))
    return std::unexpected(std::string("no camera picture"));
  std::vector<std::uint8_t> bgra, nv12;
  frame::FrameInputs in;
  in.camera = camera.data.empty() ? &phone : &camera;
  auto made = frame::compose_clip(bgra, nv12, in, studio_.camera_layer());
  if (!made) return std::unexpected(made.error());
  return frame::bgra_jpeg(bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, 1, kShotQuality);
}

std::span<const std::uint8_t> StudioComposer::standby_preview() { return compose::standby_preview(); }

}  // namespace player::engine
