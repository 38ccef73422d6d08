/*
 * Plays a room effects pack on the GPU compositor. frame() is the step for each picture: it sets
 * up a pack that is not the loaded one, passes on new video pictures, sets the grade for the given
 * time and returns the camera's place as the pack moves it. Running videos remember their layer by
 * index into loaded_, so videos_ and loaded_ must belong to the same pack whenever pictures are
 * fed. clear() takes the effects off the compositor, while forget() drops only the state held
 * here.
 */
#include "player/compose/fx_gpu.hpp"

#include <fmt/format.h>

#include <variant>

#include "base/log.hpp"
#include "player/roomfx/frame.hpp"
#include "player/roomfx/video_opener.hpp"

namespace player::compose {
namespace {

using gpu_compositor::FillMode;

// The picture stays unset here; upload() adds it for a fill that has a video.
Fill fill_of(const roomfx::FillLayer& layer) {
  Fill fill;
  fill.strength = layer.mix;
  fill.mode = layer.aura ? FillMode::FillWithAura : FillMode::Fill;
  if (layer.aura) {
    fill.aura_colour = layer.aura->color;
    fill.aura_width = layer.aura->width;
  }
  return fill;
}

FxClip fx_clip_of(const roomfx::ClipLayer& layer) {
  return FxClip{1.0f, layer.z == roomfx::ClipZ::Front, layer.blend == roomfx::Blend::Screen,
                layer.alpha == roomfx::ClipAlpha::Packed};
}

}  // namespace

PackOpener platform_pack_opener() {
  return [](const std::filesystem::path& dir) { return roomfx::video_opener(dir); };
}

// Scales the place about the origin, then shifts it. With s 2 and x and y -0.5, the rect {0.1,
// 0.2, 0.5, 0.5} becomes {-0.3, -0.1, 1, 1}. The other fields of the place are kept.
gpu_compositor::Transform moved(const gpu_compositor::Transform& place, const roomfx::Cam& cam) {
  gpu_compositor::Transform out = place;
  out.rect = {cam.x + place.rect[0] * cam.s, cam.y + place.rect[1] * cam.s, place.rect[2] * cam.s,
              place.rect[3] * cam.s};
  return out;
}

Grade grade_of(const roomfx::Grade& grade) {
  Grade g;
  g.lift = grade.lift;
  g.gamma = grade.gamma;
  g.gain = grade.gain;
  g.tint = grade.tint;
  g.tint_mix = grade.tint_mix;
  g.amount = grade.strength;
  switch (grade.target) {
    case roomfx::Target::Camera: g.mode = gpu_compositor::GradeTarget::PerLayer; break;
    case roomfx::Target::Frame: g.mode = gpu_compositor::GradeTarget::WholeFrame; break;
    case roomfx::Target::None: g.mode = gpu_compositor::GradeTarget::Off; break;
  }
  return g;
}

// Effect videos keep real time: a held clock advanced from their threads would move the loop's.
FxGpu::FxGpu(PackOpener opener, std::shared_ptr<base::ThreadKeeper> threads)
    : opener_(std::move(opener)), threads_(std::move(threads)), video_options_{.keeper = threads_.get()} {}

FxGpu::~FxGpu() = default;

// With loaded_ empty, the next frame() runs change() again and sets everything up anew, even for
// the same pack.
void FxGpu::forget() {
  videos_.clear();
  loaded_.reset();
}

void FxGpu::videos_off(GpuCompositor& gpu) {
  // The videos go before their targets are emptied, because their sinks write pictures into those
  // targets from other threads.
  videos_.clear();
  (void)gpu.fx_clip(0, std::nullopt);
  (void)gpu.fx_clip(1, std::nullopt);
  (void)gpu.set_fill(Fill{});
}

void FxGpu::clear(GpuCompositor& gpu) {
  // The layers are taken off once, on the first call after a pack was loaded; later calls only
  // reset the grade.
  if (loaded_) {
    loaded_.reset();
    gpu.set_lut(std::nullopt);
    (void)gpu.set_sprite(std::nullopt);
    gpu.set_lines({});
    videos_off(gpu);
  }
  gpu.set_grade(Grade{});
}

void FxGpu::change(GpuCompositor& gpu, const std::shared_ptr<const roomfx::Pack>& pack) {
  // The old pack's videos must be gone before new ones start, as both use the same slots and the
  // one fill target.
  videos_off(gpu);
  const fxvideo::Opener open = opener_(pack->dir);
  std::size_t clip_slot = 0;
  const roomfx::Lut* lut = nullptr;
  const roomfx::SpriteLayer* sprite = nullptr;
  for (std::size_t i = 0; i < pack->layers.size(); ++i) {
    const roomfx::Layer& layer = pack->layers[i];
    if (const auto* clip = std::get_if<roomfx::ClipLayer>(&layer); clip && clip_slot < kFxClipSlots) {
      // The layer index and the slot are counted apart: for the layers grade, clip, fill, clip,
      // the clips at 1 and 3 get slots 0 and 1. Clips beyond kFxClipSlots are not started.
      videos_.push_back({i, clip_slot++, fxvideo::Video::start(pack->dir / clip->src, open, video_options_)});
    } else if (const auto* fill = std::get_if<roomfx::FillLayer>(&layer)) {
      if (fill->src)
        videos_.push_back({i, gpu_compositor::kFillTarget, fxvideo::Video::start(pack->dir / *fill->src, open, video_options_)});
      (void)gpu.set_fill(fill_of(*fill));
    } else if (const auto* grade = std::get_if<roomfx::GradeLayer>(&layer); grade && !lut && grade->lut) {
      // The first LUT wins, as does the first sprite below. Both pointers look into the pack,
      // which the caller's pointer keeps alive.
      lut = &*grade->lut;
    } else if (const auto* halo = std::get_if<roomfx::SpriteLayer>(&layer); halo && !sprite) {
      sprite = halo;
    }
  }
  // Set even when the pack has no LUT, so that the previous pack's does not stay on; the sprite is
  // handled the same way.
  gpu.set_lut(lut ? std::optional(Lut{lut->rgba, lut->size}) : std::nullopt);
  const auto set = gpu.set_sprite(sprite ? std::optional(BgraView{sprite->bgra, sprite->width, sprite->height})
                                         : std::nullopt);
  if (!set) base::log_error(fmt::format("room effects: the halo did not load: {}", set.error()));
  // The pack counts as loaded even if the halo failed, so the setup is not repeated and logged on
  // each frame.
  loaded_ = pack;
}

std::expected<void, std::string> FxGpu::upload(GpuCompositor& gpu, const Running& running,
                                               const fxvideo::Frame& frame) {
  // Effect videos here always decode into memory.
  if (frame.data.empty()) return std::unexpected(std::string("pack frames in VRAM need Windows"));
  const BgraView picture{frame.data, frame.width, frame.height};
  const roomfx::Layer& layer = loaded_->layers[running.layer];
  if (const auto* clip = std::get_if<roomfx::ClipLayer>(&layer))
    return gpu.fx_clip(running.target, FxClipFrame{picture, fx_clip_of(*clip)});
  // std::get would throw for another layer type, but change() starts videos only for clip and fill
  // layers.
  Fill fill = fill_of(std::get<roomfx::FillLayer>(layer));
  fill.picture = picture;
  return gpu.set_fill(fill);
}

void FxGpu::feed_videos(GpuCompositor& gpu) {
  for (Running& running : videos_) {
    auto frame = running.video.take_new();
    // Without a new picture nothing is uploaded in this step.
    if (!frame) continue;
    if (auto uploaded = upload(gpu, running, *frame); !uploaded) {
      base::log_error(fmt::format("room effects: a pack video did not draw: {}", uploaded.error()));
      continue;
    }
    // The first picture has to go through upload(), which also passes the layer's blend or fill
    // settings. If it fails, or no direct target is given, the next picture comes this way again.
    if (running.sink_given) continue;
    // Later frames go straight into the texture from the video's own thread.
    if (auto target = gpu.fx_target(running.target)) {
      running.video.set_sink([write = std::move(*target)](const fxvideo::Frame& f) {
        return !f.data.empty() && write(f.data, f.width, f.height);
      });
      running.sink_given = true;
    }
  }
}

gpu_compositor::Transform FxGpu::frame(GpuCompositor& gpu, const std::shared_ptr<const roomfx::Pack>& pack,
                                       std::uint64_t ms, const gpu_compositor::Transform& camera,
                                       const BodyInputs& body) {
  // Packs are compared by pointer, so an equal pack in another object is set up afresh. The pack
  // must not be null, since it is read below.
  if (pack != loaded_) change(gpu, pack);
  feed_videos(gpu);
  const roomfx::FrameState state = roomfx::frame(*pack, ms);
  gpu.set_grade(grade_of(state.grade));
  if (follows_body(*pack)) {
    BodyInputs moved_body = body;
    // Body effects are worked out against the moved camera place, the same one returned below, so
    // that the halo and lines stay with the person as the pack moves the picture.
    moved_body.camera.place = moved(camera, state.camera);
    const BodyFx fx = body_fx(*pack, ms, moved_body);
    gpu.place_sprite(fx.halo ? std::optional(fx.halo->box) : std::nullopt, fx.halo ? fx.halo->alpha : 0.0f);
    gpu.set_lines(fx.lines);
    for (const HeldClip& clip : fx.clips) gpu.place_fx(clip.slot, clip.placed.box, clip.placed.alpha);
  }
  return moved(camera, state.camera);
}

}  // namespace player::compose
