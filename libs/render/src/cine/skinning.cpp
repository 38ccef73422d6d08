// The characters' pose and skinning pass "cine skinmotion" of a cinematic frame.
#include "render/detail/cine/skinning.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/prep/motion.hpp"

namespace render::cine {
namespace {

namespace math = frame::math;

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
  return math::placement(-c * placement.scale, {}, placement.scale);
}

// The element's world matrix, carried along the world director's travel in depth.
math::Mat4 element_world(const prep::CineScene& scene, const anim::SkinItem& item, const core::features::MusicFrame& music) {
  math::Mat4 m = prep::element_motion_at(*item.element, music);
  if (scene.world_director && scene.camera_rig && item.kind != anim::kEmptySlotKind) {
    const float depth = prep::rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z;
    m = m * math::placement({0.0f, 0.0f, depth}, {}, 1.0f);
  }
  return m * mesh_base(item.mesh->placement);
}

bool shown(const core::scene::Model& element, float time) {
  return !element.window || element.window->factor(time) > 0.0f;
}

std::expected<const gpu::BindGroup*, std::string> skin_group(const gpu::Device& device, const CinePipelines& set,
                                                             const models::MeshGpu& mesh) {
  if (!mesh.skin_group) {
    const models::SkinBuffers& b = *mesh.skin_buffers;
    auto group = device.create_bind_group({"skin",
                                           &set.skinning.layout,
                                           {{0, gpu::BufferBinding{&b.rest}},
                                            {1, gpu::BufferBinding{&b.weights}},
                                            {2, gpu::BufferBinding{&b.joints}},
                                            {3, gpu::BufferBinding{&mesh.vertices}},
                                            {4, gpu::BufferBinding{&b.prev}}}});
    if (!group) return std::unexpected(fmt::format("skin bind group: {}", group.error().message));
    mesh.skin_group = std::move(*group);
  }
  return &*mesh.skin_group;
}

// Poses item `i` into the states' joint matrices.
void pose_item(const prep::CineScene& scene, const anim::SkinItem& item, const core::features::MusicFrame& music,
               anim::SkinPosing& posing, anim::Player& motion, anim::SkinStates& states) {
  const core::scene::Model& element = *item.element;
  const anim::Skeleton& skeleton = item.skin->skeleton;
  const anim::SkinClipChoice choice = anim::skin_clip_choice(element, music);
  if (choice.move) motion = {};
  const anim::Clip* clip = choice.name ? clip_named(skeleton, *choice.name) : nullptr;
  const float length = clip ? clip->duration : 0.0f;
  const float speed = anim::skin_clip_speed(music.tempo_bpm, length, choice.locked, choice.beats, element.clip_speed);
  const math::Mat4 world = element_world(scene, item, music);
  const math::Vec3 camera = math::transform_point(math::inverse(world), states.camera);
  anim::pose(posing.rig, motion, skeleton, element, clip_index(skeleton, clip), speed, music, camera, states.joints);
  if (choice.from_move && element.moves && *choice.from_move < element.moves->clips.size()) {
    if (const anim::Clip* from = clip_named(skeleton, anim::move_clip(*choice.from_move))) {
      const float w = std::isfinite(choice.beats_since) && element.moves->blend_beats > 0.0f
                          ? anim::skin_fade_weight(choice.beats_since, element.moves->blend_beats)
                          : 0.0f;
      anim::blend_from(skeleton, *from, element.moves->clips[*choice.from_move].beats, states.joints, music.beat,
                       music.time_s, music.tempo_bpm, w);
    }
  }
  if (const anim::Clip* entry = clip_named(skeleton, "motion-from"); entry && element.motion_from && element.window) {
    const float gone = (music.time_s - element.window->start) * std::max(music.tempo_bpm, 1.0f) / 60.0f;
    const float w = element.motion_from->over > 0.0f ? anim::skin_fade_weight(gone, element.motion_from->over) : 0.0f;
    anim::blend_from(skeleton, *entry, element.motion_from->beats, states.joints, music.beat, music.time_s,
                     music.tempo_bpm, w);
  }
  skeleton.joint_matrices(states.joints, states.matrices);
}

}  // namespace

std::expected<void, std::string> encode_skinning(gpu::CommandEncoder& encoder, const gpu::Device& device,
                                                    const gpu::Queue& queue, const CinePipelines& set,
                                                    const prep::CineScene& scene,
                                                    std::span<const std::optional<models::MeshGpu>> meshes,
                                                    const core::features::MusicFrame& music, anim::SkinStates& states,
                                                    std::optional<gpu::PassTimestampWrites> timing) {
  const std::vector<anim::SkinItem> items = anim::skinned_draws(scene.skin_slots, meshes);
  if (items.empty()) return {};
  anim::resize_skin_items(states, items.size());
  auto pass = encoder.begin_compute_pass({"cine skinmotion", timing});
  pass.set_pipeline(set.skinning.pipeline);
  std::expected<void, std::string> result;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const anim::SkinItem& item = items[i];
    if (!shown(*item.element, music.time_s)) continue;
    pose_item(scene, item, music, states.posing[i], states.motion[i], states);
    const models::SkinBuffers& buffers = *item.mesh->skin_buffers;
    if (!states.matrices.empty()) {
      const auto written = queue.write_buffer(buffers.joints, 0, std::as_bytes(std::span(states.matrices)));
      if (!written) {
        result = std::unexpected(fmt::format("skin joints: {}", written.error().message));
        break;
      }
    }
    const auto group = skin_group(device, set, *item.mesh);
    if (!group) {
      result = std::unexpected(group.error());
      break;
    }
    pass.set_bind_group(0, **group);
    pass.dispatch_workgroups(anim::skin_workgroups(static_cast<std::uint32_t>(item.skin->verts.size())));
  }
  pass.end();
  return result;
}

}  // namespace render::cine
