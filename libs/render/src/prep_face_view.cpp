// The eye swarm's face view and the first face's colour.
#include "render/prep/face_view.hpp"

#include "render/prep/camera_pose.hpp"
#include "render/prep/cine_prep.hpp"
#include "render/prep/face_effects.hpp"
#include "render/prep/helpers.hpp"

namespace render::visuals::prep {

// The first item whose face has both eyes and swarm enabled wins, and later ones are not looked
// at. The view points at that face's settings, so the scene must stay alive and unchanged while it
// is used.
std::optional<FaceView> prep_face_view(const CineScene& scene, const core::features::MusicFrame& music, float aspect) {
  for (std::size_t i = 0; i < scene.model_items.size(); ++i) {
    const ModelItem& item = scene.model_items[i];
    const core::scene::FaceLook* face = face_model_look(item);
    if (!face || !face->eyes || !face->eyes->enabled || !face->swarm || !face->swarm->enabled) continue;
    // A kick of zero takes the shake out of the pose.
    const CameraPose pose = face_slot_pose(scene, music.time_s, music.beat, 0.0f);
    const std::optional<float> followed = scene.focus_memory.distance;
    // A followed distance of 0.1 or less is not used: 0.05 falls back to the rig's own focus.
    const float focus = followed && *followed > 0.1f ? *followed : camera_rig_of(scene).focus;
    return FaceView{&*face->swarm, &*face->eyes, item.parts,  i,      model_row_index(scene, i),
                    item.scale,    pose.eye,     pose.target, pose.fov, focus,
                    aspect,        resolve_colour(scene, face->swarm->edge_color)};
  }
  return std::nullopt;
}

// Unlike prep_face_view this does not ask for eyes or a swarm, so the two can pick different
// items.
std::optional<Vec3> first_face_colour(const CineScene& scene) {
  for (const ModelItem& item : scene.model_items)
    if (const core::scene::FaceLook* face = face_model_look(item)) return resolve_colour(scene, face->color);
  return std::nullopt;
}

}  // namespace render::visuals::prep
