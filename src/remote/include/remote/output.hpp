#pragma once
// What the remote listener plays through. The studio's own is `AppOutput`
// (remote/app_output.hpp); tests give one that records the calls.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace remote {

// The clip on air and the player's number for its play.
struct OnAir {
  std::string path;
  std::uint64_t play = 0;
};

class Output {
 public:
  virtual ~Output() = default;
  // Plays the clip file on the camera output (camera mode).
  virtual std::expected<void, std::string> play(const std::string& path) = 0;
  // Stops the clip the player plays.
  virtual std::expected<void, std::string> stop() = 0;
  // The clip file the player is playing, if it plays one.
  virtual std::optional<OnAir> now_playing() = 0;
  // True when the layer page, not the camera, shows the remote clips.
  virtual bool layer() = 0;
  // Tells the page what the layer shows (nothing: no clip).
  virtual void layer_on_air(std::optional<std::string> path) = 0;
  // The service holds stage settings of revision `rev`; returns at once.
  virtual void stage_changed(std::uint64_t rev) = 0;
};

}  // namespace remote
