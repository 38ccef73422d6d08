// The characters' pose and skinning pass "cine skinmotion" of a cinematic frame.
#include "render/detail/cine/skinning.hpp"

#include <algorithm>
#include <cmath>

#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/prep/motion.hpp"
#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

namespace math = frame::math;
using detail::made;

// Null when the skeleton has no clip of that name; otherwise a pointer into skeleton.clips, which
// clip_index relies on for its subtraction.
const anim::Clip* clip_named(const anim::Skeleton& skeleton, std::string_view name) {
  const auto it = std::ranges::find_if(skeleton.clips, [&](const anim::Clip& c) { return c.name == name; });
  return it == skeleton.clips.end() ? nullptr : &*it;
}

std::optional<std::size_t> clip_index(const anim::Skeleton& skeleton, const anim::Clip* clip) {
  if (clip == nullptr) return std::nullopt;
  return static_cast<std::size_t>(clip - skeleton.clips.data());
}

// The mesh's own space in the element's: the loader's normalisation.
math::Mat4 mesh_base(const models::Placement& placement) {
  const math::Vec3 c = math::vec3(placement.center);
  // Scales and shifts so that the mesh's centre lands on the origin: with a centre at y 2 and a
  // scale of 0.5, the scaled centre lies at 1 and the shift is -1.
  return math::placement(-c * placement.scale, {}, placement.scale);
}

// The element's world matrix, carried along the world director's travel in depth.
math::Mat4 element_world(const prep::CineScene& scene, const anim::SkinItem& item, const core::features::MusicFrame& music) {
  math::Mat4 m = prep::element_motion_at(*item.element, music);
  if (scene.world_director && scene.camera_rig && item.kind != anim::kEmptySlotKind) {
    const float depth = prep::rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z;
    m = m * math::placement({0.0f, 0.0f, depth}, {}, 1.0f);
  }
  // The factors apply from right to left: the mesh's normalisation, then the depth shift, then the
  // element's own motion.
  return m * mesh_base(item.mesh->placement);
}

bool shown(const core::scene::Model& element, float time) {
  // An element without a window is shown at all times; with one, a factor of zero hides it.
  return !element.window || element.window->factor(time) > 0.0f;
}

// Both the skin and the buffer set must be the very ones the instance was made from, compared by
// address, because its bind group names those buffers.
bool made_for(const anim::SkinInstance& instance, const models::MeshGpu& mesh) {
  return instance.skin == mesh.skin && instance.buffers == &*mesh.skin_buffers;
}

// The character's own joint, posed-vertex and previous-position buffers and
// its bind group over them and the mesh's rest and weights. Its posed
// vertices start as a copy of the mesh's, so that its first draw and first
// previous positions are the rest pose.
anim::SkinInstance make_instance(const gpu::Device& device, gpu::CommandEncoder& encoder, const CinePipelines& set,
                                 const models::MeshGpu& mesh) {
  using enum gpu::BufferUsageBit;
  const models::SkinBuffers& b = *mesh.skin_buffers;
  const std::uint64_t vertices = mesh.skin->verts.size();
  anim::SkinInstance in;
  in.skin = mesh.skin;
  in.buffers = &b;
  in.joints = made(device.create_buffer({"skin joints", b.joints.size(), Storage | CopyDst}), "skin joints");
  in.vertices = made(device.create_buffer({"skin posed", mesh.vertices.size(), Storage | Vertex | CopyDst | CopySrc}),
                     "skin posed");
  // Sixteen bytes for each vertex, with room for one at least, so the buffer is never empty.
  in.prev = made(device.create_buffer({"skin prev", 16 * std::max<std::uint64_t>(vertices, 1), Storage | CopySrc}),
                 "skin prev");
  in.group = made(device.create_bind_group({"skin",
                                            &set.skinning.layout,
                                            {{0, gpu::BufferBinding{&b.rest}},
                                             {1, gpu::BufferBinding{&b.weights}},
                                             {2, gpu::BufferBinding{&in.joints}},
                                             {3, gpu::BufferBinding{&in.vertices}},
                                             {4, gpu::BufferBinding{&in.prev}}}}),
                  "skin bind group");
  encoder.copy_buffer_to_buffer(mesh.vertices, 0, in.vertices, 0, mesh.vertices.size());
  return in;
}

// Poses item `i` into the states' joint matrices.
void pose_item(const prep::CineScene& scene, const anim::SkinItem& item, const core::features::MusicFrame& music,
               anim::SkinPosing& posing, anim::Player& motion, anim::SkinStates& states) {
  const core::scene::Model& element = *item.element;
  const anim::Skeleton& skeleton = item.skin->skeleton;
  const anim::SkinClipChoice choice = anim::skin_clip_choice(element, music);
  // While the choice is a move the player restarts from a cleared state, so nothing of the earlier
  // motion enters the pose.
  if (choice.move) motion = {};
  const anim::Clip* clip = choice.name ? clip_named(skeleton, *choice.name) : nullptr;
  // An unknown name or no name leaves the clip null and its length 0; the speed and the pose are
  // still worked out.
  const float length = clip ? clip->duration : 0.0f;
  const float speed = anim::skin_clip_speed(music.tempo_bpm, length, choice.locked, choice.beats, element.clip_speed);
  const math::Mat4 world = element_world(scene, item, music);
  // The inverse takes the camera into the character's own space, the one in which the pose is
  // computed.
  const math::Vec3 camera = math::transform_point(math::inverse(world), states.camera);
  anim::pose(posing.rig, motion, skeleton, element, clip_index(skeleton, clip), speed, music, camera, states.joints);
  if (choice.from_move && element.moves && *choice.from_move < element.moves->clips.size()) {
    // Both the earlier move's index and its clip must exist; if not, the fade is skipped and the
    // pose stays as it is.
    if (const anim::Clip* from = clip_named(skeleton, anim::move_clip(*choice.from_move))) {
      // An endless time since the change, or a blend of zero beats, gives weight 0 directly
      // instead of going through the fade.
      const float w = std::isfinite(choice.beats_since) && element.moves->blend_beats > 0.0f
                          ? anim::skin_fade_weight(choice.beats_since, element.moves->blend_beats)
                          : 0.0f;
      anim::blend_from(skeleton, *from, element.moves->clips[*choice.from_move].beats, states.joints, music.beat,
                       music.time_s, music.tempo_bpm, w);
    }
  }
  if (const anim::Clip* entry = clip_named(skeleton, "motion-from"); entry && element.motion_from && element.window) {
    // Seconds since the window opened, turned into beats: 1.5 s at 120 bpm make 3. The floor of 1
    // bpm keeps a tempo of zero from freezing the fade.
    const float gone = (music.time_s - element.window->start) * std::max(music.tempo_bpm, 1.0f) / 60.0f;
    const float w = element.motion_from->over > 0.0f ? anim::skin_fade_weight(gone, element.motion_from->over) : 0.0f;
    anim::blend_from(skeleton, *entry, element.motion_from->beats, states.joints, music.beat, music.time_s,
                     music.tempo_bpm, w);
  }
  // Comes last, since the blends above still change states.joints. The next item overwrites
  // states.matrices, so encode_skinning uploads it before posing another.
  skeleton.joint_matrices(states.joints, states.matrices);
}

}  // namespace

void fill_skin_slots(prep::CineScene& scene) {
  scene.skin_slots.clear();
  for (std::size_t i = 0; i < scene.model_items.size(); ++i) {
    const prep::ModelItem& item = scene.model_items[i];
    // A runway piece is placed by the runway and a field by its copies:
    // only the scene's own models are characters.
    const core::scene::Model* element = item.runway_piece() ? nullptr : item.model();
    if (element == nullptr) continue;
    // The slot keeps the index i, so a result can be matched to its model item even though some
    // items are left out.
    scene.skin_slots.push_back({0, true, static_cast<std::size_t>(item.mesh), element, i});
  }
}

// Gives each skinned character its own posed vertices for this frame and returns where they are.
// The returned pointers lead into states.instances, so they hold only until those instances are
// resized or replaced.
std::expected<std::vector<anim::PosedVertices>, std::string> encode_skinning(
    gpu::CommandEncoder& encoder, const gpu::Device& device, const gpu::Queue& queue, const CinePipelines& set,
    const prep::CineScene& scene, std::span<const std::optional<models::MeshGpu>> meshes,
    const core::features::MusicFrame& music, anim::SkinStates& states, std::optional<gpu::PassTimestampWrites> timing) {
  return detail::guarded([&] {
    std::vector<anim::PosedVertices> posed;
    const std::vector<anim::SkinItem> items = anim::skinned_draws(scene.skin_slots, meshes);
    // No compute pass is opened when nothing is skinned.
    if (items.empty()) return posed;
    // Resized before the loop below takes addresses of the instances' vertices, as growing later
    // could move them.
    anim::resize_skin_items(states, items.size());
    // The buffers first: a new instance's copy of the rest pose goes before the pass.
    for (std::size_t i = 0; i < items.size(); ++i) {
      std::optional<anim::SkinInstance>& instance = states.instances[i];
      if (!instance || !made_for(*instance, *items[i].mesh)) {
        instance = make_instance(device, encoder, set, *items[i].mesh);
      }
      posed.push_back({items[i].item, &instance->vertices});
    }
    auto pass = encoder.begin_compute_pass({"cine skinmotion", timing});
    pass.set_pipeline(set.skinning.pipeline);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const anim::SkinItem& item = items[i];
      // A hidden character costs no pose and no dispatch, yet it stays in `posed` with the
      // vertices it last had, or the rest pose if new.
      if (!shown(*item.element, music.time_s)) continue;
      pose_item(scene, item, music, states.posing[i], states.motion[i], states);
      const anim::SkinInstance& instance = *states.instances[i];
      if (!states.matrices.empty()) {
        made(queue.write_buffer(instance.joints, 0, std::as_bytes(std::span(states.matrices))), "skin joints");
      }
      pass.set_bind_group(0, instance.group);
      pass.dispatch_workgroups(anim::skin_workgroups(static_cast<std::uint32_t>(item.skin->verts.size())));
    }
    pass.end();
    return posed;
  });
}

}  // namespace render::cine
