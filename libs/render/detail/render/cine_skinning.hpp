#pragma once
// The characters' pose and skinning compute pass "cine skinmotion" of a
// cinematic frame. Until the skinning step is built no pass is recorded.
#include <optional>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/cine_pipelines.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

void encode_skinning(gpu::CommandEncoder& encoder, const gpu::Queue& queue, const CinePipelines& set,
                     const prep::CineScene& scene, const core::features::MusicFrame& music,
                     std::optional<gpu::PassTimestampWrites> timing);

}  // namespace render::visuals
