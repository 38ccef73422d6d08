#include "player/commands.hpp"

#include "account/token_store.hpp"
#include "base/base64.hpp"
#include "base/numeric.hpp"
#include "base/text.hpp"
#include "player/clips/play.hpp"

namespace player {
namespace {

api::ApiError shot_failed(std::string message) { return api::ApiError::local("shot_failed", std::move(message)); }

// 1 to 64 bytes of ASCII letters, digits, "-" and "_".
bool valid_clip_id(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::expected<std::string, api::ApiError> play_ready(const DataDir& data_dir, Player& player,
                                                     const library::Zovuzo& studio, const std::string& id,
                                                     bool looping) {
  if (!valid_clip_id(id)) return std::unexpected(api::ApiError::local("not_found", "Video not found."));
  auto data = data_dir();
  auto cache = data ? library::clips_dir(*data)
                    : std::unexpected(api::ApiError::local("cache", "Could not save the video on this computer."));
  if (!cache) return std::unexpected(std::move(cache.error()));
  const std::string path = base::to_valid_utf8((*cache / (id + ".mp4")).native());

  if (!library::cached(*cache, id)) {
    if (auto token = account::token(*studio.token_store); !token) return std::unexpected(std::move(token.error()));
    if (auto fetched = studio.fetch_clip(*cache, id); !fetched) return std::unexpected(std::move(fetched.error()));
  }

  auto folder = clips_dir(data_dir);
  if (!folder) return std::unexpected(std::move(folder.error()));
  if (auto played = start_play(false, player, *folder, path, looping); !played)
    return std::unexpected(std::move(played.error()));
  return path;
}

}  // namespace

std::expected<void, api::ApiError> player_play(const DataDir& data_dir, Player& player, const std::string& path,
                                               bool looping) {
  return play_from(false, data_dir, player, path, looping);
}

std::expected<void, api::ApiError> player_stop(Player& player) { return player.stop_clip(); }

json::Value player_state(const Player& player) { return player.state().to_value(); }

std::optional<std::string> player_preview(const Player& player) { return player.shared().preview_text->get(); }

void player_sound(Player& player, std::uint64_t plays, std::uint64_t ms) {
  const clock::Clock& clock = player.shared().compose_clock;
  clock.hold();
  const clock::Instant reported_at = clock.now();
  (void)player.offer(Sound{.play = plays,
                           .position = std::chrono::milliseconds(base::saturate_cast<std::int64_t>(ms)),
                           .reported_at = reported_at});
  clock.release();
}

std::expected<std::string, api::ApiError> camera_shot(Player& player, std::chrono::milliseconds timeout) {
  auto reply = std::make_shared<base::Channel<ShotResult>>(1);
  if (auto sent = player.send(Shot{reply}); !sent) return std::unexpected(std::move(sent.error()));
  std::optional<ShotResult> answer = reply->recv_timeout(timeout);
  reply->close();  // a reply that comes later is dropped
  if (!answer) return std::unexpected(shot_failed("camera did not answer"));
  if (!*answer) return std::unexpected(shot_failed(std::move(answer->error())));
  return base::base64_encode(**answer);
}

std::expected<std::string, api::ApiError> clip_play_ready(const DataDir& data_dir, Player& player,
                                                          const library::Zovuzo& studio, const std::string& id,
                                                          bool looping) {
  auto played = play_ready(data_dir, player, studio, id, looping);
  if (!played) return std::unexpected(report_play_error(player, std::move(played.error())));
  return played;
}

std::expected<void, api::ApiError> clip_preview_play(const DataDir& data_dir, Player& player,
                                                     const std::string& path) {
  auto folder = clips_dir(data_dir);
  if (!folder) return std::unexpected(std::move(folder.error()));
  auto clip = validate_clip_path(*folder, path);
  if (!clip) return std::unexpected(api::ApiError::local("preview_failed", clip.error()));
  if (auto started = player.shared().clip_preview->play(*clip); !started)
    return std::unexpected(api::ApiError::local("preview_failed", started.error()));
  return {};
}

void clip_preview_stop(Player& player) { player.shared().clip_preview->stop(); }

std::vector<std::uint8_t> clip_preview_frame(const Player& player, std::uint64_t after) {
  return player.shared().clip_preview->frame_after(after).value_or(std::vector<std::uint8_t>{});
}

}  // namespace player
