#pragma once
// A model read into memory becomes drawable here: its material textures
// with full mip chains, one MaterialU and material bind group per material,
// and its vertex, index, fracture and skin buffers. `build_mip_chain` is
// pure and may run on a loader thread; everything else runs on the render
// thread.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gpu/objects.hpp"
#include "render/detail/classic/pipelines.hpp"
#include "render/detail/gpu_image.hpp"
#include "render/detail/models/meshes.hpp"
#include "render/detail/records.hpp"

namespace render::models {

// A material's textures (base colour, metallic-roughness, normal,
// occlusion, emissive) and its "material" uniform buffer.
struct PartViews {
  std::array<GpuImage, 5> textures;
  gpu::Buffer material;
};

// The storage buffers the skinning pass reads and writes.
struct SkinBuffers {
  gpu::Buffer joints;   // "skin joints": one 4x4 matrix per joint (at least one)
  gpu::Buffer prev;     // "skin prev": the previous skinned position per vertex
  gpu::Buffer rest;     // "skin rest": rest position, rest normal, uv
  gpu::Buffer weights;  // "skin weights": four joint indices, four weights
  std::uint64_t bytes() const;
};

struct MeshGpu {
  gpu::Buffer vertices;
  gpu::Buffer indices;
  std::vector<Part> parts;
  Placement placement;  // the normalisation the model was read with
  std::vector<gpu::BindGroup> material_groups;  // one per part
  std::vector<PartViews> part_views;
  std::optional<SkinBuffers> skin_buffers;
  std::shared_ptr<anim::SkinData> skin;
  gpu::Buffer fracture;  // empty when the model has none
  std::shared_ptr<const gear::PieceMeta> pieces;  // a gear piece's records, shared with its users
  std::uint64_t bytes = 0;
};

}  // namespace render::models

namespace render::models {

using MipLevel = models::ImageRgba8;

// The mip chain of an RGBA8 image, averaged in linear light and re-encoded:
// floor(log2(max(w, h, 1))) + 1 levels. The bytes must be 4 x w x h long.
std::vector<MipLevel> build_mip_chain(std::uint32_t width, std::uint32_t height,
                                      std::span<const std::uint8_t> rgba, bool srgb);

// A "material texture" holding every level of `chain` (at least one).
std::expected<GpuImage, std::string> create_material_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                             const std::vector<MipLevel>& chain, bool srgb);
std::expected<GpuImage, std::string> create_image_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::span<const std::uint8_t> rgba, bool srgb);

// The uniform of one material; `has_images` tells whether the model carries any image.
MaterialU material_uniform(const models::Material& material, bool has_images);

// The state of one model's upload: its images, the chains built ahead, and
// the textures made so far, keyed by (image index, sRGB).
struct UploadContext {
  gpu::Device device;
  gpu::Queue queue;
  std::vector<models::ImageRgba8> images;
  std::map<models::ChainKey, models::MipChain> prebuilt;
  std::map<models::ChainKey, GpuImage> cache;
  std::uint64_t texture_bytes = 0;
};

// The texture for one slot: the model's image `index` (uploaded once per
// model and colour space), or `fallback` when there is none or it is out of range.
std::expected<GpuImage, std::string> material_texture(UploadContext& context, std::optional<std::uint32_t> index,
                                                      bool srgb, const GpuImage& fallback);

std::expected<models::SkinBuffers, std::string> create_skin_buffers(const gpu::Device& device,
                                                                    const anim::SkinData& skin,
                                                                    std::span<const models::Vertex> vertices);

// The vertex, index, fracture and skin buffers of `mesh`, added to `gpu_mesh`.
std::expected<void, std::string> upload_mesh_buffers(const gpu::Device& device, models::MeshData mesh,
                                                     const std::string& label, models::MeshGpu& gpu_mesh);

std::expected<models::MeshGpu, std::string> upload_model(const gpu::Device& device, const gpu::Queue& queue,
                                                         const classic::ScenePipelines& pipelines, models::MeshData mesh,
                                                         const std::string& label);

}  // namespace render::models
