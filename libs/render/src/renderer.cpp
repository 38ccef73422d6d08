#include "render/renderer.hpp"

#include <algorithm>

#include "render/frame_timing.hpp"
#include "or_exit.hpp"
#include "render/builtin_meshes.hpp"
#include "render/output_stage.hpp"

namespace show_render {
namespace {

using detail::or_exit;

std::uint32_t at_least_one(std::uint32_t size) { return std::max(size, 1u); }

}  // namespace

Renderer::Renderer(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height, const RenderOptions& options)
    : pipelines_(or_exit(create_scene_pipelines(gpu.device, gpu.queue, gpu.adapter))),
      scale_(std::clamp(options.scale, 1u, 4u)),
      density_(options.density),
      width_(at_least_one(width)),
      height_(at_least_one(height)) {
  for (auto& [name, mesh] : meshes::builtin_meshes()) {
    meshes_.emplace_back(or_exit(upload::upload_model(gpu.device, gpu.queue, pipelines_, std::move(mesh), name)));
  }
  for (SceneSlot& slot : slots_) slot.buffers = or_exit(create_scene_buffers(gpu.device, pipelines_, width_, height_));
  present_params_ = or_exit(
      gpu.device.create_buffer({"present", sizeof(Params), gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst}),
      "present");
  make_present_groups(gpu.device);
}

void Renderer::make_present_groups(const gpu::Device& device) {
  for (std::uint32_t on_screen : {0u, 1u}) {
    const gpu::TextureView& outgoing = slots_[1 - on_screen].buffers.ldr.view;
    const gpu::TextureView& incoming = slots_[on_screen].buffers.ldr.view;
    present_groups_[on_screen] = or_exit(device.create_bind_group({"post",
                                                                   &pipelines_.post_layout,
                                                                   {{0, gpu::BufferBinding{&present_params_}},
                                                                    {1, &pipelines_.linear_sampler},
                                                                    {2, &outgoing},
                                                                    {3, &incoming}}}),
                                         "post");
  }
}

void Renderer::resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height) {
  width = at_least_one(width);
  height = at_least_one(height);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  for (SceneSlot& slot : slots_) {
    slot.buffers.ldr = or_exit(create_ldr_target(gpu.device, width_, height_));
    slot.has_history = false;
    if (slot.post) {
      slot.post = or_exit(post::create_post_chain(gpu.device, pipelines_, slot.buffers.post, width_ * scale_,
                                                  height_ * scale_));
    }
  }
  make_present_groups(gpu.device);
}

void Renderer::set_text(const gpu::Gpu&, std::optional<show_core::text::Text> text) {
  if (!text && !text_) return;
  if (!text_) text_.emplace();
  text_->set(std::move(text));
}

void Renderer::wait_text(const gpu::Gpu&, std::span<const show_core::text::Text>) {
  // The layer builds no word meshes yet, so there is nothing to wait for.
  if (!text_) text_.emplace();
}

void Renderer::set_cine_timing(const gpu::Gpu& gpu, bool on) {
  if (on == timing_.has_value()) return;
  if (on) {
    timing_.emplace(or_exit(CineTiming::create(gpu), "pass timing"));
  } else {
    timing_.reset();
  }
}

void Renderer::clear_slot(std::uint32_t index) {
  SceneSlot& slot = slots_[index];
  slot.prep.reset();
  slot.clips.clear();
  slot.source.reset();
  slot.has_history = false;
}

std::uint8_t face_fx_state(std::span<const std::optional<FaceFxLevels>> faces) {
  for (const auto& active : faces) {
    if (!active) continue;
    if (active->effect_count == 0) return 255;
    if (active->grid <= 0.5f) return 0;
    return active->face > 0.5f ? 2 : 1;
  }
  return 255;
}

void Renderer::render(const gpu::Gpu& gpu, const show_core::features::MusicFrame& frame,
                      const gpu::TextureView& target) {
  perf::lap("");  // restarts the span clock when spans are on
  // The face-FX state is read only by the cinematic path, which no slot takes yet.
  perf::lap("prep");
  gpu::CommandEncoder encoder = gpu.device.create_command_encoder();
  frame_body(gpu, frame, encoder, target);
  perf::lap("encode");
  auto commands = or_exit(encoder.finish(), "frame");
  or_exit(gpu.queue.submit(commands), "frame");
  if (timing_) {
    if (!timing_->timer()) {
      timing_->proxy().submitted(gpu.queue);
    } else {
      timing_->timer()->map_timestamps();
    }
    timing_->poll();
  }
  perf::lap("submit");
}

void Renderer::frame_body(const gpu::Gpu& gpu, const show_core::features::MusicFrame& frame,
                          gpu::CommandEncoder& encoder, const gpu::TextureView& target) {
  swap_step(gpu, frame);
  const FadeStep step = crossfade_step(fade_, frame.time_s);
  if (step.clear_outgoing) clear_slot(1 - shown_);
  SceneSlot& on_screen = slots_[shown_];
  if (!step.running && !on_screen.shows_scene()) {
    update_clips(gpu.queue, on_screen.clips, frame.time_s);
    or_exit(composite_clips(encoder, pipelines_, gpu.device, on_screen.clips, target, target.format(), true));
    return;
  }
  // The text layer is updated by the cinematic path's pipelines, which no slot has yet.
  perf::lap("text");
  for (std::uint32_t index : choose_slots(fade_, step.running, shown_, slots_[1 - shown_].shows_scene())) {
    slot_frame(gpu, encoder, index, frame);
  }
  const Params params = present_params(fade_, step, width_, height_);
  or_exit(gpu.queue.write_buffer(present_params_, 0, std::as_bytes(std::span(&params, 1))), "present");
  perf::lap("draw");
  auto pipeline = or_exit(post::output_pipeline(pipelines_, gpu.device, OutKind::present(), target.format()));
  perf::lap("pipeline");
  post::draw_fullscreen(encoder, target, gpu::Color{0, 0, 0, 1}, pipeline, present_groups_[shown_]);
}

}  // namespace show_render
