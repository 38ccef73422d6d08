/*
 * Fits a skeleton to a dance library: finds the leg bones by name, derives the size ratio and the
 * mirror tables, and measures how far the feet must be shifted vertically. Body::create runs these
 * steps in order, because ground_offset needs the legs and the scale.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "character/dance/play.hpp"
#include "fmt/format.h"

namespace character::dance::play {
namespace {

constexpr std::size_t contact_samples = 512;

}  // namespace

// The 0.1 floor keeps a bone at or below the origin from giving a zero or negative scale.
float hip_height(const skin::Skeleton& skeleton) {
  const auto thigh = skeleton.find("thigh_l");
  if (!thigh) return 1;
  return std::max(skeleton.heads[*thigh].y, 0.1f);
}

std::expected<Body, std::string> Body::create(skin::Skeleton skeleton, const Library& library) {
  static constexpr std::array<std::string_view, 8> names = {"thigh_l", "calf_l", "foot_l", "ball_l",
                                                            "thigh_r", "calf_r", "foot_r", "ball_r"};
  std::array<std::size_t, 8> found{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto bone = skeleton.find(names[i]);
    if (!bone) return std::unexpected(fmt::format("skeleton has no {}", names[i]));
    found[i] = *bone;
  }
  Body body;
  body.left_leg = {found[0], found[1], found[2], found[3]};
  body.right_leg = {found[4], found[5], found[6], found[7]};
  body.scale = hip_height(skeleton) / std::max(library.ref_hip_height, 0.1f);
  body.mirror = Mirror(skeleton);
  body.ground = ground_offset(library, skeleton, body.left_leg, body.right_leg, body.scale);
  // Moved last, because the mirror and the ground offset above still read it.
  body.skeleton = std::move(skeleton);
  return body;
}

// Averages, over sampled contact frames, the rest height of each planted ball bone minus its posed
// height. The result is added to the scaled root height.
float ground_offset(const Library& library, const skin::Skeleton& skeleton, const Leg& left, const Leg& right,
                    float scale) {
  const std::size_t count =
      static_cast<std::size_t>(std::ranges::count_if(library.contacts, [](std::uint8_t c) { return c != 0; }));
  if (count == 0) return 0;
  // Rounded up, so at most 512 contact frames are posed: 1000 of them give a stride of 2 and 500
  // poses.
  const std::size_t every = (count + contact_samples - 1) / contact_samples;

  skin::SkeletonPose pose{std::vector<math::Quat>(skeleton.size()), {}};
  std::vector<Mat4> posed(skeleton.size());
  double sum = 0;
  std::size_t feet = 0, seen = 0;
  const auto add = [&](const Leg& leg) {
    sum += static_cast<double>(skeleton.heads[leg.ball].y) - static_cast<double>(posed[leg.ball].translation().y);
    ++feet;
  };
  for (const Take& take : library.takes)
    for (std::size_t f = 0; f < take.frames; ++f) {
      const std::uint8_t contact = library.contacts[take.frame_start + f];
      if (contact == 0) continue;
      if (seen++ % every != 0) continue;
      std::ranges::fill(pose.rotations, math::Quat::identity());
      library.sample(take.frame_start, take.frames, nullptr, pose.root, pose.rotations, static_cast<float>(f));
      pose.root = pose.root * scale;
      skin::pose_model(skeleton, pose, posed);
      // A frame with both bits set counts twice. One with neither adds nothing, so feet can stay 0
      // and the division below needs its floor of 1.
      if (contact & 1) add(left);
      if (contact & 2) add(right);
    }
  return static_cast<float>(sum / static_cast<double>(std::max<std::size_t>(feet, 1)));
}

}  // namespace character::dance::play
