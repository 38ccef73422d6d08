#pragma once
// The active effect set of each face of a cinematic scene at the frame's
// beat, as the face-FX state reads it. Until the face effects' director is
// wired in, no face has an active set.
#include <optional>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {

std::vector<std::optional<FaceFxLevels>> face_fx_levels(const cine::prep::CineScene& scene,
                                                        const core::features::MusicFrame& frame);

}  // namespace render
