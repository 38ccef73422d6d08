#include "player_engine/commands.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "token_store/token_store.hpp"
#include "base/base64.hpp"
#include "base/numeric.hpp"
#include "base/text.hpp"
#include "library/downloads.hpp"
#include "player_engine/clips/play.hpp"

namespace player_engine {
namespace {

namespace asio = boost::asio;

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

using Played = std::expected<std::string, api::ApiError>;

asio::awaitable<std::expected<std::string, api::ApiError>> read_token(std::shared_ptr<token_store::TokenStore> store) {
  co_return token_store::token(*store);
}

// The job of `id` from the web service and its clip in `cache`.
asio::awaitable<std::expected<std::filesystem::path, api::ApiError>> fetch(asio::any_io_executor blocking,
                                                                          library::Zovuzo& studio,
                                                                          std::filesystem::path cache, std::string id,
                                                                          library::Emit emit) {
  const auto token = co_await asio::co_spawn(blocking, read_token(studio.token_store), asio::use_awaitable);
  if (!token) co_return std::unexpected(token.error());
  auto job = co_await studio.api.job(*token, std::move(id));
  if (!job) co_return std::unexpected(std::move(job.error()));
  // The page hears of the new clip in the cache, as it does of the job watcher's.
  auto fetched = co_await library::fetch_and_announce(studio, std::move(cache), std::move(*job), emit);
  co_return fetched;
}

asio::awaitable<Played> play_ready(DataDir data_dir, asio::any_io_executor blocking, Player& player,
                                   library::Zovuzo& studio, std::string id, bool looping) {
  if (!valid_clip_id(id)) co_return std::unexpected(api::ApiError::local("not_found", "Video not found."));
  const auto data = data_dir();
  if (!data) co_return std::unexpected(library::cache_failure());
  const std::filesystem::path cache = library::clips_folder(*data);
  const std::string path = base::to_valid_utf8(library::clip_path(cache, id).native());

  if (!library::cached(cache, id)) {
    const auto fetched = co_await fetch(std::move(blocking), studio, cache, id, player.hooks().emit);
    if (!fetched) co_return std::unexpected(fetched.error());
  }

  auto folder = clips_dir(data_dir);
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  if (auto played = start_play(false, player, *folder, path, looping); !played)
    co_return std::unexpected(std::move(played.error()));
  co_return path;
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
  const base::Clock::Instant reported_at = player.shared().compose_clock->now();
  (void)player.offer(Sound{.play = plays,
                           .position = std::chrono::milliseconds(base::saturate_cast<std::int64_t>(ms)),
                           .reported_at = reported_at});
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

asio::awaitable<Played> clip_play_ready(DataDir data_dir, asio::any_io_executor blocking, Player& player,
                                        library::Zovuzo& studio, std::string id, bool looping) {
  auto played = co_await play_ready(std::move(data_dir), std::move(blocking), player, studio, std::move(id), looping);
  if (!played) co_return std::unexpected(report_play_error(player, std::move(played.error())));
  co_return played;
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

}  // namespace player_engine
