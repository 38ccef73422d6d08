#pragma once
// `CinePipelines`: everything the cinematic frame path draws with that
// depends on neither the scene nor the output size: five shader modules,
// six bind group layouts, four pipeline layouts, the labelled render and
// compute pipelines, the world and skinning pipelines, five samplers, the
// shared buffers and two dummy textures. A renderer builds it once, on first
// need, and keeps it. Render thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/cine/pipeline_names.hpp"
#include "render/detail/cine/sources.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::cine {

// A shader module as the pipelines name it: a label and its entry points.
struct CineModule {
  std::string label;
  std::map<std::string, gpu::ShaderModule, std::less<>> entries;
  // The program of entry point `name`, or nullptr.
  const gpu::ShaderModule* find(std::string_view name) const;
  // The same where the entry point must exist; a missing one is a programming fault.
  const gpu::ShaderModule& entry(std::string_view name) const;
};

// One colour target; every target writes all four channels.
struct CineTarget {
  gpu::TextureFormat format = gpu::TextureFormat::Rgba16Float;
  std::optional<gpu::BlendState> blend;  // none: replace
};

// Everything `create_pipeline` needs; the rest of the state is fixed
// (triangle list, no culling, one sample, counter-clockwise front face).
struct CinePipelineDesc {
  std::string label;
  const CineModule* module = nullptr;
  const gpu::PipelineLayout* layout = nullptr;
  std::string vertex_entry;
  std::optional<std::string> fragment_entry;  // none: depth only, no fragment stage
  std::vector<gpu::VertexBufferLayout> buffers;
  std::vector<CineTarget> targets;
  std::optional<gpu::DepthState> depth;
};

// A render pipeline of the cinematic path; an entry point the module lacks
// or a creation error of the GPU layer is reported with the label.
std::expected<gpu::RenderPipeline, std::string> create_pipeline(const gpu::Device& device,
                                                                const CinePipelineDesc& desc);

// Blend states of the cinematic pipelines (colour and alpha alike).
namespace blend {
gpu::BlendState premultiplied();
gpu::BlendState additive();
gpu::BlendState min();
gpu::BlendState max();
}  // namespace blend

// The vertex layouts the pipelines draw with.
std::vector<gpu::VertexBufferLayout> world_vertex_layout();
std::vector<gpu::VertexBufferLayout> model_vertex_layout();
std::vector<gpu::VertexBufferLayout> wire_vertex_layout();

// The built-in world shapes in one vertex and index list, with one draw
// range per shape.
struct DrawRange {
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  std::uint32_t base_vertex = 0;
};
struct WorldSurface {
  std::vector<float> vertices;  // position and normal, six floats a vertex
  std::vector<std::uint32_t> indices;
  std::array<DrawRange, 8> draws{};
  // The grid's cells again, the same triangles with the same windings, from
  // its last row (z +0.5) to its first: a view looking toward the grid's -z
  // meets the near rows first, and the depth test turns the rows behind
  // them away before they are shaded.
  DrawRange grid_last_row_first{};
};
// The eight base meshes, in id order: grid, quad, tube, sphere, box, crystal,
// pillar and ring, then the grid's cells last row first; indices count from
// each range's base vertex.
WorldSurface build_world_surface();

// The row of the mesh table (`CinePipelines::shape_draws`) that draws the
// grid last row first; the rows before it are the eight base meshes.
inline constexpr std::size_t kGridLastRowFirst = 8;

struct SkinningPipeline {
  gpu::BindGroupLayout layout;  // "skin": five storage buffers, 0 to 2 read-only
  gpu::ComputePipeline pipeline;
};
std::expected<SkinningPipeline, std::string> skinning_pipeline(const gpu::Device& device);

// The world pass pipeline of a built-in world in "cine geom", labelled with
// its vertex entry.
std::expected<gpu::RenderPipeline, std::string> world_pipeline(const gpu::Device& device, const CineModule& geom,
                                                               const gpu::PipelineLayout& layout,
                                                               const BuiltinWorld& world);

struct CinePipelines {
  CineModule geom_module, particles_module, post_module, vfx_module, inner_module;

  gpu::BindGroupLayout frame_layout;      // "cine frame"
  gpu::BindGroupLayout io_layout;         // "cine io"
  gpu::BindGroupLayout particles_layout;  // "cine particles"
  gpu::BindGroupLayout vfx_frame_layout;  // "vfx frame"
  gpu::BindGroupLayout vfx_atlas_layout;  // "vfx atlas"
  gpu::BindGroupLayout inner_layout;      // "inner light"

  gpu::PipelineLayout geometry;   // [cine frame, cine io]
  gpu::PipelineLayout particles;  // [cine frame, cine particles]
  gpu::PipelineLayout inner;      // [cine frame, cine io, inner light]
  gpu::PipelineLayout vfx;        // "vfx": [vfx frame, vfx atlas]

  // The labelled render pipelines in the order they were made, and the splat.
  std::vector<std::pair<std::string, gpu::RenderPipeline>> render_pipelines;
  gpu::ComputePipeline splat;  // "cine splat"
  std::vector<gpu::RenderPipeline> world_pipelines;  // tunnel, prism, march
  SkinningPipeline skinning;

  gpu::Sampler vfx_linear;   // "vfx linear"
  gpu::Sampler linear;       // clamped, linear
  gpu::Sampler shadow;       // comparison, less or equal
  gpu::Sampler material;     // "cine material": repeating, trilinear, anisotropy 16
  gpu::Sampler environment;  // "cine environment": wraps around in u

  gpu::Buffer vertices;  // "cine vb": the world shapes
  gpu::Buffer indices;   // "cine ib"
  std::array<DrawRange, kGridLastRowFirst + 1> shape_draws{};  // the base meshes, then the grid last row first
  gpu::Buffer no_fx;              // "cine no fx": 65536 zero bytes
  gpu::Buffer dummy_material;     // "cine dummy material": 80 zero bytes
  GpuImage dummy;                 // "cine dummy": 1x1 Rgba16Float
  GpuImage dummy_depth;           // "cine dummy depth": 1x1 Depth32Float

  // The render pipeline `name`; one the set lacks is a fault of the caller.
  const gpu::RenderPipeline& pipeline(Pipeline name) const;
};

// The set without its shader modules and pipelines: the layouts, samplers,
// buffers and dummy textures, made in milliseconds where the pipelines take
// seconds of driver compiles, for programs of their own that bind the set's
// groups. The modules are labelled and empty.
std::expected<CinePipelines, std::string> build_cine_layouts(const gpu::Device& device);

// Fills `modules` (modules of a set, labelled) with their programs from
// `sources`, made side by side.
std::expected<void, std::string> add_cine_modules(const gpu::Device& device, const CineSources& sources,
                                                  std::span<CineModule* const> modules);

// Builds the set: the layouts, then the modules and pipelines. A failure is
// a creation error of the GPU layer with the name of what was being made.
std::expected<CinePipelines, std::string> build_cine_pipelines(const gpu::Device& device,
                                                              const CineSources& sources);

}  // namespace render::cine
