/*
 * Turns draw requests into GPU commands, keeping the choice of what to draw apart from the
 * recording. World and model requests first become lists of indexed draws, with entries that
 * cannot or should not be drawn left out, and are then recorded into a render pass the caller has
 * opened with its pipeline set. The full-screen, coverage and text particle functions open and end
 * passes of their own, so no other pass may be open on the encoder when they run. Coverage
 * textures live in the caller's state between frames and are made again when the size changes.
 */
#include "render/detail/cine/passes.hpp"

#include <algorithm>

#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

constexpr std::uint32_t kTextGroupSize = 256;
// Largest x count text_particle_workgroups returns; groups beyond it spill into y.
constexpr std::uint32_t kMaxGroupsX = 65535;

// The parameters follow the order of the mesh tables, not that of IndexedDraw. Most are integers
// of one type, so a swapped pair would still compile; this is the one place where the orders meet.
IndexedDraw draw_of(std::uint32_t first_index, std::uint32_t index_count, std::int32_t base_vertex,
                    std::uint32_t first_instance, std::uint32_t instance_count) {
  return {index_count, instance_count, first_index, base_vertex, first_instance};
}

void record(gpu::RenderPassEncoder& pass, const IndexedDraw& d) {
  pass.draw_indexed(d.index_count, d.instance_count, d.first_index, d.base_vertex, d.first_instance);
}

// Classes 1 and 2 each have a switch; any other class is drawn whatever the switches say.
bool class_drawn(std::uint8_t draw_class, DrawSwitches switches) {
  if (draw_class == 1) return switches.class1;
  if (draw_class == 2) return switches.class2;
  return true;
}

CoverageTextures coverage_textures(const gpu::Device& device, const classic::CoveragePipeline& pipeline,
                                   gpu::TextureFormat depth_format, std::uint32_t width, std::uint32_t height) {
  using enum gpu::TextureUsageBit;
  CoverageTextures t;
  t.mask = detail::make_target(device, "cine coverage", width, height, 1, gpu::TextureFormat::R8Unorm,
                               CopySrc | TextureBinding | RenderAttachment);
  // The coverage shader samples this copy rather than the scene's depth. It takes the scene's
  // format because a texture copy needs matching formats on both sides.
  t.depth_copy = detail::make_target(device, "cine coverage depth", width, height, 1, depth_format,
                                     CopyDst | TextureBinding);
  t.group = detail::made(
      device.create_bind_group({"cine coverage", &pipeline.layout, {{0, &t.depth_copy.view}}}), "cine coverage");
  // Recorded so that coverage_pass can tell when the frame size no longer fits.
  t.width = width;
  t.height = height;
  return t;
}

}  // namespace

void full_screen_pass(gpu::CommandEncoder& encoder, const gpu::BindGroup& frame_group, const gpu::TextureView& target,
                      const gpu::RenderPipeline& pipeline, const gpu::BindGroup& io_group, PassLoad load,
                      std::optional<gpu::PassTimestampWrites> timing) {
  // An empty load keeps what the target holds; a colour clears the target to it first. In the
  // first case the clear value is only a filler.
  gpu::RenderPassColorAttachment colour{&target, nullptr, load ? gpu::LoadOp::Clear : gpu::LoadOp::Load,
                                        gpu::StoreOp::Store, load.value_or(gpu::Color{})};
  auto pass = encoder.begin_render_pass({{}, {colour}, std::nullopt, timing});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, frame_group);
  pass.set_bind_group(1, io_group);
  pass.draw(3, 1);
  pass.end();
}

std::vector<IndexedDraw> world_mesh_draws(std::span<const DrawRange> table, std::span<const WorldDraw> draws) {
  std::vector<IndexedDraw> out;
  for (const WorldDraw& draw : draws) {
    // The mesh is compared at its full width before it is narrowed to index the table, so a number
    // past the end is skipped and cannot wrap to a valid entry.
    if (draw.instance_count == 0 || draw.mesh >= table.size()) continue;
    const DrawRange& range = table[static_cast<std::size_t>(draw.mesh)];
    out.push_back(draw_of(range.first_index, range.index_count, static_cast<std::int32_t>(range.base_vertex),
                          draw.first_instance, draw.instance_count));
  }
  return out;
}

// The caller sets the pipeline, whose buffers must match world_vertex_layout: vertices in slot 0,
// instances in slot 1. The table's ranges index into the one shared index buffer.
void draw_world_meshes(gpu::RenderPassEncoder& pass, const CinePipelines& set, const gpu::Buffer& instances,
                       std::span<const WorldDraw> draws) {
  pass.set_vertex_buffer(0, set.vertices);
  pass.set_vertex_buffer(1, instances);
  pass.set_index_buffer(set.indices, gpu::IndexFormat::Uint32);
  for (const IndexedDraw& draw : world_mesh_draws(set.shape_draws, draws)) record(pass, draw);
}

// Pairs each draw with its item's index, because skipped items make positions in the result differ
// from those in the request: if item 1 of three is dropped, the result carries 0 and 2.
std::vector<std::pair<std::size_t, IndexedDraw>> model_draws(const ModelDrawRequest& request) {
  std::vector<std::pair<std::size_t, IndexedDraw>> out;
  for (std::size_t i = 0; i < request.items.size(); ++i) {
    const ModelItem& item = request.items[i];
    if (item.model >= request.models.size()) continue;
    const CineModel& model = request.models[static_cast<std::size_t>(item.model)];
    if (model.vertices == nullptr || item.sub_mesh >= model.sub_meshes.size() || item.instance_count == 0) continue;
    // An item past the end of the class list has no class and is not subject to the switches.
    if (i < request.classes.size() && !class_drawn(request.classes[i], request.switches)) continue;
    if (request.filter && !request.filter(i)) continue;
    const SubMesh& range = model.sub_meshes[static_cast<std::size_t>(item.sub_mesh)];
    out.emplace_back(i, draw_of(range.first_index, range.index_count, range.base_vertex, item.first_instance,
                                item.instance_count));
  }
  return out;
}

void draw_models(gpu::RenderPassEncoder& pass, const ModelDrawRequest& request, const gpu::Buffer& instances,
                 const gpu::Buffer& fallback, std::span<const gpu::BindGroup> groups) {
  pass.set_vertex_buffer(1, instances);
  for (const auto& [item, draw] : model_draws(request)) {
    const ModelItem& drawn = request.items[item];
    const CineModel& model = request.models[static_cast<std::size_t>(drawn.model)];
    // The groups are indexed by item, not by position among the draws, so a list that is not empty
    // must reach the highest item drawn. An empty list leaves group 1 untouched.
    if (!groups.empty()) pass.set_bind_group(1, groups[item]);
    // An item's own vertices replace the model's, but the model's indices are still used, so both
    // must number the vertices alike.
    pass.set_vertex_buffer(0, drawn.vertices ? *drawn.vertices : *model.vertices);
    // The model vertex layout declares slot 2, so a model without a second buffer still needs one
    // bound there.
    pass.set_vertex_buffer(2, model.second ? *model.second : fallback);
    pass.set_index_buffer(*model.indices, gpu::IndexFormat::Uint32);
    record(pass, draw);
  }
}

std::expected<void, std::string> coverage_pass(CoverageState& state, const gpu::Device& device,
                                               gpu::CommandEncoder& encoder, const gpu::Texture& scene_depth,
                                               std::uint32_t width, std::uint32_t height) {
  if (!state.textures || state.textures->width != width || state.textures->height != height) {
    auto made = detail::guarded(
        [&] { return coverage_textures(device, state.pipeline, scene_depth.format(), width, height); });
    // The old textures stay in place when the new ones fail, since the state is assigned only
    // after success.
    if (!made) return std::unexpected(made.error());
    state.textures = std::move(*made);
  }
  CoverageTextures& t = *state.textures;
  // A copy cannot be recorded inside a pass, so it comes before the mask pass begins, and the mask
  // is then drawn from this frame's depth.
  encoder.copy_texture_to_texture({&scene_depth}, {&t.depth_copy.texture}, {width, height, 1});
  gpu::RenderPassColorAttachment mask{&t.mask.view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}};
  auto pass = encoder.begin_render_pass({"cine coverage", {mask}, std::nullopt, std::nullopt});
  pass.set_pipeline(state.pipeline.pipeline);
  pass.set_bind_group(0, t.group);
  pass.draw(3, 1);
  pass.end();
  return {};
}

std::optional<std::array<std::uint32_t, 3>> text_particle_workgroups(std::uint32_t count) {
  if (count == 0) return std::nullopt;
  // Rounds up without adding to count first, which could overflow near the top of the range: 1000
  // particles give 3 full groups and one for the remaining 232.
  const std::uint32_t groups = count / kTextGroupSize + (count % kTextGroupSize != 0 ? 1 : 0);
  const std::uint32_t x = std::min(groups, kMaxGroupsX);
  // x is at least 1 because count is not zero. 20,000,000 particles need 78,125 groups, which
  // become 65,535 by 2: more groups run than are needed, so indices past the count do occur.
  return std::array<std::uint32_t, 3>{x, groups / x + (groups % x != 0 ? 1 : 0), 1};
}

void dispatch_text_particles(gpu::CommandEncoder& encoder, const TextParticles& text, const gpu::BindGroup& frame_group,
                             const gpu::BindGroup& particles_group) {
  const auto groups = text_particle_workgroups(text.count);
  // Checked before the compute pass is opened, so a frame with nothing to do records no empty
  // pass.
  if (!text.updated || !groups || text.pipeline == nullptr || text.group == nullptr) return;
  auto pass = encoder.begin_compute_pass({"text particles", std::nullopt});
  pass.set_pipeline(*text.pipeline);
  pass.set_bind_group(0, frame_group);
  pass.set_bind_group(1, particles_group);
  pass.set_bind_group(2, *text.group);
  pass.dispatch_workgroups((*groups)[0], (*groups)[1], (*groups)[2]);
  pass.end();
}

}  // namespace render::cine
