#pragma once
// The characters' pose and skinning compute pass "cine skinmotion" of a
// cinematic frame.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/detail/anim/skin_motion.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/models/upload.hpp"

namespace render::cine {

// The scene's own models as the slots the skinning reads, one per model
// item made from a model element, with the item's loaded mesh; the
// skinning keeps those whose mesh is loaded and skinned.
void fill_skin_slots(prep::CineScene& scene);

// Poses every skinned character of the scene's slots and records one
// dispatch per shown character into one compute pass "cine skinmotion";
// no pass without characters. Each character has its own joint and posed
// vertex buffers, made when it first shows a mesh (and again when it shows
// another); the result lists the posed vertices of every character's model
// item, which its draws read in place of the mesh's.
std::expected<std::vector<anim::PosedVertices>, std::string> encode_skinning(
    gpu::CommandEncoder& encoder, const gpu::Device& device, const gpu::Queue& queue, const CinePipelines& set,
    const prep::CineScene& scene, std::span<const std::optional<models::MeshGpu>> meshes,
    const core::features::MusicFrame& music, anim::SkinStates& states, std::optional<gpu::PassTimestampWrites> timing);

}  // namespace render::cine
