#pragma once
// The scene palette of the moment: every slot blended between two colour
// sets of the active palette rotation, keeping the slot's brightness and
// limiting how red it may turn.
#include <cstdint>

#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::prep {

// What the runway's palette seed is mixed with before it keys a rotation.
inline constexpr std::uint64_t kRunwayPaletteSalt = 0x9a1e;

// The key of a palette rotation whose seed value is `value` in a scene of
// seed `scene_seed`.
std::uint64_t rotation_key(std::uint64_t value, std::uint64_t scene_seed);

// Blends `scene.palette` (reset to the scene's own colours just before) for
// beat `beat`, and returns the prism share of the rotation's moment; 0 with
// the palette untouched when no rotation is active. The rotation is the
// first face model's own (its effect director, channels and palettes all
// enabled), else the runway's when enabled, else the first world's. With
// the face world active the scene's rotation only gives the share.
float scene_palette_at(CineScene& scene, float beat);

// Whether the rotation `scene_palette_at` follows is a face model's own.
bool face_palette_on(const CineScene& scene);

}  // namespace render::cine::prep
