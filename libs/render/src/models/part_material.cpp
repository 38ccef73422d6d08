#include "render/detail/models/part_material.hpp"

#include <tiny_gltf.h>

namespace render::models {
namespace {

// The image a texture reference names, when both are in range.
std::optional<std::uint32_t> image_of(const tinygltf::Model& model, int texture) {
  // tinygltf marks a missing reference with a negative index, so the sign is tested before the
  // cast to an unsigned type. If texture 2 has source 5, the result is 5, the image's index and
  // not the texture's.
  if (texture < 0 || static_cast<std::size_t>(texture) >= model.textures.size()) return std::nullopt;
  const int source = model.textures[static_cast<std::size_t>(texture)].source;
  if (source < 0 || static_cast<std::size_t>(source) >= model.images.size()) return std::nullopt;
  return static_cast<std::uint32_t>(source);
}

}  // namespace

models::Material gltf_default_material() {
  models::Material out;
  out.metallic = 1.0f;
  out.roughness = 1.0f;
  return out;
}

models::Material material_of(const tinygltf::Model& model, const gear::MaterialValues& values,
                             const models::Material& absent) {
  // A primitive without a material, or with an index past the end of the list, gets the caller's
  // fallback unchanged.
  if (!values.index || *values.index >= model.materials.size()) return absent;
  models::Material out;
  const tinygltf::Material& m = model.materials[*values.index];
  const tinygltf::PbrMetallicRoughness& pbr = m.pbrMetallicRoughness;
  // A factor list shorter than four leaves the remaining channels at Material's own defaults.
  for (std::size_t i = 0; i < 4 && i < pbr.baseColorFactor.size(); ++i)
    out.base_color[i] = static_cast<float>(pbr.baseColorFactor[i]);
  out.metallic = static_cast<float>(pbr.metallicFactor);
  out.roughness = static_cast<float>(pbr.roughnessFactor);
  out.emissive = values.emissive;
  // A scale or strength without its texture is not read.
  out.normal_scale = m.normalTexture.index >= 0 ? static_cast<float>(m.normalTexture.scale) : 1.0f;
  out.occlusion_strength = m.occlusionTexture.index >= 0 ? static_cast<float>(m.occlusionTexture.strength) : 1.0f;
  // The match is exact, so an empty or unknown mode string becomes Opaque.
  out.alpha_mode = values.alpha_mode == "MASK"    ? models::AlphaMode::Mask
                   : values.alpha_mode == "BLEND" ? models::AlphaMode::Blend
                                                  : models::AlphaMode::Opaque;
  out.alpha_cutoff = values.alpha_cutoff;
  out.transmission = values.transmission;
  out.ior = values.ior;
  out.clearcoat = values.clearcoat;
  out.clearcoat_roughness = values.clearcoat_roughness;
  out.sheen_color = values.sheen;
  out.base_color_texture = image_of(model, pbr.baseColorTexture.index);
  out.metallic_roughness_texture = image_of(model, pbr.metallicRoughnessTexture.index);
  out.normal_texture = image_of(model, m.normalTexture.index);
  out.emissive_texture = image_of(model, m.emissiveTexture.index);
  out.occlusion_texture = image_of(model, m.occlusionTexture.index);
  return out;
}

models::Material part_material(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
  return material_of(model, gear::read_material_values(model, primitive), gltf_default_material());
}

}  // namespace render::models
