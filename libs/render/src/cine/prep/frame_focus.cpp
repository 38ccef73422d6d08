// The focus and depth of field of the frame uniform.
#include <algorithm>
#include <cmath>

#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/face_rows.hpp"
#include "render/detail/cine/prep/frame_parts.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/cine/prep/rig_point.hpp"

namespace render::cine::prep {
namespace {

// A focus memory older than this restarts from the tracked value.
constexpr float kFocusRestart = 0.5f;

// The model matrix of a model item, carried with the camera's travel when
// the runway's hero rides along.
Mat4 carried_motion(const CineScene& scene, const core::scene::Model& model, const core::features::MusicFrame& music) {
  Mat4 m = element_motion_at(model, music);
  if (scene.runway && scene.runway->hero) m.c[3][2] += rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z;
  return m;
}


// The kick nod's share of the head's pitch: at most 3.5 degrees down.
float kick_nod(float kick) {
  const float k = std::sqrt(std::clamp(kick, 0.0f, 1.0f));
  return (k - std::pow(k, 9.0f)) / 0.675f * 0.0610865f;
}

// `p0` (model units) where the turned head carries it: the neck rig with the
// frame's head pose, the kick nod lowering the pitch while the face's grid
// program runs.
Vec3 through_head(const ModelItem& item, const core::scene::FaceLook& face, const core::features::MusicFrame& music,
                  Vec3 p0) {
  ElemU rig{};
  write_neck_rig(rig, item, face, music);
  if (face.fx[0] > 0.0f) rig.g[1] -= kick_nod(music.kick);
  const Vec3 centre{item.centre[0], item.centre[1], item.centre[2]};
  const float scale = item.scale;
  // The rig works in the row's normalised model space: m takes it to model units.
  rig.m = frame::math::placement(centre, {}, scale);
  return rig_point(rig, centre, scale, p0, p0);
}

// The distance along the view to the first anchored face, or none.
std::optional<float> tracked_face(const CineScene& scene, const core::features::MusicFrame& music,
                                  const FrameCamera& camera) {
  for (std::size_t i = 0; i < scene.model_items.size() && i < scene.face_anchors.size(); ++i) {
    const ModelItem& item = scene.model_items[i];
    if (item.face() == nullptr) continue;
    const FaceAnchor& anchor = scene.face_anchors[i];
    Vec3 p0{anchor.centre[0], anchor.centre[1] + 0.1f * anchor.size, anchor.centre[2] - 0.15f * anchor.size};
    if (item.wire_pivot) p0 = through_head(item, *item.face(), music, p0);
    const Vec3 p = frame::math::transform_point(carried_motion(scene, *item.model(), music), p0);
    return std::max(frame::math::dot(p - camera.eye, camera.fwd), 0.1f);
  }
  return std::nullopt;
}

float followed(FocusMemory& memory, float tracked, float time, float smooth) {
  float focus = tracked;
  const float dt = time - memory.time;
  if (memory.distance && dt >= 0.0f && dt < kFocusRestart)
    focus = *memory.distance + (tracked - *memory.distance) * (1.0f - std::exp(-dt / std::max(smooth, 0.001f)));
  memory = {focus, time};
  return focus;
}

}  // namespace

void write_focus(FrameU& frame, CineScene& scene, const core::features::MusicFrame& music, const FrameCamera& camera,
                 bool has_previous) {
  const core::scene::Camera& rig = camera_rig_of(scene);
  float focus = rig.focus > 0.0f ? rig.focus : frame::math::length(camera.target - camera.eye);
  if (rig.focus_track == "face")
    if (const std::optional<float> tracked = tracked_face(scene, music, camera))
      focus = followed(scene.focus_memory, *tracked, music.time_s, rig.focus_smooth);
  float c = rig.lens ? rig.lens->coc_scale(focus, camera.aspect) / 0.09f : std::clamp(rig.aperture, 0.0f, 1.0f);
  const FaceWorldFocus& world = scene.face_world_focus;
  if (world.on && world.weight > 0.0f) {
    c += (std::clamp(world.aperture, 0.0f, 1.0f) - c) * world.weight;
    focus += (std::max(world.focus, 0.1f) - focus) * world.weight;
  }
  frame.pc = {std::clamp(scene.post.motion_blur, 0.0f, 1.0f), c, focus, has_previous ? 1.0f : 0.0f};
}

}  // namespace render::cine::prep
