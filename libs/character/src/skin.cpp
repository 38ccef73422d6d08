/*
 * Builds a skeleton's rest data from bone records and turns poses into model-space matrices. The
 * constructor fills parallel lists indexed by bone, and pose_model walks them in the same order,
 * relying on each parent coming before its children.
 */
#include "character/skin.hpp"

#include <algorithm>

namespace character::skin {

Skeleton::Skeleton(std::span<const format::Bone> bones) {
  const std::size_t count = bones.size();
  for (auto* list : {&heads, &local_translations}) list->reserve(count);
  for (auto* list : {&rest_rotations, &local_rotations}) list->reserve(count);
  for (auto* list : {&bind, &inverse_bind}) list->reserve(count);
  names.reserve(count);
  parents.reserve(count);
  lengths.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const format::Bone& bone = bones[i];
    names.push_back(bone.name);
    heads.push_back(bone.head);
    lengths.push_back(bone.length);
    rest_rotations.push_back(math::normalise(bone.rotation));
    // A parent index of 0x8000 or more, or one not below the bone's own index, makes the bone a
    // root. The lookups below therefore reach only entries already pushed.
    const bool has_parent = bone.parent < 0x8000 && bone.parent < i;
    parents.push_back(has_parent ? std::optional<std::size_t>(bone.parent) : std::nullopt);
    if (has_parent) {
      const Quat to_parent = math::conjugate(rest_rotations[bone.parent]);
      // Heads are in model space, so the offset is turned into the parent's rest frame.
      local_translations.push_back(math::rotate(to_parent, bone.head - heads[bone.parent]));
      local_rotations.push_back(math::normalise(to_parent * rest_rotations[i]));
    } else {
      local_translations.push_back(bone.head);
      local_rotations.push_back(rest_rotations[i]);
    }
    bind.push_back(Mat4::from_rt(rest_rotations[i], bone.head));
    inverse_bind.push_back(Mat4::rigid_inverse(bind[i]));
  }
}

// With duplicate names the lowest index wins.
std::optional<std::size_t> Skeleton::find(std::string_view name) const {
  const auto found = std::ranges::find(names, name);
  if (found == names.end()) return std::nullopt;
  return static_cast<std::size_t>(found - names.begin());
}

void pose_model(const Skeleton& skeleton, const SkeletonPose& pose, std::span<Mat4> out) {
  // A non-finite root offset is dropped, since it would otherwise spread to the descendants.
  const Vec3 offset = math::is_finite(pose.root) ? pose.root : Vec3{};
  const std::size_t count = std::min(skeleton.size(), out.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Bones beyond the pose's rotations keep their rest rotation.
    const Quat p = i < pose.rotations.size() ? math::normalise(pose.rotations[i]) : Quat::identity();
    const Quat r = math::normalise(skeleton.local_rotations[i] * p);
    if (const auto parent = skeleton.parents[i])
      out[i] = Mat4::mul(out[*parent], Mat4::from_rt(r, skeleton.local_translations[i]));
    else
      out[i] = Mat4::from_rt(r, skeleton.local_translations[i] + offset);
  }
}

}  // namespace character::skin
