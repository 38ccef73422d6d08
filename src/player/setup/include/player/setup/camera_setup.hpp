#pragma once
// The camera set-up as one immutable snapshot: what the camera control
// publishes after every change, and what the compose loop and the camera pool
// read without ever waiting on the control. A snapshot never changes once
// published; a change publishes a new one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vision/follow/settings.hpp"
#include "player/look/look.hpp"
#include "player/roomfx/pack.hpp"
#include "player/setup/settings.hpp"
#include "player/setup/status.hpp"

namespace player::setup {

// The clip a gift power plays on the camera, and its effect pack.
struct PowerClip {
  std::string clip;
  bool behind = false;  // the person is cut out over the clip
  std::shared_ptr<const roomfx::Pack> pack;  // the room effect played with the clip, if any
};

struct CameraSetup {
  Settings settings;
  CameraStatus status;                      // of the live camera
  std::optional<std::string> viewing;       // the source the set-up page views
  std::vector<std::string> editor_sources;  // the sources the scene editor previews
  std::optional<PowerClip> power_clip;

  // The change counters: `rev` moves with what the camera pool opens (output,
  // mode, sources, devices, what is viewed); `look_rev` with how the live
  // source is drawn.
  std::uint64_t rev = 0;
  std::uint64_t look_rev = 0;

  // Moves whenever either counter does: a change the compose loop follows.
  std::uint64_t generation() const { return rev + look_rev; }
  // Output on and mode camera.
  bool wanted() const { return settings.output && settings.mode == Mode::Camera; }
  look::Look look() const { return settings.look.sanitized(); }
  vision::follow::Follow follow() const { return settings.follow.clamped(); }
  // The id of the live source: the source named by `live`, else the first
  // source; nothing when there are no sources.
  std::optional<std::string> live_source_id() const;
  // The power clip when a gift power plays exactly this clip.
  const PowerClip* power_clip_for(const std::string& clip) const;
};

}  // namespace player::setup
