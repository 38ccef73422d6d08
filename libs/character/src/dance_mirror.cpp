/*
 * Mirrors a sampled pose left to right. The constructor derives two correction rotations per bone
 * from the rest pose, and apply uses them to carry each partner's reflected rotation into the
 * bone's own rest frame.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "character/dance/mirror.hpp"

namespace character::dance {

using math::Quat;

namespace {

// The name a bone's partner has: the other lower-case side ending, or the
// bone's own name.
std::string partner_name(std::string_view name) {
  if (name.ends_with("_l")) return std::string(name.substr(0, name.size() - 2)) + "_r";
  if (name.ends_with("_r")) return std::string(name.substr(0, name.size() - 2)) + "_l";
  return std::string(name);
}

}  // namespace

// Reflects across the x = 0 plane; the reflection of a product is the product of the reflections.
Quat reflect(Quat q) { return {q.x, -q.y, -q.z, q.w}; }

Mirror::Mirror(const skin::Skeleton& skeleton) {
  const std::size_t count = skeleton.size();
  partner.resize(count);
  for (std::size_t j = 0; j < count; ++j) partner[j] = skeleton.find(partner_name(skeleton.names[j])).value_or(j);

  std::vector<Quat> rest_axes(count);
  for (std::size_t j = 0; j < count; ++j) rest_axes[j] = math::Mat4::rotation(skeleton.bind[j]);
  post.resize(count);
  for (std::size_t j = 0; j < count; ++j)
    post[j] = math::normalise(math::conjugate(reflect(rest_axes[partner[j]])) * rest_axes[j]);
  pre.resize(count);
  for (std::size_t j = 0; j < count; ++j) {
    const auto parent = skeleton.parents[j];
    const Quat p = parent ? post[*parent] : Quat::identity();
    // Undoes the parent's correction. When both sides share one hierarchy, pre * post is identity,
    // so the rest pose mirrors to itself.
    pre[j] = math::normalise(math::conjugate(p * skeleton.local_rotations[j]) *
                             reflect(skeleton.local_rotations[partner[j]]));
  }
}

void Mirror::apply(math::Vec3& root, std::span<Quat> rotations) const {
  root.x = -root.x;
  const std::size_t count = std::min({partner.size(), rotations.size(), max_bones});
  std::array<Quat, max_bones> scratch;
  std::copy_n(rotations.begin(), count, scratch.begin());
  for (std::size_t j = 0; j < count; ++j) {
    // Reads the copy, since a partner at a lower index is already overwritten. The clamp covers
    // partners beyond a short rotation list.
    const Quat s = scratch[std::min(partner[j], count - 1)];
    rotations[j] = math::normalise(pre[j] * reflect(s) * post[j]);
  }
}

}  // namespace character::dance
