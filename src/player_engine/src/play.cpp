/*
 * Starts clips for the player. play_from finds the clips folder and runs start_play, which checks
 * permission, then the path, then the camera, and finally sends the play command. A failure at any
 * stage ends the sequence and is both emitted as an event and returned to the caller.
 */
#include "player_engine/clips/play.hpp"

namespace player_engine {

std::expected<void, api::ApiError> may_play(bool needs_camera, Player& player) {
  const PlayerShared& shared = player.shared();
  const player::setup::Settings& settings = shared.ctl->setup()->settings;
  // Without a profile everything may play. With one, it takes profile_vcam "1", Layer mode, or a
  // clip that needs no camera while output is off and the preview is shown.
  const bool allowed = !shared.profile || shared.profile_vcam == "1" || settings.mode == player::setup::Mode::Layer ||
                       (!settings.output && !needs_camera && shared.ctl->preview_shown.load());
  if (allowed) return {};
  return std::unexpected(
      api::ApiError::local("profile_camera", "This test profile does not play on the shared Zarnell Zovuzo camera"));
}

// Stops the clip preview first, even if the camera then turns out to be unavailable. The player is
// opened before the sink flag is read, so a stopped player is reported as such and not as a camera
// that is off.
std::expected<void, api::ApiError> take_camera(bool needs_camera, Player& player) {
  player.shared().clip_preview->stop();
  if (!needs_camera) return {};
  if (!player.open()) return std::unexpected(api::ApiError::local("play_failed", "player stopped"));
  if (!player.shared().ctl->sink_open.load())
    return std::unexpected(
        api::ApiError::local("camera_off", "Turn on the Zarnell Zovuzo camera to play videos into LIVE Zovuzo"));
  return {};
}

std::expected<void, api::ApiError> start_play(bool needs_camera, Player& player,
                                              const std::filesystem::path& clips_folder, const std::string& path,
                                              bool looping) {
  if (auto allowed = may_play(needs_camera, player); !allowed) return allowed;
  // Checked before take_camera, so a bad path leaves a running clip preview alone.
  auto clip = validate_clip_path(clips_folder, path);
  if (!clip) return std::unexpected(api::ApiError::local("play_failed", clip.error()));
  if (auto taken = take_camera(needs_camera, player); !taken) return taken;
  // The command keeps the path as the caller gave it, while the validated one is what gets opened.
  return player.send(Play{.path = path, .media = Unopened{clip->string()}, .looping = looping});
}

std::expected<void, api::ApiError> play_from(bool needs_camera, const DataDir& data_dir, Player& player,
                                             const std::string& path, bool looping) {
  auto folder = clips_dir(data_dir);
  auto played = folder ? start_play(needs_camera, player, *folder, path, looping)
                       : std::expected<void, api::ApiError>(std::unexpected(folder.error()));
  if (!played) return std::unexpected(report_play_error(player, std::move(played.error())));
  return {};
}

api::ApiError report_play_error(const Player& player, api::ApiError error) {
  if (player.hooks().emit) player.hooks().emit("player://error", error.to_json());
  return error;
}

}  // namespace player_engine
