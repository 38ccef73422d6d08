// The two ways the Composer draws a frame once its inputs are settled: on the
// GPU compositor, or on the processor.
#include <fmt/format.h>

#include <array>

#include "frame_state.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/preview.hpp"
#include "player/frame/blend.hpp"
#include "player/frame/card.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/output.hpp"
#include "player/frame/yuv.hpp"

namespace player::compose {
namespace {

// The camera layer when it is not shown: one opaque black pixel over the frame.
constexpr std::array<std::uint8_t, 4> kBlackPixel{0, 0, 0, 255};

// Work durations are measured in real time whatever clock the player runs on.
using WorkClock = std::chrono::steady_clock;

double ms_since(WorkClock::time_point start) {
  return std::chrono::duration<double, std::milli>(WorkClock::now() - start).count();
}

BgraView view_of(const vcam_core::DecodedFrame& f) { return {f.data, f.width, f.height}; }

}  // namespace

std::optional<std::expected<bool, std::string>> Composer::compose_gpu(const vcam_core::DecodedFrame* camera,
                                                                      const vcam_core::DecodedFrame* clip,
                                                                      std::uint8_t clip_alpha, bool want_bgra,
                                                                      bool want_preview, const Treatment& t,
                                                                      FrameLocks& locks) {
  const bool phone = camera && camera->data.empty();
  const look::Green& green = camera_layer_.look().green;

  std::optional<std::string> draw_error;
  if (scene_) {
    const auto start = WorkClock::now();
    if (auto drawn = scene_->draw_gpu(*gpu_, phone ? nullptr : camera, named_cameras_, scene_window()); !drawn)
      draw_error = drawn.error();
    timings_.scene_ms = ms_since(start);
  } else {
    gpu_->scene_end(0);
  }

  BgraView picture{kBlackPixel, 1, 1};
  gpu_compositor::Transform place;  // identity: full frame, no turn, no crop
  if (t.layer_shown && camera) {
    picture = view_of(*camera);
    place = camera_layer_.transform();
  } else if (t.layer_shown) {
    picture = view_of(frame::standby_card());
  }

  {
    const auto start = WorkClock::now();
    place = room_effects(camera, t, place);
    timings_.effects_ms = ms_since(start);
  }

  std::optional<GpuClip> gpu_clip;
  bool clip_unchanged = false;
  if (clip) {
    gpu_clip = GpuClip{view_of(*clip), static_cast<float>(clip_alpha) / 255.0f};
    const ClipIdentity identity{clip->data.data(), clip->data.size(), clip->width, clip->height};
    clip_unchanged = last_clip_ == identity;
    last_clip_ = identity;
  } else {
    last_clip_.reset();
  }

  const bool surface_only = flags_.sink_takes_surfaces && !flags_.jpeg_preview_due && !want_preview;
  GpuFrameSettings settings;
  settings.surface_only = surface_only;
  settings.clip_green = clip_needs_key_;
  settings.clip_unchanged = clip_unchanged;
  settings.clip_light_on_black = clip_light_ == LightOnBlack::Yes;
  settings.cutout = t.kind == Treatment::Kind::Cutout;
  settings.clip_under_person = settings.cutout ? clip_cutout_ : true;
  if (t.kind == Treatment::Kind::ColourKey) settings.camera_key = green.params();
  gpu_->set_frame_settings(settings);

  if (locks.new_screen) {
    auto set = gpu_->set_backdrop(
        BgraView{locks.screen_frames->bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height});
    if (!set) return std::unexpected(set.error());
    screen_seq_ = locks.screen_frames->seq;
  }

  // The mask is in the camera picture's own orientation, as the layer samples it.
  if (mask_)
    gpu_->set_mask(PersonMask{mask_->alpha, mask_->size.width, mask_->size.height, mask_->strength});
  else
    gpu_->set_mask(std::nullopt);

  stinger_gpu();
  if (draw_error) {
    gpu_failed("GPU compose failed, using the CPU", *draw_error);
    return std::nullopt;
  }
  std::vector<std::uint8_t>* preview = want_preview ? &preview_ : nullptr;
  auto composed = t.layer_shown && phone
                      ? vram_phone(*gpu_, options_.phones.get(), camera->lane, place, gpu_clip, nv12_, preview)
                      : gpu_->compose(picture, place, gpu_clip, nv12_, preview);
  if (!composed) {
    gpu_failed("GPU compose failed, using the CPU", composed.error());
    return std::nullopt;
  }

  gpu_frame_drawn_ = true;
  lent_.reset();
  nv12_stale_ = false;
  if (!surface_only) {
    locks.release();
    blend_fade();
    if (want_bgra && !flags_.sink_takes_surfaces) {
      if (auto converted =
              frame::nv12_to_bgra(nv12_, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, bgra_);
          !converted)
        return std::unexpected(converted.error());
    }
  }
  return true;
}

frame::OutRows Composer::processor_target(bool want_bgra, bool stinger_shown) {
  // A stinger or a transition reworks the frame in the BGRA buffer afterwards.
  if (want_bgra && lender_ && !stinger_shown && !transition_) lent_ = lender_();
  if (lent_) return {lent_->bytes.data(), lent_->stride};
  bgra_.resize(frame::kBgraBytes);
  return frame::OutRows::packed(bgra_);
}

std::expected<bool, std::string> Composer::compose_cpu(const vcam_core::DecodedFrame* camera,
                                                       const vcam_core::DecodedFrame* clip,
                                                       std::uint8_t clip_alpha, bool want_bgra, bool want_preview,
                                                       const Treatment& t, FrameLocks& locks) {
  gpu_frame_drawn_ = false;
  if (locks.new_screen) {
    camera_layer_.cpu.backdrop = locks.screen_frames->bgra;
    screen_seq_ = locks.screen_frames->seq;
  }
  if (locks.screen.owns_lock()) locks.screen.unlock();

  // A phone picture held only on the GPU has no pixels here: the standby card stands in.
  const vcam_core::DecodedFrame* pixels = camera && !camera->data.empty() ? camera : nullptr;
  CpuScene scene;
  frame::CameraLayer* layer = &camera_layer_;
  if (scene_) {
    const auto start = WorkClock::now();
    scene = scene_->draw_cpu(pixels);
    timings_.scene_ms = ms_since(start);
    if (scene.layer) layer = scene.layer;
  }

  frame::FrameInputs in;
  in.camera = pixels;
  in.camera_shown = t.layer_shown;
  in.back = scene.back;
  const OverlaySlot& overlay = *options_.overlay;
  if (overlay_rows_seq_ != overlay.seq) {
    overlay_rows_ = frame::painted_rows(overlay.rgba, vcam_core::kOutputSize.width);
    overlay_rows_seq_ = overlay.seq;
  }
  in.overlay = overlay.rgba;
  in.overlay_rows = overlay_rows_;
  in.scene = scene.front;
  in.clip = {clip, clip_alpha,
             clip_light_ == LightOnBlack::Yes ? frame::ClipKey::LightOnBlack
             : clip_needs_key_               ? frame::ClipKey::Green
                                             : frame::ClipKey::None};
  auto ready = frame_layers_.prepare(in, *layer);
  if (!ready || !*ready) return ready;

  const std::span<const std::uint8_t> stinger = step_stinger_cpu();
  const bool want_nv12 = !flags_.nv12_on_demand || !want_bgra || flags_.jpeg_preview_due || transition_;
  lent_.reset();
  const frame::OutRows out = processor_target(want_bgra, !stinger.empty());
  if (want_nv12) nv12_.resize(frame::kNv12Bytes);
  frame_layers_.draw(out, want_nv12 ? nv12_.data() : nullptr);
  nv12_stale_ = !want_nv12;
  if (!stinger.empty())
    if (auto stung = blend_stinger_cpu(stinger, want_nv12); !stung) return std::unexpected(stung.error());

  locks.release();
  advance_transition(true);
  if (want_preview) downsample_rgba(out.data, out.stride, preview_);
  return true;
}

}  // namespace player::compose
