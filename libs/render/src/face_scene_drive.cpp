// The face-scene drive's steps, empty until the drive is built.
#include "render/face_scene_drive.hpp"

namespace render::visuals {

void apply_director_commands(CineState&, prep::CineScene&, const core::features::MusicFrame&) {}

void drive_face_scene(CineState&, prep::CineScene&, const core::features::MusicFrame&, std::span<const std::string>) {}

}  // namespace render::visuals
