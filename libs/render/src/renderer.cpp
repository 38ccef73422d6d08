/*
 * Creates the renderer and draws its frames from two scene slots. shown_ is the slot on screen and
 * 1 - shown_ the one fading out. render records a frame through frame_body, which advances the
 * fade, draws the chosen slots and presents both slot images to the target, and then submits it.
 * Helpers that return plain values report errors through made, so they have to run inside
 * detail::guarded, which turns a failure into the returned error.
 */
#include "render/detail/renderer_core.hpp"

#include <algorithm>
#include <utility>

#include "render/detail/cine/state.hpp"
#include "render/detail/classic/output_stage.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/face_fx_levels.hpp"
#include "render/detail/models/builtin_meshes.hpp"
#include "render/frame_timing.hpp"

namespace render {
namespace {

using classic::OutKind;
using detail::made;

// Keeps sizes at one or more, so a window of 0 by 0 becomes 1 by 1 and the aspect ratio does not
// divide by zero.
std::uint32_t at_least_one(std::uint32_t size) { return std::max(size, 1u); }

}  // namespace

std::expected<RendererCore, std::string> RendererCore::create(const gpu::Gpu& gpu, std::uint32_t width,
                                                              std::uint32_t height, const RenderOptions& options,
                                                              cine::CineSources cine_sources) {
  return detail::guarded([&] {
    RendererCore core;
    // A scale of 0 becomes 1 and a scale of 9 becomes 4. The post chains are built at the size
    // multiplied by this.
    core.scale_ = std::clamp(options.scale, 1u, 4u);
    core.density_ = options.density;
    core.clock_ = options.clock ? options.clock : base::system_clock();
    core.width_ = at_least_one(width);
    core.height_ = at_least_one(height);
    core.cine_sources_ = std::move(cine_sources);
    core.cine_share_ = options.cine_share ? options.cine_share : share_cine_pipelines();
    core.pipelines_ = made(classic::create_scene_pipelines(gpu.device, gpu.queue, gpu.adapter));
    // The built-in meshes go into meshes_ before any loaded model. load_elements uses the index
    // from builtin_mesh directly as a mesh slot, so the order here must match that index.
    for (auto& [name, mesh] : models::builtin_meshes()) {
      core.meshes_.emplace_back(made(models::upload_model(gpu.device, gpu.queue, core.pipelines_, std::move(mesh), name)));
    }
    for (SceneSlot& slot : core.slots_) {
      slot.buffers = made(classic::create_scene_buffers(gpu.device, core.pipelines_, core.width_, core.height_));
    }
    core.present_params_ = made(gpu.device.create_buffer({"present", sizeof(Params),
                                                          gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst}),
                                "present");
    // Needs the images of both slots, so it comes after the loop that creates their buffers.
    core.present_groups_ =
        core.present_groups(gpu.device, core.slots_[0].buffers.ldr.view, core.slots_[1].buffers.ldr.view);
    return core;
  });
}

// Makes one group for each choice of shown slot. With slot 0 on screen, binding 2 is the image of
// slot 1 and binding 3 that of slot 0. The groups refer to the slot images and have to be made
// again when those are replaced.
std::array<gpu::BindGroup, 2> RendererCore::present_groups(const gpu::Device& device, const gpu::TextureView& slot0,
                                                           const gpu::TextureView& slot1) const {
  const std::array<const gpu::TextureView*, 2> ldr{&slot0, &slot1};
  std::array<gpu::BindGroup, 2> groups;
  for (std::uint32_t on_screen : {0u, 1u}) {
    groups[on_screen] = made(device.create_bind_group({"post",
                                                       &pipelines_.post_layout,
                                                       {{0, gpu::BufferBinding{&present_params_}},
                                                        {1, &pipelines_.linear_sampler},
                                                        {2, ldr[1 - on_screen]},
                                                        {3, ldr[on_screen]}}}),
                             "post");
  }
  return groups;
}

std::expected<void, std::string> RendererCore::resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) {
  width = at_least_one(width);
  height = at_least_one(height);
  // Compared after the sizes are raised to one, so a repeated 0 by 0 resize also ends here and
  // keeps the slots' history.
  if (width == width_ && height == height_) return {};
  // Everything is made before anything is replaced, so a size the device
  // refuses leaves the renderer as it was.
  return detail::guarded([&] {
    std::array<GpuImage, 2> ldr;
    std::array<std::optional<classic::PostChain>, 2> chains;
    for (std::uint32_t index : {0u, 1u}) {
      ldr[index] = made(classic::create_ldr_target(gpu.device, width, height));
      // A slot without a post chain gets none here. set_scene makes one when a scene first needs
      // it.
      if (slots_[index].post) {
        chains[index] = made(classic::create_post_chain(gpu.device, pipelines_, slots_[index].buffers.post,
                                                     width * scale_, height * scale_));
      }
    }
    // Built from the new images while they are still local. This is the last step that can fail,
    // and what follows just stores and moves.
    present_groups_ = present_groups(gpu.device, ldr[0].view, ldr[1].view);
    width_ = width;
    height_ = height;
    for (std::uint32_t index : {0u, 1u}) {
      SceneSlot& slot = slots_[index];
      slot.buffers.ldr = std::move(ldr[index]);
      // The history was drawn at the old size, so the next frame must not build on it.
      slot.has_history = false;
      if (slot.post) slot.post = std::move(chains[index]);
    }
  });
}

void RendererCore::set_text(const gpu::Gpu& gpu, std::optional<core::text::TextCue> cue) {
  // Clearing a cue when there is no text layer needs no work, so no layer is created for it.
  if (!cue && !text_) return;
  if (!ensure_text_layer(gpu)) return;
  text_->set(std::move(cue));
  // A failure here comes back from the next frame's update, which tries again.
  if (cine_pipelines_) (void)text_->build_pipelines(gpu.device, cine::text::cine_layouts(*cine_pipelines_));
}

void RendererCore::wait_text(const gpu::Gpu& gpu, std::span<const core::text::Text> texts) {
  if (ensure_text_layer(gpu)) text_->wait(texts);
}

// Creates the text layer on first use. A failure is kept in text_failed_ for render to report, and
// since text_ stays empty, the next call tries again.
bool RendererCore::ensure_text_layer(const gpu::Gpu& gpu) {
  if (text_) return true;
  // Three buffers and a layout: only a device that can hardly make any object fails here.
  auto layer = cine::text::TextLayer::create(gpu.device);
  if (!layer) {
    text_failed_ = "text layer: " + layer.error();
    return false;
  }
  text_.emplace(std::move(*layer));
  return true;
}

// Raises its error through made, so it has to be called from within render's guarded block.
void RendererCore::update_text(const gpu::Gpu& gpu, const core::features::MusicFrame& frame) {
  if (!text_) return;
  const SceneSlot& on_screen = slots_[shown_];
  const core::scene::Scene* scene = on_screen.source ? on_screen.source->scene.get() : nullptr;
  // Kept in a local because update receives a pointer to it. Without cinematic pipelines that
  // pointer is null.
  const std::optional<cine::text::CineLayouts> layouts =
      cine_pipelines_ ? std::optional(cine::text::cine_layouts(*cine_pipelines_)) : std::nullopt;
  made(text_->update(gpu, layouts ? &*layouts : nullptr, frame, std::nullopt, scene));
}

std::expected<void, std::string> RendererCore::set_cine_timing(const gpu::Gpu& gpu, bool on) {
  // Asking for the current state changes nothing, so a running timer keeps its measurements.
  if (on == timing_.has_value()) return {};
  if (!on) {
    timing_.reset();
    return {};
  }
  return detail::guarded([&] { timing_.emplace(made(CineTiming::create(gpu), "pass timing")); });
}

// Empties a slot of its scene but keeps its buffers, post chain and cinematic resources, which the
// next scene in that slot uses again.
void RendererCore::clear_slot(std::uint32_t index) {
  SceneSlot& slot = slots_[index];
  slot.prep.reset();
  slot.clips.clear();
  slot.source.reset();
  slot.cine_scene.reset();
  slot.has_history = false;
}

void RendererCore::store_face_fx(const core::features::MusicFrame& frame) {
  SceneSlot& slot = slots_[shown_];
  if (!slot.shows_cinematic()) return;
  slot.cine->state->face_fx = face_fx_state(face_fx_levels(*slot.cine_scene, frame));
}

// The first active face decides and later ones are ignored. The result is 255 for no active face
// or no effects, 0 for a grid up to 0.5, and otherwise 2 or 1 by the face level. Grid 0.8 with
// face 0.6 gives 2, while grid 0.3 gives 0 whatever the face level is.
std::uint8_t face_fx_state(std::span<const std::optional<FaceFxLevels>> faces) {
  for (const auto& active : faces) {
    if (!active) continue;
    if (active->effect_count == 0) return 255;
    if (active->grid <= 0.5f) return 0;
    return active->face > 0.5f ? 2 : 1;
  }
  return 255;
}

std::expected<void, std::string> RendererCore::render(const gpu::Gpu& gpu,
                                                      const core::features::MusicFrame& frame,
                                                      const gpu::TextureView& target) {
  perf::lap("");  // restarts the span clock when spans are on
  // The face-FX state is read only by the cinematic path, which no slot takes yet.
  perf::lap("prep");
  auto drawn = detail::guarded([&] {
    gpu::CommandEncoder encoder = gpu.device.create_command_encoder();
    frame_body(gpu, frame, encoder, target);
    if (lyrics_) {
      made(lyrics_->draw_lyrics(gpu.device, gpu.queue, encoder, target, target.format(),
                                static_cast<float>(width_) / static_cast<float>(height_)));
    }
    perf::lap("encode");
    auto commands = made(encoder.finish(), "frame");
    made(gpu.queue.submit(commands), "frame");
    // Timestamps are asked for after the submit, since the commands that write them must be on the
    // queue first. Without a timer the proxy is told of the submit instead.
    if (timing_) {
      if (!timing_->timer()) {
        timing_->proxy().submitted(gpu.queue);
      } else {
        timing_->timer()->map_timestamps();
      }
      timing_->poll();
    }
    perf::lap("submit");
  });
  // The frame is drawn without the text; the failure is told once.
  if (drawn && text_failed_) return std::unexpected(*std::exchange(text_failed_, std::nullopt));
  return drawn;
}

void RendererCore::frame_body(const gpu::Gpu& gpu, const core::features::MusicFrame& frame,
                              gpu::CommandEncoder& encoder, const gpu::TextureView& target) {
  // Runs before fade_ and shown_ are read, so that whatever it changes counts in this same frame.
  swap_step(gpu, frame);
  const FadeStep step = crossfade_step(fade_, frame.time_s);
  // The outgoing slot is emptied on the step that ends the fade, so its scene is held no longer
  // than it is needed.
  if (step.clear_outgoing) clear_slot(1 - shown_);
  SceneSlot& on_screen = slots_[shown_];
  store_face_fx(frame);
  // With no scene and no fade, the clips are drawn straight onto the target, and the text update,
  // slot images and present pass are skipped.
  if (!step.running && !on_screen.shows_scene()) {
    update_clips(gpu.queue, on_screen.clips, frame.time_s);
    made(composite_clips(encoder, pipelines_, gpu.device, on_screen.clips, target, target.format(), true));
    return;
  }
  update_text(gpu, frame);
  perf::lap("text");
  // During a fade this is mostly one slot a frame. The other slot's image from an earlier frame is
  // still there for the present pass to mix.
  for (std::uint32_t index : choose_slots(fade_, step.running, shown_, slots_[1 - shown_].shows_scene())) {
    slot_frame(gpu, encoder, index, frame);
  }
  const Params params = present_params(fade_, step, width_, height_);
  // The queue write takes effect before the commands submitted later, so the present pass reads
  // this frame's values.
  made(gpu.queue.write_buffer(present_params_, 0, std::as_bytes(std::span(&params, 1))), "present");
  perf::lap("draw");
  auto pipeline = made(classic::output_pipeline(pipelines_, gpu.device, OutKind::present(), target.format()));
  perf::lap("pipeline");
  classic::draw_fullscreen(encoder, target, gpu::Color{0, 0, 0, 1}, pipeline, present_groups_[shown_]);
}

}  // namespace render
