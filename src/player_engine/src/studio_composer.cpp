/*
 * Fits the studio composer to the player's loop. Updates arrive as typed settings: some are kept
 * here or become a transition or a scene, and the rest go on to the inner composer. A composed
 * frame can then be presented to a surface, or read as bytes once `prepare_bytes` has filled the
 * buffer for the wanted format. `show_` is a plain pointer to the show handed to the inner
 * composer, so both must change together.
 */
#include "player_engine/loop/studio_composer.hpp"

#include <fmt/core.h>

#include "player/compose/preview.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/jpeg.hpp"
#include "player/frame/output.hpp"
#include "player/frame/yuv.hpp"
#include "player/transition/transition.hpp"

namespace player_engine {
namespace {

constexpr std::uint32_t kJpegPreviewStep = 4;
constexpr int kShotQuality = 90;

}  // namespace

StudioComposer::StudioComposer(player::compose::ComposerOptions options, player::compose::StudioSources sources,
                               ComposerShares shares)
    : composer_(std::move(options)), studio_(composer_, std::move(sources)), shares_(std::move(shares)) {}

std::expected<bool, std::string> StudioComposer::compose(player::compose::Frame frame) {
  // The converted copy belongs to an earlier frame, so `bgra()` has to use the composer's own
  // buffer until `prepare_bytes` converts again.
  bgra_from_read_back_ = false;
  // The byte buffers are filled on demand (`prepare_bytes`).
  frame.flags.nv12_on_demand = true;
  // Kept because `frame` is moved away below, while `prepare_bytes` later asks whether the sink
  // takes surfaces.
  flags_ = frame.flags;
  if (!show_ || scene_cameras_.empty()) return composer_.compose(std::move(frame));
  // The named cameras' frames are locked for this frame only.
  std::expected<bool, std::string> made = false;
  with_scene_frames(scene_cameras_, [&](std::vector<player::compose::NamedCamera> cameras) {
    frame.named_cameras = cameras;
    made = composer_.compose(std::move(frame));
  });
  return made;
}

void StudioComposer::update(const player::compose::Settings& settings) {
  if (const auto* live = settings.as<LiveSource>()) return live_source(*live);
  if (settings.as<DropTransition>()) return composer_.set_transition(std::nullopt);
  if (const auto* shown = settings.as<ShowScene>()) return show_scene(shown->scene);
  if (const auto* share = settings.as<ShareInputs>()) {
    donor_ = share->donor;
    return;
  }
  if (const auto* cameras = settings.as<SceneCameras>()) {
    scene_cameras_ = cameras->cameras;
    return;
  }
  composer_.update(settings);
}

void StudioComposer::live_source(const LiveSource& live) {
  if (!live.scene_key_changed) return;
  const std::optional<std::string_view> key =
      live.source_id ? std::optional<std::string_view>(*live.source_id) : std::nullopt;
  // The transition starts from the frame last shown, wherever it was drawn.
  composer_.ensure_nv12();
  composer_.ensure_bgra();
  composer_.set_transition(player::transition::start_switch(*shares_.next_transition, key, live.saved, live.stinger,
                                                            composer_.nv12(), composer_.bgra(),
                                                            composer_.clock()->now()));
}

namespace {

// The small size is for `Thumbnails` alone; `Wall` and whatever else is passed get the large one.
gpu_compositor::ThumbSize size_of(TileKind kind) {
  return kind == TileKind::Thumbnails ? gpu_compositor::ThumbSize::Small : gpu_compositor::ThumbSize::Large;
}

}  // namespace

std::expected<player::compose::DrawnTiles, std::string> StudioComposer::draw_tiles(
    TileKind kind, std::span<const player::compose::TileJob> jobs) {
  return studio_.thumbnail_pass(size_of(kind), jobs);
}

void StudioComposer::drop_tiles(TileKind kind) { studio_.drop_thumbs(size_of(kind)); }

bool StudioComposer::scene_shown() const { return show_ != nullptr; }

void StudioComposer::show_scene(const SceneRef& scene) {
  if (!scene) {
    // Cleared along with the composer's scene, because this pointer does not keep the show alive.
    show_ = nullptr;
    composer_.update(player::compose::ShownScene{});
    return;
  }
  // The running show is first asked to take the changed scene in place; a new one is built only
  // when it declines.
  if (show_ && show_->update(*scene)) return;
  // The old show is an input of `make` and must still be alive there, so the composer gets its
  // replacement only after the new show exists.
  auto next = player::scene::SceneShow::make(*scene, show_, donor_, player::scene::ShowOptions{.clock = composer_.clock(), .feed = shares_.scene_feed});
  show_ = next.get();
  composer_.update(player::compose::ShownScene{std::move(next)});
}

std::vector<std::string> StudioComposer::scene_camera_sources() const {
  return show_ ? show_->camera_sources() : std::vector<std::string>{};
}

bool StudioComposer::gpu_frame_drawn() const { return composer_.gpu_frame_drawn(); }

std::expected<void, std::string> StudioComposer::present_surface(vcam_core::SurfaceHandle surface) {
  player::compose::GpuCompositor* gpu = composer_.gpu();
  // A frame made on the processor leaves no GPU drawing to present. The caller then gets an error
  // and can ask `prepare_bytes` for the same frame instead.
  if (!gpu || !composer_.gpu_frame_drawn())
    return std::unexpected(
        fmt::format("no GPU frame to draw into camera surface {:#x}", reinterpret_cast<std::uintptr_t>(surface)));
  return gpu->present(surface);
}

// Makes the last frame readable through `nv12()` or `bgra()`. A processor frame fills just the
// buffer asked for. A GPU frame goes by way of NV12, so a BGRA request after a failed surface
// takes two steps, the read-back and then the conversion.
std::expected<void, std::string> StudioComposer::prepare_bytes(bool surface_case, vcam_core::PixelFormat format) {
  if (!composer_.gpu_frame_drawn()) {  // a processor frame: its buffer is filled on demand
    if (format == vcam_core::PixelFormat::Bgra) composer_.ensure_bgra();
    else composer_.ensure_nv12();
    return {};
  }
  // A GPU frame drawn for a surface only is read back now, when the surface path failed.
  if (surface_case && flags_.sink_takes_surfaces) {
    player::compose::GpuCompositor* gpu = composer_.gpu();
    if (!gpu) return std::unexpected(std::string("no GPU frame to read back"));
    // The read-back goes into the composer's own buffer, where `nv12()` and the conversion below
    // find it.
    if (auto read = gpu->read_back_last(composer_.nv12_buffer()); !read) return read;
  }
  if (format != vcam_core::PixelFormat::Bgra) return {};
  auto converted = player::frame::nv12_to_bgra(composer_.nv12(), vcam_core::kOutputSize.width,
                                               vcam_core::kOutputSize.height, read_back_bgra_);
  // Stays false after a failed conversion, so `bgra()` does not hand out a half-made buffer.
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
  // The picture is encoded from NV12, which may not have been filled yet for this frame.
  composer_.ensure_nv12();
  return player::frame::preview_jpeg_base64(composer_.nv12(), vcam_core::kOutputSize.width,
                                            vcam_core::kOutputSize.height, kJpegPreviewStep);
}

// Draws the given camera frame by itself, whatever the last composed frame shows. It is encoded
// with step 1, where the JPEG preview uses step 4.
ShotResult StudioComposer::shot(const vcam_core::DecodedFrame& camera) {
  auto bgra = studio_.camera_alone(camera);
  if (!bgra) return std::unexpected(bgra.error());
  return player::frame::bgra_jpeg(*bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, 1, kShotQuality);
}

std::span<const std::uint8_t> StudioComposer::standby_preview() { return player::compose::standby_preview(); }

}  // namespace player_engine
