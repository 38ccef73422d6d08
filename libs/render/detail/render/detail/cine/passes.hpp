#pragma once
// Small pieces the cinematic frame encodes its passes with: the one-triangle
// full-screen pass, the draws of the shared world meshes and of the model
// items (which draws they record is worked out first, by pure functions), the
// coverage pass with its state, and the text particle dispatch. Each records
// into the encoder or pass it is given and keeps nothing else. Render thread
// only.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/classic/pipelines.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::cine {

// The load of a pass's colour target: none loads it, a colour clears to it.
using PassLoad = std::optional<gpu::Color>;

// One render pass of one full-screen triangle into `target`: group 0 the
// frame group, group 1 the caller's.
void full_screen_pass(gpu::CommandEncoder& encoder, const gpu::BindGroup& frame_group, const gpu::TextureView& target,
                      const gpu::RenderPipeline& pipeline, const gpu::BindGroup& io_group, PassLoad load,
                      std::optional<gpu::PassTimestampWrites> timing = std::nullopt);

// An indexed draw as recorded.
struct IndexedDraw {
  std::uint32_t index_count = 0;
  std::uint32_t instance_count = 0;
  std::uint32_t first_index = 0;
  std::int32_t base_vertex = 0;
  std::uint32_t first_instance = 0;
  bool operator==(const IndexedDraw&) const = default;
};

// A draw of one shared world mesh.
struct WorldDraw {
  std::uint64_t mesh = 0;  // row of the mesh table
  std::uint32_t first_instance = 0;
  std::uint32_t instance_count = 0;
};

// The draws the records give: none for a record without instances or one
// naming a mesh past the table.
std::vector<IndexedDraw> world_mesh_draws(std::span<const DrawRange> table, std::span<const WorldDraw> draws);

// Binds "cine vb", the instance buffer and "cine ib" (32-bit) and records the draws.
void draw_world_meshes(gpu::RenderPassEncoder& pass, const CinePipelines& set, const gpu::Buffer& instances,
                       std::span<const WorldDraw> draws);

// An index range of a model, its indices offset by the base vertex.
struct SubMesh {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  std::int32_t base_vertex = 0;
};

// A drawable model of the view; an empty slot has no vertex buffer.
struct CineModel {
  const gpu::Buffer* vertices = nullptr;
  const gpu::Buffer* second = nullptr;  // skinned or deformed data; none: the shared fallback
  const gpu::Buffer* indices = nullptr;
  std::vector<SubMesh> sub_meshes;
};

// One model item: a sub-mesh of a model with its instances, and the item's
// own vertices when it has them (a posed character), else the model's.
struct ModelItem {
  std::uint64_t model = 0;
  std::uint64_t sub_mesh = 0;
  std::uint32_t first_instance = 0;
  std::uint32_t instance_count = 0;
  const gpu::Buffer* vertices = nullptr;
};

// Draw class 1 draws only with `class1`, class 2 only with `class2`; 0 and 3 always.
struct DrawSwitches {
  bool class1 = true;
  bool class2 = true;
};

struct ModelDrawRequest {
  std::span<const CineModel> models;
  std::span<const ModelItem> items;
  std::span<const std::uint8_t> classes;  // one per item, or none
  DrawSwitches switches;
  std::function<bool(std::size_t)> filter;  // none: every item
};

// The items drawn, in order, each with its draw: items naming a model or
// sub-mesh that is not there, an empty slot, no instances, a class switched
// off or refused by the filter are left out.
std::vector<std::pair<std::size_t, IndexedDraw>> model_draws(const ModelDrawRequest& request);

// Records the model draws: slot 1 the instance buffer; per item slot 0 its
// own vertices or its model's, slot 2 its model's second buffer or
// `fallback`, its 32-bit indices, and group 1 the item's own group when
// `groups` (one per item) is not empty.
void draw_models(gpu::RenderPassEncoder& pass, const ModelDrawRequest& request, const gpu::Buffer& instances,
                 const gpu::Buffer& fallback, std::span<const gpu::BindGroup> groups);

// The coverage pass's state: its pipeline, and once used the mask, the copy
// of the scene depth and the bind group over it, for one size.
struct CoverageTextures {
  GpuImage mask;        // "cine coverage", R8Unorm
  GpuImage depth_copy;  // "cine coverage depth"
  gpu::BindGroup group;
  std::uint32_t width = 0, height = 0;
};
struct CoverageState {
  classic::CoveragePipeline pipeline;
  std::optional<CoverageTextures> textures;
};

// Copies the scene depth and draws the mask: red 1 where anything was drawn
// nearer than the far plane. The textures are remade only when absent or
// made for another size.
std::expected<void, std::string> coverage_pass(CoverageState& state, const gpu::Device& device,
                                               gpu::CommandEncoder& encoder, const gpu::Texture& scene_depth,
                                               std::uint32_t width, std::uint32_t height);

// The text layer's particle state for the frame.
struct TextParticles {
  bool updated = false;  // its update ran with a text this frame
  std::uint32_t count = 0;
  const gpu::ComputePipeline* pipeline = nullptr;
  const gpu::BindGroup* group = nullptr;  // group 2: its uniform and data
};

// The workgroups of `count` text particles, 256 a group, spread over y past
// the 65535 limit of x; none for no particles.
std::optional<std::array<std::uint32_t, 3>> text_particle_workgroups(std::uint32_t count);

// The compute pass "text particles", when the layer has particles this frame.
void dispatch_text_particles(gpu::CommandEncoder& encoder, const TextParticles& text, const gpu::BindGroup& frame_group,
                             const gpu::BindGroup& particles_group);

}  // namespace render::cine
