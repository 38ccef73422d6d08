#include "player/compose/composer.hpp"

#include "frame_state.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>

#include "base/log.hpp"
#include "player/compose/preview.hpp"
#include "player/compose/shown.hpp"
#include "player/frame/card.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/output.hpp"
#include "player/frame/probe.hpp"
#include "player/frame/yuv.hpp"
#include "vcam_core/nv12.hpp"

namespace player::compose {

Composer::Composer(ComposerOptions options)
    : options_(std::move(options)),
      effects_(options_.vision, options_.show, options_.body),
      // Effect videos keep real time: a held clock advanced from their threads would move the loop's.
      fx_(options_.pack_opener) {}
Composer::~Composer() = default;

void Composer::new_clip(bool needs_key) { new_clip(needs_key, true); }

void Composer::new_clip(bool needs_key, bool power_clip) {
  clip_light_ = power_clip ? LightOnBlack::Unknown : LightOnBlack::No;
  clip_needs_key_ = needs_key;
}

bool Composer::ensure_gpu() {
  if (gpu_ || !gpu_wanted_) return gpu_ != nullptr;
  auto made = options_.make_gpu ? options_.make_gpu()
                                : std::unexpected(std::string("no GPU compositor in this build"));
  if (!made) {
    base::log_error(fmt::format("GPU compositor unavailable, using the CPU: {}", made.error()));
    gpu_wanted_ = false;
    return false;
  }
  gpu_ = std::move(*made);
  uploaded_overlay_seq_.reset();
  screen_seq_.reset();
  return true;
}

void Composer::release_gpu() {
  gpu_frame_drawn_ = false;
  fx_.forget();
  gpu_.reset();
}

void Composer::gpu_failed(std::string_view what, const std::string& error) {
  base::log_error(fmt::format("{}: {}", what, error));
  gpu_.reset();
  fx_.forget();
  gpu_wanted_ = false;
  screen_seq_.reset();
  gpu_frame_drawn_ = false;
}

void Composer::advance_transition(bool with_bgra) {
  if (!transition_) return;
  const std::span<std::uint8_t> bgra = with_bgra ? std::span<std::uint8_t>(bgra_) : std::span<std::uint8_t>();
  if (!transition_->apply(nv12_, bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height,
                          options_.clock.now(), &row_workers_))
    transition_.reset();
}

void Composer::blend_fade() { advance_transition(false); }

void Composer::ensure_nv12() {
  if (!nv12_stale_) return;
  nv12_stale_ = false;
  const frame::OutRows frame = lent_ ? frame::OutRows{lent_->bytes.data(), lent_->stride} : frame::OutRows::packed(bgra_);
  constexpr std::uint32_t width = vcam_core::kOutputSize.width, height = vcam_core::kOutputSize.height;
  nv12_.resize(frame::kNv12Bytes);
  vcam_core::bgra_to_nv12_planes({frame.data, frame.stride}, width, height, {nv12_.data(), width},
                                 {nv12_.data() + std::size_t{width} * height, width});
}

void Composer::ensure_bgra() {
  if (!lent_) return;
  bgra_.resize(frame::kBgraBytes);
  for (std::uint32_t y = 0; y < vcam_core::kOutputSize.height; ++y)
    std::memcpy(bgra_.data() + y * frame::kRowBytes, lent_->bytes.data() + y * lent_->stride, frame::kRowBytes);
  lent_.reset();
}

Composer::Treatment Composer::treatment(const vcam_core::DecodedFrame* camera) const {
  Treatment t;
  const look::Green& green = camera_layer_.look().green;
  if (scene_) {
    const HostBackground bg = scene_->host_background();
    t.layer_shown = bg != HostBackground::NoHost;
    if (camera && t.layer_shown && bg != HostBackground::Room) {
      t.kind = bg == HostBackground::Cutout ? Treatment::Kind::Cutout : Treatment::Kind::ColourKey;
      t.stage_wanted = true;
    }
    return t;
  }
  if (camera && green.on) {
    t.kind = green.cutout ? Treatment::Kind::Cutout : Treatment::Kind::ColourKey;
    t.stage_wanted = green.stage;
    if (!t.stage_wanted) t.screen = green.screen;
  }
  return t;
}

// The stage picture cannot be served here: every frame that wants it says so
// and goes on with an empty backdrop.
std::expected<void, std::string> Composer::follow_stage_picture(const Treatment& t) {
  if (!t.stage_wanted) return {};
  base::log_error("stage picture unavailable: stage picture needs Windows");
  camera_layer_.cpu.backdrop.clear();
  if (gpu_) return gpu_->set_backdrop(std::nullopt);
  return {};
}

std::expected<void, std::string> Composer::follow_screen(const Treatment& t, FrameLocks& locks) {
  if (t.screen != screen_display_) {
    screen_feed_.reset();
    if (t.screen && options_.start_screen) screen_feed_ = options_.start_screen(*t.screen);
    screen_display_ = t.screen;
    screen_seq_.reset();
    camera_layer_.cpu.backdrop.clear();
    if (gpu_)
      if (auto cleared = gpu_->set_backdrop(std::nullopt); !cleared) return cleared;
  }
  if (screen_feed_) {
    ScreenFrames& frames = screen_feed_->frames();
    locks.screen = std::unique_lock(frames.mutex);
    locks.screen_frames = &frames;
    locks.new_screen = frames.seq != 0 && frames.bgra.size() == frame::kBgraBytes && screen_seq_ != frames.seq;
  }
  return {};
}

std::expected<bool, std::string> Composer::compose(const vcam_core::DecodedFrame* camera,
                                                   const vcam_core::DecodedFrame* clip, std::uint8_t clip_alpha,
                                                   bool want_bgra, bool want_preview) {
  const std::shared_ptr<OverlaySlot>& overlay = options_.overlay;
  if (!camera && !clip) {
    std::lock_guard lock(overlay->mutex);
    if (overlay->rgba.empty()) return false;
  }
  gap_stats_.frame(options_.clock.now());
  stinger_stepped_ = false;

  if (clip_light_ == LightOnBlack::Unknown && clip) {
    switch (frame::light_on_black(*clip)) {
      case frame::LightOnBlack::Yes: clip_light_ = LightOnBlack::Yes; break;
      case frame::LightOnBlack::No: clip_light_ = LightOnBlack::No; break;
      case frame::LightOnBlack::Undecided: break;
    }
  }

  ensure_gpu();
  const Treatment t = treatment(camera);
  camera = camera_stages(camera, clip != nullptr, t);

  if (camera)
    set_shown(Shown{camera_layer_.window(), camera->width, camera->height, camera_layer_.look()});
  else
    set_shown(std::nullopt);

  if (auto ok = follow_stage_picture(t); !ok) return std::unexpected(ok.error());
  FrameLocks locks;
  if (auto ok = follow_screen(t, locks); !ok) return std::unexpected(ok.error());

  locks.overlay = std::unique_lock(overlay->mutex);
  if (gpu_ && uploaded_overlay_seq_ != overlay->seq) {
    gpu_->set_overlay(overlay->rgba);
    uploaded_overlay_seq_ = overlay->seq;
  }

  if (gpu_) {
    if (auto made = compose_gpu(camera, clip, clip_alpha, want_bgra, want_preview, t, locks)) return *made;
  }
  return compose_cpu(camera, clip, clip_alpha, want_bgra, want_preview, t, locks);
}

}  // namespace player::compose
