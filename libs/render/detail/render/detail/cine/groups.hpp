#pragma once
// The bind groups built over a view's `CineTargets` (`CineGroups`), the
// material groups of the view's model draws and the groups of the inner
// light. Every "cine io" group binds all 13 entries through
// `create_frame_bind_group`. Render thread only.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/targets.hpp"
#include "render/detail/models/upload.hpp"

namespace render::cine {

// What group 0 "cine frame" binds beside the view's buffers.
struct FrameGroupInputs {
  const CineResources* buffers = nullptr;
  const gpu::TextureView* environment = nullptr;  // none: the scene has no environment (the dummy view)
};

struct CineGroups {
  gpu::BindGroup frame;           // "cine frame"
  gpu::BindGroup particles;       // "cine particles"
  gpu::BindGroup scene_io;        // geometry, fog, dof seed and late wire
  gpu::BindGroup shadowless_io;   // the dummy depth as shadow: the shadow and inner-light passes
  gpu::BindGroup compose;         // "cine hdr", "cine fog"
  gpu::BindGroup fog, fog_b;      // the two fog blurs
  std::array<gpu::BindGroup, 2> taa;      // by history index: reads history B, then A
  std::array<gpu::BindGroup, 4> image;    // image k with the depth-of-field depth
  std::array<gpu::BindGroup, 4> tonemap;  // image k with bloom level 0
  std::vector<gpu::BindGroup> bloom;      // one per bloom level
  gpu::BindGroup glow, glow_b;            // the wire glow blurs

  static std::expected<CineGroups, std::string> create(const gpu::Device& device, const CinePipelines& set,
                                                       const CineTargets& targets, const FrameGroupInputs& inputs);
};

// One "cine io" group per bloom level view, in level order.
std::expected<std::vector<gpu::BindGroup>, std::string> cine_io_groups_for_bloom(const gpu::Device& device,
                                                                                 const CinePipelines& set,
                                                                                 const CineTargets& targets);

// One model draw of the view: which loaded mesh, which of its parts, which material.
struct ModelDraw {
  std::size_t mesh = 0;
  std::size_t part = 0;
  std::size_t material = 0;
};

// The texture names a material of the loaded meshes gives its draws, each
// looked up on its own (a face with a cavity map and no normal map keeps it).
struct MaterialTextureNames {
  std::optional<std::string> first, second;
};

// The loaded meshes of the view as the material groups read them.
struct LoadedModels {
  std::span<const models::MeshGpu* const> meshes;  // none: that mesh is not loaded
  std::span<const MaterialTextureNames> materials;
  const std::map<std::string, GpuImage, std::less<>>* textures = nullptr;  // by exact name
};

// One "cine io" group per model draw, in draw order: the part's views (the
// dummy view where the mesh, the part or a texture name is missing), the
// linear depth, the shadow map and the glow target.
std::expected<std::vector<gpu::BindGroup>, std::string> model_io_groups(const gpu::Device& device,
                                                                        const CinePipelines& set,
                                                                        const CineTargets& targets,
                                                                        std::span<const ModelDraw> draws,
                                                                        const LoadedModels& models);

// What the inner-light groups bind beside the targets: the inner-light
// state's uniform buffer and its placeholder view.
struct InnerGroupInputs {
  const gpu::Buffer* uniform = nullptr;
  const gpu::TextureView* placeholder = nullptr;
};

struct InnerGroups {
  std::array<gpu::BindGroup, 2> shaft;  // writing shaft a, then b
  gpu::BindGroup open;
  std::array<std::array<gpu::BindGroup, 2>, 4> composite;  // image k, shaft p

  static std::expected<InnerGroups, std::string> create(const gpu::Device& device, const CinePipelines& set,
                                                        const CineTargets& targets, const InnerTargets& inner,
                                                        const InnerGroupInputs& inputs);
};

}  // namespace render::cine
