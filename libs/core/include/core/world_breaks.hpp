#pragma once
// The world breaks (timed moments with a smooth way in and out, scheduled
// from bar 0 by seed) and the scene elements a backdrop set shows.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/face_worlds.hpp"
#include "core/scene.hpp"

namespace core::face_worlds {

// 0..1 at `beat`: 0 when breaks are off and between breaks, rising over
// `ease_beats` after a break's start and falling over them before its end.
// Replays the breaks from bar 0 without allocating; a bar from kTopBar on
// (an infinite beat included) is answered at once, as beat 0 is.
float break_at(const WorldBreak& world_break, std::uint64_t seed, float beat);

// The same envelope for a break of `length` bars from bar `start`, eased
// over `ease_beats`, at `beat`.
float break_amount(float start, float length, float ease_beats, float beat);

// The positions of the scene elements a member spec names: "type", the
// vfx elements of a name "vfx:name", or the n-th of a type "type#n" (a
// leading '+' allowed; a bad number names them all). Empty when none match.
std::vector<std::size_t> members(const scene::Scene& scene, std::string_view spec);

}  // namespace core::face_worlds
