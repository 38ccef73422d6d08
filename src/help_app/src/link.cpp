#include "help_app/link.hpp"

#include "help_fix/real.hpp"
#include "help_proto/built_in_keys.hpp"
#include "library/library.hpp"
#include "mixer/service.hpp"
#include "json/write.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

// The registered mixer and player, looked up at each call.
class StudioOwners final : public Owners {
 public:
  explicit StudioOwners(shell::App& app) : app_(app) {}

  std::optional<bool> reload_mixer() override {
    const auto mixer = app_.try_state<mixer::commands::Mixer>();
    if (!mixer) return std::nullopt;
    return mixer->reload(app_.app_data_dir());
  }
  std::optional<std::expected<bool, std::string>> reload_key(const std::string& key) override {
    const auto ctl = camera_ctl();
    if (!ctl) return std::nullopt;
    return ctl->reload_key(key);
  }
  bool layer_mode() override {
    const auto ctl = camera_ctl();
    return ctl && ctl->mode() == player::setup::Mode::Layer;
  }
  void stop_clip() override {
    if (const auto player = app_.try_state<player_engine::Player>()) (void)player->stop_clip();
  }
  void camera_changed() override {
    if (const auto ctl = camera_ctl()) app_.emit("setup://camera", json::to_text(ctl->status().to_value()));
  }

 private:
  std::shared_ptr<player::setup::CameraCtl> camera_ctl() const {
    const auto player = app_.try_state<player_engine::Player>();
    return player ? player->shared().ctl : nullptr;
  }

  shell::App& app_;
};

boost::asio::awaitable<std::optional<Endpoint>> studio_endpoint(shell::App& app) {
  const auto studio = app.try_state<library::Zovuzo>();
  if (!studio) co_return std::nullopt;
  co_return co_await endpoint(*studio, app.runtime().blocking_executor());
}

}  // namespace

Parts studio_parts(shell::App& app) {
  Parts parts;
  parts.desk_key = help_proto::built_in_desk_key();
  parts.fix_key = help_proto::built_in_fix_key();
  parts.executor = [&app] { return help_fix::real::executor(app); };
  parts.owners = std::make_shared<StudioOwners>(app);
  parts.endpoint = [&app] { return studio_endpoint(app); };
  parts.windows = studio_windows(app);
  parts.emit = [&app](std::string_view event, std::string payload) { app.emit(event, payload); };
  return parts;
}

Link& link(shell::App& app) {
  if (auto made = app.try_state<Link>()) return *made;
  app.manage(std::make_shared<Link>(studio_parts(app)));  // the first registration stays
  return app.state<Link>();
}

bool install(shell::App& app, Parts parts) { return app.manage(std::make_shared<Link>(std::move(parts))); }

}  // namespace help_app
