#pragma once
// The per-frame element instances: model part rows, gear, element, flyer
// and swarm rows appended to the frame's model instance list. Until they are
// built nothing is appended.
#include <vector>

#include "core/music_frame.hpp"
#include "render/cine_records.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

void append_element_instances(const prep::CineScene& scene, const core::features::MusicFrame& music,
                              std::vector<world::GInst>& instances);

}  // namespace render::visuals
