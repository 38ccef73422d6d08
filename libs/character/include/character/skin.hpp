#pragma once
// A character's skeleton, built once from the bones of its model file and
// read-only after that, and the posing that turns a pose (one rotation per
// bone on top of its rest local rotation, plus a root offset) into
// model-space bone matrices. Every character animation poses through here.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "character/format.hpp"
#include "character/math.hpp"

namespace character::skin {

using math::Mat4;
using math::Quat;
using math::Vec3;

// Per bone, in bone order; every list has one entry per bone.
struct Skeleton {
  std::vector<std::string> names;
  // The parent when the stored one is below 0x8000 and below the bone's own
  // index; a bone without one is posed as a root.
  std::vector<std::optional<std::size_t>> parents;
  std::vector<Vec3> heads;              // model-space rest positions
  std::vector<Quat> rest_rotations;     // model-space rest rotations, normalised
  std::vector<float> lengths;
  std::vector<Vec3> local_translations;  // relative to the parent, in its rest frame
  std::vector<Quat> local_rotations;     // relative to the parent
  std::vector<Mat4> bind;                // model-space rest matrices
  std::vector<Mat4> inverse_bind;

  Skeleton() = default;
  explicit Skeleton(std::span<const format::Bone> bones);

  std::size_t size() const { return names.size(); }
  // The first bone named exactly `name`.
  std::optional<std::size_t> find(std::string_view name) const;
};

struct SkeletonPose {
  std::vector<Quat> rotations;  // per bone, applied in the bone's own rest frame
  Vec3 root;                    // moves the root bones away from their rest positions
};

// Fills out[i] for bones 0 .. min(bones, out.size()) - 1 with model-space
// matrices; entries past the skeleton are not touched. Bones past the pose's
// rotations keep their rest local rotation; a root offset that is not
// finite counts as zero.
void pose_model(const Skeleton& skeleton, const SkeletonPose& pose, std::span<Mat4> out);

}  // namespace character::skin
