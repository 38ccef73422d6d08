/*
 * Looks up the live source in a migrated copy, so an empty source list still yields "s1" and the
 * held settings stay untouched.
 */
#include "player/setup/camera_setup.hpp"

#include "player/setup/sources.hpp"

namespace player::setup {

std::optional<std::string> CameraSetup::live_source_id() const {
  Settings copy = settings;
  sources::migrate(copy);
  const sources::Source* live = sources::live_source(copy);
  return live ? std::optional<std::string>(live->id) : std::nullopt;
}

const PowerClip* CameraSetup::power_clip_for(const std::string& clip) const {
  return power_clip && power_clip->clip == clip ? &*power_clip : nullptr;
}

}  // namespace player::setup
