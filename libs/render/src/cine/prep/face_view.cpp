// The eye swarm's face view and the first face's colour.
#include "render/detail/cine/prep/face_view.hpp"

#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/helpers.hpp"

namespace render::cine::prep {

// Picks the first model item that has both enabled eyes and an enabled face swarm, then gathers
// its placement, the camera pose without the kick, and the swarm's edge colour into one view.
// first_face_colour asks for less: the first item with a face look decides, eyes and swarm or not.
// Both return nullopt when no item qualifies. The swarm and eyes in the view are borrowed
// pointers, not copies.
std::optional<FaceView> prep_face_view(const CineScene& scene, const core::features::MusicFrame& music, float aspect) {
  for (std::size_t i = 0; i < scene.model_items.size(); ++i) {
    const ModelItem& item = scene.model_items[i];
    const core::scene::FaceLook* face = face_model_look(item);
    const core::eyes::EyesLook* eyes = eyes_look_of(item);
    if (!face || !eyes || !eyes->enabled || !face->swarm || !face->swarm->enabled) continue;
    const CameraPose pose = face_slot_pose(scene, music.time_s, music.beat, 0.0f);
    // The focus distance remembered in the scene wins over the rig's own, provided it is set and
    // above 0.1.
    const std::optional<float> followed = scene.focus_memory.distance;
    const float focus = followed && *followed > 0.1f ? *followed : camera_rig_of(scene).focus;
    return FaceView{.swarm = &*face->swarm,
                    .eyes = eyes,
                    .parts = item.parts,
                    .item = i,
                    .row = model_row_index(scene, i),
                    .scale = item.scale,
                    .eye = pose.eye,
                    .target = pose.target,
                    .fov = pose.fov,
                    .focus = focus,
                    .aspect = aspect,
                    .colour = resolve_colour(scene, face->swarm->edge_color)};
  }
  return std::nullopt;
}

std::optional<Vec3> first_face_colour(const CineScene& scene) {
  for (const ModelItem& item : scene.model_items)
    if (const core::scene::FaceLook* face = face_model_look(item)) return resolve_colour(scene, face->color);
  return std::nullopt;
}

}  // namespace render::cine::prep
