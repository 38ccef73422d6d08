#pragma once
// Dancing a recording with left and right exchanged: every bone takes the
// rotation of its partner (the bone with the other "_l"/"_r" ending), seen in
// a mirror across the plane x = 0, corrected by two factors for rest poses
// that are not symmetric. Built once per skeleton, read-only after that.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "character/math.hpp"
#include "character/skin.hpp"

namespace character::dance {

class Mirror {
 public:
  // Only the first bones can be partners; later ones keep the unmirrored
  // sample.
  static constexpr std::size_t max_bones = 64;

  Mirror() = default;
  explicit Mirror(const skin::Skeleton& skeleton);

  // Negates the root's x (its sign bit, so 0 becomes -0) and replaces each of
  // the first min(bones, rotations, 64) rotations by its partner's mirrored
  // rotation. Allocates nothing.
  void apply(math::Vec3& root, std::span<math::Quat> rotations) const;

  std::vector<std::size_t> partner;  // itself for an unpaired bone
  std::vector<math::Quat> pre;       // left factor of each mirrored rotation
  std::vector<math::Quat> post;      // right factor
};

// The rotation seen in a mirror across the plane x = 0: (x, -y, -z, w).
math::Quat reflect(math::Quat q);

}  // namespace character::dance
