#pragma once
// The CPU side of a model: its mesh, materials, images and skin. The model
// readers fill these (render/detail/models/model_meshes.hpp); the upload
// (render/detail/models/upload.hpp) turns them into GPU objects.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/detail/anim/anim.hpp"

namespace render::gear {
struct PieceMeta;
}  // namespace render::gear

namespace render::models {

struct Vertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  std::array<float, 2> uv{};
};
static_assert(sizeof(Vertex) == 32);
static_assert(offsetof(Vertex, normal) == 12 && offsetof(Vertex, uv) == 24);

// An RGBA8 picture: a decoded model image or one level of a mip chain.
struct ImageRgba8 {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // 4 x width x height bytes, rows top to bottom
};
using MipChain = std::vector<ImageRgba8>;  // level 0 first

enum class AlphaMode { Opaque, Mask, Blend };

// A material; the default (the built-in meshes' material) is white,
// dielectric, roughness 0.5, no textures. A model primitive without a
// material takes the glTF default instead (render/detail/models/model_meshes.hpp).
// Texture slots name an image of the model by index.
struct Material {
  std::array<float, 4> base_color{1, 1, 1, 1};
  std::array<float, 3> emissive{0, 0, 0};
  float metallic = 0.0f;
  float roughness = 0.5f;
  float normal_scale = 1.0f;
  float occlusion_strength = 1.0f;
  AlphaMode alpha_mode = AlphaMode::Opaque;
  float alpha_cutoff = 0.5f;  // read in mask mode
  float transmission = 0.0f;
  float ior = 1.5f;
  float clearcoat = 0.0f;
  float clearcoat_roughness = 0.0f;
  std::array<float, 3> sheen_color{0, 0, 0};
  std::optional<std::uint32_t> base_color_texture;
  std::optional<std::uint32_t> metallic_roughness_texture;  // green roughness, blue metallic
  std::optional<std::uint32_t> normal_texture;
  std::optional<std::uint32_t> emissive_texture;
  std::optional<std::uint32_t> occlusion_texture;  // red
};

// One draw range of a mesh.
struct Part {
  Material material;
  std::uint32_t first_index = 0;
  std::uint32_t index_count = 0;
  std::int32_t base_vertex = 0;  // added to every index of the range
};

// Per-vertex fracture attributes: the piece (site xyz, kind w) and the side
// normal of the wall (xyz).
struct FractureVert {
  std::array<float, 4> piece{};
  std::array<float, 4> side{};
};
static_assert(sizeof(FractureVert) == 32);

// A model's bounds: the centre of its box and the radius around it (a
// loaded model's radius is never below 1e-6).
struct Placement {
  std::array<float, 3> center{};
  float scale = 1.0f;
};

// The key of a mip chain built ahead: image index and whether it is sRGB.
using ChainKey = std::pair<std::uint32_t, bool>;

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Part> parts;
  std::vector<ImageRgba8> images;
  std::shared_ptr<anim::SkinData> skin;  // set when the model is skinned
  Placement placement;
  // Filled by the deformation preparation; the model readers leave both empty.
  std::vector<FractureVert> fracture;  // empty, or one per vertex
  std::unordered_map<std::uint64_t, std::vector<FractureVert>> fracture_sets;
  std::map<ChainKey, MipChain> prebuilt_chains;  // built on a loader thread
  std::shared_ptr<const gear::PieceMeta> pieces;  // set for static models and gear piece files
};

}  // namespace render::models
