#pragma once
// The rows of the floating facial elements of a face model and of the
// flyers, appended behind the element instances. Until they are built
// nothing is appended.
#include <span>
#include <vector>

#include "core/music_frame.hpp"
#include "render/cine_records.hpp"
#include "render/elements/elements_rig.hpp"
#include "render/frame/math.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

void append_face_element_rows(const elements::ElementsRig& rig, const prep::CineScene& scene,
                              const core::features::MusicFrame& music, std::span<const ElemU> elems,
                              frame::math::Vec3 eye, std::vector<world::GInst>& out);

void append_flyer_rows(prep::CineScene& scene, const core::features::MusicFrame& music, std::span<const ElemU> elems,
                       frame::math::Vec3 eye, std::vector<world::GInst>& out);

}  // namespace render::visuals
