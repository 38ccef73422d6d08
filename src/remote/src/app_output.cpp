#include "remote/app_output.hpp"

#include <utility>

#include "addresses/service.hpp"
#include "api/rules.hpp"
#include "json/json.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/clips/play.hpp"
#include "shell/app.hpp"
#include "stage/stage.hpp"
#include "stage/sync.hpp"

namespace remote {
namespace {

namespace asio = boost::asio;

asio::awaitable<void> refresh_stage(shell::App& app) { (void)co_await stage::refresh(app); }

asio::awaitable<void> report_end(std::shared_ptr<library::Zovuzo> studio, asio::any_io_executor blocking,
                                 Ended ended) {
  const auto token = co_await library::token(*studio, std::move(blocking));
  if (!token) co_return;
  (void)co_await studio->api.remote_ended(*token, std::move(ended.playing.job_id), ended.playing.seq,
                                          std::move(ended.reason), std::move(ended.detail));
}

}  // namespace

std::expected<void, std::string> AppOutput::play(const std::string& path) {
  const auto player = app_.try_state<player_engine::Player>();
  if (!player) return std::unexpected(std::string("player not ready"));
  const player_engine::DataDir data_dir = [&app = app_] { return app.app_data_dir(); };
  auto played = player_engine::play_from(true, data_dir, *player, path, false);
  if (!played) return std::unexpected(std::move(played.error().message));
  return {};
}

std::expected<void, std::string> AppOutput::stop() {
  const auto player = app_.try_state<player_engine::Player>();
  if (!player) return std::unexpected(std::string("player not ready"));
  auto stopped = player->stop_clip();
  if (!stopped) return std::unexpected(std::move(stopped.error().message));
  return {};
}

std::optional<OnAir> AppOutput::now_playing() {
  const auto player = app_.try_state<player_engine::Player>();
  if (!player) return std::nullopt;
  const player_engine::PlayerState state = player->state();
  auto path = playing_path(state);
  if (!path) return std::nullopt;
  return OnAir{std::move(*path), state.plays};
}

bool AppOutput::layer() {
  const auto player = app_.try_state<player_engine::Player>();
  if (!player) return false;
  const auto& ctl = player->shared().ctl;
  return ctl && ctl->mode() == player::setup::Mode::Layer;
}

void AppOutput::layer_on_air(std::optional<std::string> path) { app_.emit("player://state", layer_state(path)); }

void AppOutput::stage_changed(std::uint64_t rev) {
  const auto stage = app_.try_state<stage::Stage>();
  if (!stage || rev <= stage->snapshot().rev) return;
  app_.runtime().spawn(refresh_stage(app_));
}

std::optional<std::string> playing_path(const player_engine::PlayerState& state) {
  if (!state.playing) return std::nullopt;
  return state.path;
}

std::string layer_state(const std::optional<std::string>& path) {
  json::Object state;
  state.append("playing", json::Value(path.has_value()));
  state.append("path", path ? json::Value(*path) : json::Value());
  state.append("layer", json::Value(true));
  return json::to_text(json::Value(std::move(state)));
}

std::optional<Ended> ended_by(PlayingSlot& playing, const player_engine::PlayerState& state) {
  return playing.with([&](std::optional<Playing>& slot) -> std::optional<Ended> {
    if (!slot) return std::nullopt;
    if (state.playing && state.path == slot->path) {
      if (state.plays > slot->after_play) slot->started = true;
      return std::nullopt;
    }
    Ended ended;
    if (state.error) {
      ended.reason = "error";
      ended.detail = "play_failed";
    } else if (slot->started) {
      ended.reason = "ended";
    } else {
      return std::nullopt;  // the player has not started the clip yet
    }
    ended.playing = std::move(*slot);
    slot.reset();
    return ended;
  });
}

void on_player_state(shell::App& app, const player_engine::PlayerState& state) {
  const auto remote = app.try_state<Remote>();
  if (!remote) return;
  auto ended = ended_by(*remote->playing, state);
  if (!ended) return;
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) return;
  app.runtime().spawn(report_end(studio, app.runtime().blocking_executor(), std::move(*ended)));
}

std::optional<std::string> clip_job_id(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!name.ends_with(".mp4")) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - 4);
  if (!api::valid_id(stem)) return std::nullopt;
  return std::string(stem);
}

bool layer_url_ok(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  std::string prefix(addresses::kSiteOrigin);
  prefix += "/overlay/studio-source?t=";
  if (!prefix.starts_with(kScheme) || !url.starts_with(prefix)) return false;
  const std::string_view token = url.substr(prefix.size());
  if (token.empty() || token.size() > 512) return false;
  for (const char c : token) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%' ||
                    c == '-' || c == '.' || c == '_' || c == '~';
    if (!ok) return false;
  }
  return true;
}

asio::awaitable<std::expected<void, api::ApiError>> layer_play(library::Reach reach, player_engine::Player* player,
                                                               std::string path) {
  auto id = clip_job_id(path);
  if (!id) co_return std::unexpected(api::ApiError::local("play_failed", "not a Library clip"));
  if (player) player->shared().clip_preview->stop();
  const auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(token.error());
  co_return co_await reach.studio.api.remote_send(*token, std::move(*id));
}

asio::awaitable<std::expected<void, api::ApiError>> layer_stop(library::Reach reach) {
  const auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(token.error());
  co_return co_await reach.studio.api.remote_send(*token, std::nullopt);
}

asio::awaitable<std::expected<remote_records::LayerLink, api::ApiError>> setup_layer_link(library::Reach reach) {
  const auto token = co_await library::token(reach.studio, reach.blocking);
  if (!token) co_return std::unexpected(token.error());
  auto link = co_await reach.studio.api.layer_link(*token);
  if (!link) co_return std::unexpected(std::move(link.error()));
  if (!layer_url_ok(link->url)) co_return std::unexpected(api::bad_response());
  co_return std::move(*link);
}

asio::awaitable<std::expected<void, api::ApiError>> layer_play(shell::App& app, std::string path) {
  const auto studio = app.try_state<library::Zovuzo>();
  const auto player = app.try_state<player_engine::Player>();
  co_return co_await layer_play(library::reach(app, *studio), player.get(), std::move(path));
}

asio::awaitable<std::expected<void, api::ApiError>> layer_stop(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  co_return co_await layer_stop(library::reach(app, *studio));
}

asio::awaitable<std::expected<remote_records::LayerLink, api::ApiError>> setup_layer_link(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  co_return co_await setup_layer_link(library::reach(app, *studio));
}

}  // namespace remote
