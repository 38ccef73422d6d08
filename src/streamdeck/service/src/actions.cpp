// What deck keys and fired triggers do: play or stop a video, switch the
// live source.
#include <fmt/format.h>

#include <boost/asio/awaitable.hpp>
#include <cstdio>

#include "base/log.hpp"
#include "library/downloads.hpp"
#include "library/library.hpp"
#include "player_engine/clips/play.hpp"
#include "player_engine/live_switch.hpp"
#include "player_engine/player.hpp"
#include "remote/app_output.hpp"
#include "shell/app.hpp"
#include "streamdeck/service/start.hpp"

namespace streamdeck::service {
namespace {

namespace asio = boost::asio;

bool layer_mode(const std::shared_ptr<player_engine::Player>& player) {
  return player && player->shared().ctl && player->shared().ctl->mode() == player::setup::Mode::Layer;
}

asio::awaitable<void> play_task(shell::App& app, std::string video, bool guest) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return;
  const library::Reach reach = library::reach(app, *studio);
  // One co_await a statement: g++ 12 frees the operands of a co_await inside ?: too early.
  std::expected<std::string, api::ApiError> path;
  if (guest)
    path = co_await library::sample_download(reach, std::move(video));
  else
    path = co_await library::clip_download(reach, std::move(video));
  if (!path) {
    app.emit("player://error", path.error().to_json());
    co_return;
  }
  const auto player = app.try_state<player_engine::Player>();
  // A guest's sample is not a library clip of this account: it plays on the camera.
  if (!guest && layer_mode(player)) {
    (void)co_await remote::layer_play(app, std::move(*path));
  } else if (player) {
    // The player reports its own failure as "player://error".
    (void)player_engine::play_from(false, [&app] { return app.app_data_dir(); }, *player, *path, false);
  }
}

asio::awaitable<void> stop_task(shell::App& app) {
  const auto player = app.try_state<player_engine::Player>();
  if (layer_mode(player))
    (void)co_await remote::layer_stop(app);
  else if (player)
    (void)player->stop_clip();
}

}  // namespace

void play_video(shell::App& app, std::string video, bool guest) {
  app.runtime().spawn(play_task(app, std::move(video), guest));
}

void stop_video(shell::App& app) { app.runtime().spawn(stop_task(app)); }

bool switch_source(shell::App& app, const std::string& source) {
  const auto player = app.try_state<player_engine::Player>();
  if (!player || !player->shared().ctl) return false;
  const auto switched = player::setup::switch_live(*player->shared().ctl, player_engine::setup_emit(app),
                                                   player_engine::live_links(app), source);
  if (switched) return true;
  base::log_error(fmt::format("stream deck source switch failed: {}", switched.error().message));
  return false;
}

}  // namespace streamdeck::service
