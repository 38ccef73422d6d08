#pragma once
// The battle scene's GPU objects: the "stage battle" program's two
// pipelines, its bind group layout and sampler, the fixed pool of quads
// (each with its own 96-byte uniform and bind group), picture textures and
// the HDR words targets.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"
#include "renderer/battle3d/battle_math.hpp"

namespace renderer::battle3d {

inline constexpr const char* kBattleLabel = "stage battle";
inline constexpr gpu::TextureFormat kWordsFormat = gpu::TextureFormat::Rgba16Float;

struct BattleQuad {
  std::optional<std::string> key;  // what the bound texture shows
  gpu::Buffer uniform;             // "stage battle quad"
  gpu::BindGroup group;
  bool used = false;  // written this frame
};

struct BattlePrograms {
  gpu::BindGroupLayout group_layout;
  gpu::Sampler sampler;
  gpu::RenderPipeline quads;
  gpu::RenderPipeline words;  // the words composite
};
// Both pipelines draw premultiplied into a target of `format`: the stage's
// 8-bit sRGB picture, or the HDR words target.
std::expected<BattlePrograms, std::string> make_battle_programs(
    const gpu::Device& device, gpu::TextureFormat format = gpu::TextureFormat::Rgba8UnormSrgb);

std::expected<std::vector<BattleQuad>, std::string> make_battle_quads(const gpu::Device& device,
                                                                      const gpu::BindGroupLayout& layout,
                                                                      const gpu::TextureView& view,
                                                                      const gpu::Sampler& sampler, std::size_t count);
// Binds `view` to the quad, which now shows `key`.
std::expected<void, std::string> rebind_quad(const gpu::Device& device, const BattlePrograms& programs,
                                             BattleQuad& quad, const gpu::TextureView& view, std::string key);

// Writes quad `index`'s uniform (mvp = view_projection x model, the tint
// shaded and premultiplied) and marks it used.
std::expected<void, std::string> write_battle_quad(std::span<BattleQuad> quads, const gpu::Queue& queue,
                                                   std::size_t index, const Mat4& model, const Mat4& view_projection,
                                                   const Vec4& tint, const Vec4& uv);

// A "stage battle card" texture of `width` x `height` sRGB RGBA `bytes`.
std::expected<gpu::TextureView, std::string> card_texture(const gpu::Gpu& gpu, std::uint32_t width,
                                                          std::uint32_t height, std::span<const std::uint8_t> bytes);

// One of the two HDR words targets.
std::expected<gpu::TextureView, std::string> words_target(const gpu::Gpu& gpu, const std::string& label,
                                                          TargetSize size);

}  // namespace renderer::battle3d
