#pragma once
// The set-up page's commands that change how the camera output looks and
// behaves: per source the look, green key, auto-follow and capture mode; for
// the whole output blur, mode, the output switch, the "later" mark, the
// microphone and the scene transition. Plain handlers over the camera
// control state; the command table only names them.
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player/setup/commands.hpp"

namespace player::setup {

// Per source; without `source` the live source. The look keeps the source's green key.
std::expected<void, api::ApiError> setup_look(CameraCtl& ctl, const look::Look& look, bool save,
                                              const std::optional<std::string>& source);
std::expected<void, api::ApiError> setup_green(CameraCtl& ctl, const look::Green& green, bool save,
                                               const std::optional<std::string>& source);
// Sends "setup://sources" when saved.
std::expected<void, api::ApiError> setup_follow(CameraCtl& ctl, const Emit& emit, const vision::follow::Follow& follow,
                                                bool save, const std::optional<std::string>& source);
// Nothing clears the mode; sends "setup://sources".
std::expected<void, api::ApiError> setup_camera_mode(CameraCtl& ctl, const Emit& emit,
                                                     const std::optional<CameraMode>& mode,
                                                     const std::optional<std::string>& source);
// The capture modes of a camera: none are offered.
json::Value camera_modes(const std::optional<std::string>& id);
// The displays a screen feed can capture: none on this platform.
json::Value setup_screens();

std::expected<void, api::ApiError> setup_blur(CameraCtl& ctl, const blur::Blur& blur);
// "layer" also ends the clip on the camera output (`stop_clip`).
std::expected<void, api::ApiError> setup_mode(CameraCtl& ctl, Mode mode, const std::function<void()>& stop_clip);
// Sends "setup://camera" with the camera status.
std::expected<void, api::ApiError> setup_output(CameraCtl& ctl, const Emit& emit, bool on);
std::expected<void, api::ApiError> setup_later(CameraCtl& ctl);
// An attached input's id (any letter case), "phone" for the studio's own
// microphone, or nothing to forget the choice.
std::expected<void, api::ApiError> setup_mic(CameraCtl& ctl, Devices& devices, const std::optional<std::string>& mic);

std::expected<void, api::ApiError> scene_transition_set(CameraCtl& ctl, const transition::Transition& transition);
transition::Transition scene_transition_get(const CameraCtl& ctl);

}  // namespace player::setup
