#pragma once
// What the model shaders need of one mesh part every frame: its colour,
// alpha code, metallic, roughness and packed material code, and the glow it
// shows this frame (its own emission tinted by its glow group's palette row,
// disco tiles, and the timed behaviours). Stateless: every value follows from
// the look, the part's record, the palette and the music frame.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/color.hpp"
#include "core/gear.hpp"
#include "core/music_frame.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/gear/loaded_piece.hpp"
#include "render/detail/gear/parts.hpp"
#include "render/detail/models/meshes.hpp"

namespace render::cine::materials {

using frame::math::Vec3;
using Palette = std::span<const core::scene::LinearRgb>;

// One of the four palette rows of a bar: a colour and a level.
struct PaletteRow {
  Vec3 rgb;
  float level = 0.0f;
  friend bool operator==(const PaletteRow&, const PaletteRow&) = default;
};
using PaletteRows = std::array<PaletteRow, 4>;

// The 1-based position of `name` among the shipped material snippets in
// their sorted order; 0 for any other name.
std::uint32_t material_id(std::string_view name);

// The colour (rgb, alpha code) and (a, metallic, roughness, b + packed
// material code × 2^-22) of a part's instance row. Without a record the
// part's own colour with b unchanged.
struct PartLookRow {
  Vec4 col{};
  Vec4 prm{};
};
PartLookRow part_look(const core::gear::Gear& look, const gear::PartLook& part, const gear::PartMeta* meta, float a,
                      float b);

// The packed material code alone: the snippet id in bits 0 to 6, then
// transmission, clearcoat and sheen in four bits each.
std::uint32_t material_code(const core::gear::Gear& look, const gear::PartMeta& meta);

// The palette's saturated, not too dark colours in order; all of them when
// none qualifies.
std::vector<Vec3> vivid_colours(Palette palette);
// The palette colours at `indices`, skipping those past its end.
std::vector<Vec3> palette_picks(std::span<const std::uint64_t> indices, Palette palette);

// The part's glow this frame.
Vec3 part_emissive(const core::gear::Gear& look, const gear::PartMeta& meta, const PaletteRows& rows, Palette palette,
                   const core::features::MusicFrame& music);

// What a behaviour does to the base glow `base` of a part with seed `seed`
// in glow group `group` (0..3) and strength `strength`.
struct GlowContext {
  Palette palette;
  const PaletteRows& rows;
  std::array<float, 4> levels{};  // bass, mid, high, kick
  float beat = 0.0f;              // 4 × the bar clock
};
Vec3 behaviour_emissive(const gear::Surface& settings, Vec3 base, std::uint64_t seed, std::uint32_t group,
                        const GlowContext& context, float strength);

// The seed a part's glow and tiles are keyed from: its fixed seed, else a
// mix of its id.
std::uint64_t part_seed(const gear::PartMeta& meta);

// What the loaded mesh part gives a look: its colour, metallic, roughness.
gear::PartLook part_record(const models::Material& material);

}  // namespace render::cine::materials
