#pragma once
// The face-scene drive of a cinematic frame: the director commands queued
// through the watched command file, then the quiet gate, world palettes,
// moments, channel gains and inner-light levels of the face scene. Until the
// drive is built both steps leave the scene as it is.
#include <span>
#include <string>

#include "core/music_frame.hpp"
#include "render/cine_state.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

// Polls the director command file and applies the queued commands.
void apply_director_commands(CineState& state, prep::CineScene& scene, const core::features::MusicFrame& music);

// The first half of the face-scene drive; `colours` is the optional palette override.
void drive_face_scene(CineState& state, prep::CineScene& scene, const core::features::MusicFrame& music,
                      std::span<const std::string> colours);

}  // namespace render::visuals
