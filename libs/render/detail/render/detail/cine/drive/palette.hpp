#pragma once
// The colours of the face scene for a frame: palette references 0 to 63 name
// the scene's own colours, 64 to 67 the four world colours while a world
// palette shows. World colours are held back from turning a scene's reds
// into a stronger red than the scene itself uses.
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "core/color.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::drive {

using frame::math::Vec3;

inline constexpr std::size_t kPaletteEntries = 68;
using PaletteTable = std::array<Vec3, kPaletteEntries>;

// The colour of reference `ref`: a world slot takes the world colour while
// `world` is on, else the scene colour ref - 64; anything past the scene's
// colours is white.
Vec3 palette_colour(std::span<const core::scene::LinearRgb> colours, const prep::WorldPaletteState& world,
                    std::size_t ref);
// The same over the scene's palette of the moment and its world colours.
Vec3 palette_colour(const prep::CineScene& scene, std::size_t ref);

// The most red excess, as a share of its red, world colour k may keep: 0.12
// plus the excess of scene colour k when that one has any red.
float red_limit(std::span<const core::scene::LinearRgb> colours, std::size_t k);

// The frame's world colours moved toward their grey as far as the red limits
// ask; off without a block.
prep::WorldPaletteState limited_world_colours(const std::optional<std::array<Vec3, 4>>& block,
                                              std::span<const core::scene::LinearRgb> colours);

// The 68 entries the face scene's programs read: the scene colours padded
// to 64 with the last one (white when there are none), then the world
// colours while on, else scene colours 0 to 3.
PaletteTable palette_table(std::span<const core::scene::LinearRgb> colours, const prep::WorldPaletteState& world);

}  // namespace render::cine::drive
