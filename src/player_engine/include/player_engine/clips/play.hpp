#pragma once
// The play path every caller goes through: the request is checked on the
// caller's thread and queued as a `Play`; the clip is opened later, on the
// clip-open thread. `needs_camera` is set only by callers that play into the
// product camera itself (remote layer play, gift powers that ask for it).
#include <expected>
#include <filesystem>
#include <string>

#include "api/api_error.hpp"
#include "player_engine/clips/clip_path.hpp"
#include "player_engine/player.hpp"

namespace player_engine {

// A test profile must not take over the shared product camera. Allowed
// without a profile, with ZNQ_PROFILE_VCAM exactly "1", in layer mode, or with
// the output off while the camera preview is visible and the camera is not
// needed; else "profile_camera".
std::expected<void, api::ApiError> may_play(bool needs_camera, Player& player);

// Stops the clip preview; when the camera is needed, launches the pipeline
// and fails with "camera_off" unless the camera sink is open.
std::expected<void, api::ApiError> take_camera(bool needs_camera, Player& player);

// Checks the request and queues the clip (the canonical path, not yet opened).
std::expected<void, api::ApiError> start_play(bool needs_camera, Player& player,
                                              const std::filesystem::path& clips_folder, const std::string& path,
                                              bool looping);

// `start_play` in the clips folder of the application data folder; a failure
// is also emitted as "player://error".
std::expected<void, api::ApiError> play_from(bool needs_camera, const DataDir& data_dir, Player& player,
                                             const std::string& path, bool looping);

// Emits "player://error" with the error and gives it back, for every play
// operation that reports its failures to the front end.
api::ApiError report_play_error(const Player& player, api::ApiError error);

}  // namespace player_engine
