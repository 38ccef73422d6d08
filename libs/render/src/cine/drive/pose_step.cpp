// The stage pose applied to the prepared scene.
#include "render/detail/cine/drive/pose_step.hpp"

#include <algorithm>
#include <cmath>

namespace render::cine::drive {
namespace {

constexpr std::size_t kInsertionSortMost = 20;
// Floor for the scale, so a hidden model keeps a tiny positive size instead of collapsing to zero.
constexpr float kHiddenScale = 0.0001f;
constexpr float kLitIntensity = 0.0001f;
constexpr prep::ElementPose kNeutral{};

// Turns a point about the vertical axis through the pivot and keeps its height. At 90 degrees an
// offset of +1 in x becomes -1 in z.
std::array<float, 3> turn(const std::array<float, 3>& p, const std::array<float, 3>& pivot, float c, float s) {
  const float x = p[0] - pivot[0];
  const float z = p[2] - pivot[2];
  return {pivot[0] + c * x + s * z, p[1], pivot[2] - s * x + c * z};
}

// A row with no element, an index past the posed range or a block without element poses gets the
// neutral pose. The result is a reference into the block or to the constant, so it must not
// outlive the block.
const prep::ElementPose& element_pose(const prep::PoseBlock& block, bool found, std::size_t element) {
  return block.elements && found && element < prep::kPosedElements ? (*block.elements)[element] : kNeutral;
}

core::scene::Transform& placement(prep::ModelItem& item) {
  // Fields and models keep their transform in different places; a source that is neither makes the
  // std::get below throw.
  if (auto* field = std::get_if<prep::FieldSource>(&item.source)) return field->field.transform;
  return std::get<core::scene::Model>(item.source).transform;
}

void place_models(prep::CineScene& scene, const prep::PoseBlock& block, float model_turn) {
  // The three lists run in parallel by index; items beyond the shortest one keep the transform
  // they have.
  const std::size_t n = std::min({scene.model_items.size(), scene.model_rows.size(), scene.model_yaws.size()});
  for (std::size_t i = 0; i < n; ++i) {
    prep::ModelItem& item = scene.model_items[i];
    const elements::pose::ModelRow& row = scene.model_rows[i];
    const prep::ElementPose& p = element_pose(block, row.found, row.element);
    const bool field = std::holds_alternative<prep::FieldSource>(item.source);
    float visible = std::clamp(p.visible, 0.0f, 1.0f);
    // Such an element snaps instead of shrinking: 0.5 counts as fully visible, 0.49 as hidden.
    if (p.all_or_nothing) visible = visible >= 0.5f ? 1.0f : 0.0f;
    core::scene::Transform& t = placement(item);
    // The stage's turn is added for models but not for fields, which keep their own yaw.
    t.rotation[1] = p.yaw + scene.model_yaws[i] + (field ? 0.0f : model_turn);
    t.scale = std::max(visible * p.scale * row.scale, kHiddenScale);
    t.position = {p.offset[0] + row.position[0], p.offset[1] + row.position[1], p.offset[2] + row.position[2]};
  }
}

void place_lights(prep::CineScene& scene, const prep::PoseBlock& block, float light_turn) {
  // Without a pivot in the block, lights turn about the position held in entries 1 to 3 of the
  // first model's pose; entry 0 is its yaw, which set_pose subtracts.
  const std::array<float, 3> pivot =
      block.pivot.value_or(std::array{scene.first_model_pose[1], scene.first_model_pose[2], scene.first_model_pose[3]});
  const std::size_t n = std::min({scene.lights.size(), scene.light_aims.size(), scene.light_bindings.size()});
  for (std::size_t j = 0; j < n; ++j) {
    core::visuals::Light& light = scene.lights[j];
    const prep::LightBinding& binding = scene.light_bindings[j];
    // The turn starts from the stored aim, not from the light's current place, so successive poses
    // do not add up. The intensity below starts from its stored base for the same reason.
    const LightPlace place = pose_transform(light.follow, light.kind, scene.light_aims[j].position,
                                            scene.light_aims[j].target, pivot, light_turn);
    light.position = place.position;
    light.target = place.target;
    const bool posed = block.elements && binding.element < prep::kPosedElements;
    light.intensity = binding.base_intensity * (posed ? (*block.elements)[binding.element].visible : 1.0f);
  }
}

void pick_lights(prep::CineScene& scene) {
  std::vector<std::size_t> active;
  const std::size_t n = std::min(scene.lights.size(), scene.light_bindings.size());
  // A light whose base intensity is zero or less stays in the list however dim it is; the others
  // must be above the lit threshold. This reads the intensities place_lights has just written.
  for (std::size_t j = 0; j < n; ++j)
    if (scene.light_bindings[j].base_intensity <= 0.0f || scene.lights[j].intensity > kLitIntensity) active.push_back(j);
  scene.light_order = budget_lights(std::move(active), scene.lights);
}

void place_camera(prep::CineScene& scene, const prep::PoseBlock& block) {
  if (!scene.camera_rig) return;
  core::scene::Camera& camera = *scene.camera_rig;
  // The rig's own values are saved once, before the first pose overwrites them. A later block that
  // leaves a camera value out returns to this base, not to the previous pose.
  if (!scene.pose_camera_base) scene.pose_camera_base = prep::PoseCamera{camera.target, camera.distance, camera.height};
  const prep::PoseCamera& base = *scene.pose_camera_base;
  camera.target = block.camera_point.value_or(base.point);
  camera.distance = block.camera_value_2.value_or(base.value_2);
  camera.height = block.camera_value_3.value_or(base.value_3);
}

}  // namespace

LightPlace pose_transform(bool follow, core::visuals::LightKind kind, const std::array<float, 3>& position,
                          const std::array<float, 3>& target, const std::array<float, 3>& pivot, float yaw) {
  if (follow || yaw == 0.0f) return {position, target};
  const float radians = yaw * frame::math::kRadiansPerDegree;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // A point light keeps its target while its position turns; other kinds turn both, so they keep
  // their aim relative to the pivot.
  return {turn(position, pivot, c, s), kind == core::visuals::LightKind::Point ? target : turn(target, pivot, c, s)};
}

std::int64_t light_key(const core::visuals::Light& light) {
  // Casting a shadow outweighs a priority lead of less than 1000: priority 5 with a shadow gives
  // 1005 and beats 900 without one.
  return static_cast<std::int64_t>(light.priority) + (light.shadow ? 1000 : 0);
}

// Moves the last entry forward past smaller keys. It stops at an equal key, so ties keep their
// earlier order, as in the stable sort used for longer lists.
void sort_items_insert_tail(std::vector<std::size_t>& order, const std::vector<std::int64_t>& keys) {
  for (std::size_t k = order.size(); k > 1 && keys[order[k - 2]] < keys[order[k - 1]]; --k)
    std::swap(order[k - 2], order[k - 1]);
}

std::vector<std::size_t> budget_lights(std::vector<std::size_t> active, const std::vector<core::visuals::Light>& lights) {
  if (active.size() <= kActiveLights) return active;
  // Keys are indexed by light number, not by position in the active list, so each active index
  // must lie within the lights.
  std::vector<std::int64_t> keys(lights.size());
  std::ranges::transform(lights, keys.begin(), light_key);
  std::vector<std::size_t> order;
  if (active.size() <= kInsertionSortMost) {
    for (const std::size_t j : active) {
      order.push_back(j);
      sort_items_insert_tail(order, keys);
    }
  } else {
    order = std::move(active);
    std::ranges::stable_sort(order, std::ranges::greater{}, [&](std::size_t j) { return keys[j]; });
  }
  // The cut keeps the highest keys; the sort after it puts the survivors back in index order, so
  // priority decides which lights stay but not their sequence.
  order.resize(kActiveLights);
  std::ranges::sort(order);
  return order;
}

}  // namespace render::cine::drive

namespace render::cine::prep {

void CineScene::set_pose(const PoseBlock& block) {
  // An equal block ends the call, so changes to rows, aims or bindings reach the scene only with
  // the next different pose.
  if (pose_block == block) return;
  pose_block = block;
  drive::place_camera(*this, block);
  // The block's yaws are absolute, while the placing steps want a turn relative to the first
  // model: yaw 30 over a base of 10 turns by 20. A missing yaw means no turn.
  drive::place_models(*this, block, block.model_yaw ? *block.model_yaw - first_model_pose[0] : 0.0f);
  drive::place_lights(*this, block, block.light_yaw ? *block.light_yaw - first_model_pose[0] : 0.0f);
  drive::pick_lights(*this);
}

}  // namespace render::cine::prep
