#pragma once
// The rows of the floating facial elements of a face model and of the
// flyers, appended behind the element instances: one row per sub-mesh
// (chain links one per copy), hidden rows with zero matrices for what is
// not live this frame.
#include <span>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/elements/rig.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::elements {

// The copies of chain part `part` of `rig`: enough to hold the chains' links.
std::uint64_t chain_copies(const elements::ElementsRig& rig, std::size_t part);

// The rows of `rig`, worn by the model item its owner names: attached parts
// in the head's model space, floating parts, eyes and chains in world space
// round the face of `elems` as seen from `eye`.
void append_face_element_rows(const elements::ElementsRig& rig, const prep::CineScene& scene,
                              const core::features::MusicFrame& music, std::span<const ElemU> elems,
                              frame::math::Vec3 eye, std::vector<world::GInst>& out);

// The rows of every flyers rig of `scene`, whose drive state each call advances.
void append_flyer_rows(prep::CineScene& scene, const core::features::MusicFrame& music, std::span<const ElemU> elems,
                       frame::math::Vec3 eye, std::vector<world::GInst>& out);

}  // namespace render::cine::elements
