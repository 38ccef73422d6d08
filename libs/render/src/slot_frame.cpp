// One slot's image for a frame: the classic HDR scene pass and post chain,
// with the slot's clip layers on top, or just the clips over black.
#include <algorithm>
#include <cmath>
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/visuals_frame.hpp"
#include "render/detail/classic/output_stage.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/frame/camera.hpp"
#include "render/detail/renderer_core.hpp"
#include "render/frame_timing.hpp"

namespace render {
namespace {

// Goes to composite_clips together with the slot's ldr view, so it has to name the format that
// view really has: a render pipeline can only draw to an attachment of its own colour format.
constexpr gpu::TextureFormat kLdrFormat = gpu::TextureFormat::Rgba16Float;

using detail::made;

// The span points into `value` and copies nothing, so it must be used up before the value goes
// away, as in the write_buffer calls in classic_frame.
template <typename T>
std::span<const std::byte> bytes_of(const T& value) {
  return std::as_bytes(std::span(&value, 1));
}

// The sky, then every drawable mesh instance range, then the particle systems.
void scene_pass(gpu::CommandEncoder& encoder, const classic::ScenePipelines& pipelines, const SceneSlot& slot,
                const std::vector<std::optional<models::MeshGpu>>& meshes) {
  const classic::PostChain& chain = *slot.post;
  gpu::RenderPassColorAttachment color{&chain.hdr.view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store,
                                       {0, 0, 0, 1}};
  // With multisampling the pass draws to the msaa texture and resolves into hdr; without it, it
  // draws to hdr directly. Either way the result ends up in chain.hdr.
  if (chain.msaa) {
    color.view = &chain.msaa->view;
    color.resolve_target = &chain.hdr.view;
  }
  gpu::RenderPassDepthAttachment depth{&chain.depth.view};
  auto pass = encoder.begin_render_pass({"scene", {color}, depth, std::nullopt});
  const classic::SceneBuffers& buffers = slot.buffers;
  // Group 0 is set once and stays bound across the three pipelines below, so their layouts must
  // agree on it.
  pass.set_bind_group(0, buffers.frame_group);
  pass.set_pipeline(pipelines.bg);
  pass.draw(3, 1);

  pass.set_pipeline(pipelines.mesh);
  // One instance buffer serves all the draws, each picking its range: a draw with first 10 and
  // count 3 uses instances 10, 11 and 12 for every part of its mesh. Only buffer 0 and the index
  // buffer change per mesh.
  pass.set_vertex_buffer(1, buffers.instances);
  for (const frame::Draw& draw : slot.draws) {
    // A model evicted or never loaded leaves its slot empty: its draw is skipped.
    if (draw.model_slot >= meshes.size() || !meshes[draw.model_slot] || draw.count == 0) continue;
    const models::MeshGpu& mesh = *meshes[draw.model_slot];
    pass.set_vertex_buffer(0, mesh.vertices);
    pass.set_index_buffer(mesh.indices, gpu::IndexFormat::Uint32);
    // Taking the shorter list keeps both indexes in range; a part without a material group is left
    // out.
    const std::size_t parts = std::min(mesh.parts.size(), mesh.material_groups.size());
    for (std::size_t k = 0; k < parts; ++k) {
      const models::Part& part = mesh.parts[k];
      pass.set_bind_group(1, mesh.material_groups[k]);
      pass.draw_indexed(part.index_count, draw.count, part.first_index, part.base_vertex, draw.first);
    }
  }

  pass.set_pipeline(pipelines.particles);
  // Replaces the material group that the mesh loop left at index 1, since the particle systems
  // bring their own data in group 2.
  pass.set_bind_group(1, pipelines.empty_group);
  for (std::size_t i = 0; i < slot.particle_list.size(); ++i) {
    const std::uint32_t count = slot.particle_list[i].misc[1];
    if (count == 0) continue;
    // The system at index i was written at i strides, so the offset counts skipped systems too:
    // index 2 sits at two strides even when system 1 has no particles. The stride must stay the
    // one classic_frame writes with.
    const auto offset = static_cast<std::uint32_t>(classic::kParticleSlotStride * i);
    pass.set_bind_group(2, buffers.particles_group, std::span(&offset, 1));
    pass.draw(6, count);
  }
  pass.end();
}

}  // namespace

// Packs the settings into four vectors of four floats, whose order the shader relies on. Trails
// are held to 0..0.95, so 1.2 goes in as 0.95. Width and height come without the render scale,
// which travels in c; height must not be zero, as it divides the aspect.
Post post_uniform(const core::scene::Post& settings, const core::features::MusicFrame& frame,
                  std::uint32_t scale, bool has_history, std::uint32_t width, std::uint32_t height) {
  Post post;
  post.a = {settings.bloom, std::clamp(settings.trails, 0.0f, 0.95f), settings.chroma, frame.kick};
  post.b = {static_cast<float>(settings.kaleido), settings.flash, settings.vignette, settings.grain};
  // Time becomes a whole count of sixtieths of a second, held at zero for negative times: 1.51 s
  // gives 90.6 and so 90.
  post.c = {settings.exposure, std::max(std::floor(frame.time_s * 60.0f), 0.0f), static_cast<float>(scale),
            has_history ? 1.0f : 0.0f};
  post.d = {static_cast<float>(width) / static_cast<float>(height), 1.0f, 0.0f, 0.0f};
  return post;
}

void RendererCore::slot_frame(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, std::uint32_t index,
                          const core::features::MusicFrame& frame) {
  SceneSlot& slot = slots_[index];
  perf::lap("draw");
  update_clips(gpu.queue, slot.clips, frame.time_s);
  perf::lap("clips");
  // A slot that wants the classic look but has no post chain yet falls through to the next test,
  // and in the end to the clips alone.
  if (slot.shows_classic() && slot.post) {
    classic_frame(gpu, encoder, slot, frame);
    if (!slot.clips.empty()) {
      made(composite_clips(encoder, pipelines_, gpu.device, slot.clips, slot.buffers.ldr.view, kLdrFormat, false));
    }
    return;
  }
  if (slot.shows_cinematic() && cine_pipelines_) {
    cinematic_frame(gpu, encoder, index, frame);
    if (!slot.clips.empty()) {
      made(composite_clips(encoder, pipelines_, gpu.device, slot.clips, slot.buffers.ldr.view, kLdrFormat, false));
    }
    return;
  }
  // Runs even with no clips, since nothing else has written the ldr view on this path. The
  // branches above can skip the call for an empty list because their scene has already filled the
  // view; they pass false so that it is kept.
  made(composite_clips(encoder, pipelines_, gpu.device, slot.clips, slot.buffers.ldr.view, kLdrFormat, true));
}

void RendererCore::cinematic_frame(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, std::uint32_t index,
                                   const core::features::MusicFrame& frame) {
  // slot.cine, slot.cine_scene and clock_ are dereferenced below, so they must be set whenever
  // shows_cinematic() is true; slot_frame itself only tests cine_pipelines_.
  SceneSlot& slot = slots_[index];
  slot.cine->state->quality = std::clamp(cine_level_, 0.25f, 1.0f);
  if (slot.source) slot.cine->state->world_name = slot.source->scene->name;
  const cine::text::TextLayer* text = text_ && text_->particles().updated ? &*text_ : nullptr;
  // The dance is posed before the frame uploads and splats it.
  if (dancers_ && stage_dance_) stage_dance_->drive(*dancers_, frame);
  cine::dancers::Dancers* dancers = dancers_ && stage_dance_ ? &*dancers_ : nullptr;
  // Only the shown slot is timed, and only while timing is on; a second slot drawn in the same
  // frame gets a null timer and stays out of the figures.
  gpu::PassTimer* timer = index == shown_ && timing_ && timing_->timer() ? &*timing_->timer() : nullptr;
  // The prewarm's frames are not the show's: they neither read the director
  // file nor touch the show's record, so a command written meanwhile waits
  // for the scene that goes live.
  std::optional<cine::drive::LentDirector> director;
  // The object is declared outside this block so that it lives on through the visuals_frame call
  // below and ends with the function.
  if (!prewarming_) {
    cine::drive::DriveState& drive = slot.cine->state->drive;
    director.emplace(director_, drive.files.director, drive.director_queue, slot.cine_scene->forced);
  }
  made(cine::visuals_frame({.view = {*slot.cine, *slot.cine_scene, *clock_},
                            .device = gpu.device,
                            .queue = gpu.queue,
                            .set = *cine_pipelines_,
                            .encoder = encoder,
                            .output = slot.buffers.ldr.view,
                            .width = width_,
                            .height = height_,
                            .requested_scale = scale_,
                            .music = frame,
                            .carry = cine_carry_,
                            .text = text,
                            .dancers = dancers,
                            .models = meshes_,
                            .timer = timer}));
}

void RendererCore::classic_frame(const gpu::Gpu& gpu, gpu::CommandEncoder& encoder, SceneSlot& slot,
                             const core::features::MusicFrame& frame) {
  const frame::PreparedScene& prep = *slot.prep;
  const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
  const frame::CameraState camera = frame::compute_scene_camera(prep, frame, aspect);
  // The scene uniform gets the scaled pixel size: 1920 by 1080 at scale 2 goes in as 3840 by 2160.
  // The camera's aspect needs no scale, since it cancels out.
  const Frame uniform = frame::fill_frame_uniform(prep, camera, frame, width_ * scale_, height_ * scale_,
                                                  static_cast<float>(scale_));
  classic::SceneBuffers& buffers = slot.buffers;
  made(gpu.queue.write_buffer(buffers.frame, 0, bytes_of(uniform)), "frame");
  const Post post = post_uniform(prep.scene.post, frame, scale_, slot.has_history, width_, height_);
  made(gpu.queue.write_buffer(buffers.post, 0, bytes_of(post)), "post");

  // Refills the three lists that the rest of the frame reads: instance_list is uploaded here,
  // draws and particle_list also steer scene_pass.
  frame::build_frame_instances(prep, frame, camera, buffers.instance_list, slot.draws, slot.particle_list);
  // Must come after the lists are built, as it needs their sizes, and before the writes, which
  // need room for all of them.
  made(classic::ensure_scene_capacity(gpu.device, pipelines_, buffers, buffers.instance_list.size(),
                                slot.particle_list.size()));
  if (!buffers.instance_list.empty()) {
    made(gpu.queue.write_buffer(buffers.instances, 0, std::as_bytes(std::span(buffers.instance_list))), "instances");
  }
  // Each system is written at its own stride instead of packed, because scene_pass binds it by a
  // dynamic offset, and such offsets must be aligned.
  for (std::size_t i = 0; i < slot.particle_list.size(); ++i) {
    made(gpu.queue.write_buffer(buffers.particles, classic::kParticleSlotStride * i, bytes_of(slot.particle_list[i])),
            "particles");
  }

  scene_pass(encoder, pipelines_, slot, meshes_);
  classic::run_post_chain(encoder, pipelines_, *slot.post, slot.accum_parity, buffers.ldr.view);
  // Flipped after the post chain has used it, so the value goes 0, 1, 0 from frame to frame.
  // has_history is likewise set only now: the post uniform of a first frame carries 0 and later
  // ones carry 1.
  slot.accum_parity = 1 - slot.accum_parity;
  slot.has_history = true;
}

}  // namespace render
