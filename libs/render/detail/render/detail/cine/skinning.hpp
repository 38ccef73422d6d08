#pragma once
// The characters' pose and skinning compute pass "cine skinmotion" of a
// cinematic frame.
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/detail/anim/skin_motion.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/models/upload.hpp"

namespace render::cine {

// Poses every skinned character of the scene's face slots and records one
// dispatch per shown character into one compute pass "cine skinmotion";
// no pass without characters. A mesh's skin bind group is made on its first use.
std::expected<void, std::string> encode_skinning(gpu::CommandEncoder& encoder, const gpu::Device& device,
                                                 const gpu::Queue& queue, const CinePipelines& set,
                                                 const prep::CineScene& scene,
                                                 std::span<const std::optional<models::MeshGpu>> meshes,
                                                 const core::features::MusicFrame& music, anim::SkinStates& states,
                                                 std::optional<gpu::PassTimestampWrites> timing);

}  // namespace render::cine
