#pragma once
// What the player reads and writes of the shared camera control state. The
// studio runs it over the camera set-up's `CameraCtl` (`SetupCameraControl`);
// tests give their own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "player/look/look.hpp"
#include "player/transition/transition.hpp"

namespace player {

enum class CameraMode { Camera, Layer };

// The clip a gift power plays on the camera, as the clip playback reads it.
struct PowerClipRecord {
  std::uint8_t mode = 0;                // 1: the person is cut out over the clip
  std::shared_ptr<const void> pack{};   // the power's room-effect pack, if any
};

class CameraControl {
 public:
  virtual ~CameraControl() = default;

  // Flags read and written without the control's lock.
  virtual std::atomic<bool>& preview_visible() = 0;
  virtual std::atomic<bool>& bar_frames() = 0;
  virtual std::atomic<bool>& sink_open() = 0;  // a camera sink is open (launch and the retry sink write it)

  // Changes whenever the settings do.
  virtual std::uint64_t generation() const = 0;
  virtual bool output() const = 0;
  virtual CameraMode mode() const = 0;
  bool wanted() const { return output() && mode() == CameraMode::Camera; }
  virtual bool power_focus() const = 0;
  // The settings' main camera (`camera`); nothing names the default camera.
  virtual std::optional<std::string> main_camera() const = 0;
  // The id of the live source: the source named by `live`, else the first
  // source; nothing when there are no sources.
  virtual std::optional<std::string> live_source_id() const = 0;
  // The live source's look, made safe.
  virtual look::Look look() const = 0;
  // The saved default transition of a switch between sources.
  virtual transition::Transition transition() const = 0;
  // Stores the callback that receives each reported camera status as JSON
  // text, replacing the one before.
  virtual void on_status(std::function<void(const std::string& status_json)> callback) = 0;
  // The power clip record when a gift power plays exactly this clip; a
  // control without gift powers has none.
  virtual std::optional<PowerClipRecord> power_clip(const std::string& clip) const {
    (void)clip;
    return std::nullopt;
  }
};

}  // namespace player
