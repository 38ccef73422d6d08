// The music's kick on the free camera while a camera channel runs.
#include "render/detail/cine/drive/camera_kick.hpp"

#include <algorithm>
#include <optional>

#include "render/detail/cine/prep/camera_pose.hpp"

namespace render::cine::drive {

prep::CameraKick camera_kick(const prep::CineScene& scene, const core::features::MusicFrame& music) {
  const std::optional<core::fx_channels::ChannelState> channel = prep::camera_channel(scene, music.beat);
  // Written as a negation so that a NaN level is turned away along with zero and negative ones.
  if (!channel || !(channel->level > 0.0f)) return {};
  // A channel kick of 0.5 at level 0.8 gives 0.4; a full music kick then pushes by 0.4 *
  // kKickPushShare of the rig's distance.
  const float response = std::clamp(channel->kick, 0.0f, 1.0f) * std::clamp(channel->level, 0.0f, 1.0f);
  const float push = response * std::clamp(music.kick, 0.0f, 1.0f) * kKickPushShare *
                     std::max(prep::camera_rig_of(scene).distance, 0.0f);
  return {.push = push};
}

}  // namespace render::cine::drive
