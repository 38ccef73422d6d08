#include "power_links.hpp"

#include "library/library.hpp"
#include "player/roomfx/load.hpp"
#include "player_engine/clips/play.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "show_out/gift_choice.hpp"
#include "show_switches/show_switches.hpp"
#include "stage/stage.hpp"
#include "stage/sync.hpp"

namespace app {
namespace {

class StudioLinks final : public powers::Links {
 public:
  explicit StudioLinks(shell::App& app) : app_(app) {}

  bool has_stage() const override { return stage() != nullptr; }
  std::optional<json::Array> stored_powers() const override {
    const auto stage = this->stage();
    return stage ? stage->powers() : std::nullopt;
  }
  std::optional<std::vector<std::string>> powers_offered() const override {
    const auto stage = this->stage();
    return stage ? stage->powers_offered() : std::nullopt;
  }
  std::expected<void, std::string> store_powers(json::Array powers) override {
    const auto stage = this->stage();
    if (!stage) return Links::store_powers(std::move(powers));
    return message_of(stage->set_powers(std::move(powers)));
  }
  std::expected<void, std::string> store_powers_offered(json::Array powers,
                                                        const std::vector<std::string>& ids) override {
    const auto stage = this->stage();
    if (!stage) return Links::store_powers_offered(std::move(powers), ids);
    return message_of(stage->set_powers_offered(std::move(powers), ids));
  }
  void touch() override {
    if (const auto stage = this->stage()) stage->touch();
  }
  boost::asio::awaitable<void> refresh() override { co_await stage::refresh(app_); }

  void emit(std::string_view event, std::string_view payload) override { app_.emit(event, payload); }
  bool automatic_on() override { return show_switches::on(app_, show_switches::Switch::Powers); }

  std::expected<std::filesystem::path, api::ApiError> clips_dir() const override {
    return library::clips_dir(app_);
  }
  std::optional<std::string> gift_clip(const std::string& power_name, const std::filesystem::path& clips) override {
    return show_out::gift_powers::power_clip(app_, power_name, clips);
  }

  // A pack is the folder fxpacks/<name>.fxpack of the data folder; a name
  // that makes no folder name, or no data folder, is no pack, silently.
  std::expected<powers::FxPack, powers::FxMiss> load_fx(std::string_view name) override {
    const auto data_dir = app_.app_data_dir();
    if (!data_dir) return Links::load_fx(name);
    const auto folder = player::roomfx::dir(*data_dir, name);
    if (!folder) return Links::load_fx(name);
    auto pack = app_.state_or_make<player::roomfx::PackCache>()->load(*folder);
    if (!pack) return std::unexpected(std::move(pack.error()));
    return powers::FxPack{(*pack)->ms, (*pack)->mask, std::move(*pack)};
  }

  bool has_player() const override { return player() != nullptr; }
  void set_power_clip(std::optional<player::setup::PowerClip> clip) override {
    if (const auto player = this->player(); player && player->shared().ctl)
      player->shared().ctl->set_power_clip(std::move(clip));
  }
  std::expected<void, api::ApiError> play(const std::string& path, bool needs_camera) override {
    const auto player = this->player();
    if (!player) return Links::play(path, needs_camera);
    return player_engine::play_from(
        needs_camera, [this] { return app_.app_data_dir(); }, *player, path, false);
  }
  std::expected<void, api::ApiError> stop_clip() override {
    const auto player = this->player();
    return player ? player->stop_clip() : Links::stop_clip();
  }

 private:
  std::shared_ptr<stage::Stage> stage() const { return app_.try_state<stage::Stage>(); }
  std::shared_ptr<player_engine::Player> player() const { return app_.try_state<player_engine::Player>(); }

  static std::expected<void, std::string> message_of(std::expected<void, api::ApiError> done) {
    if (!done) return std::unexpected(std::move(done.error().message));
    return {};
  }

  shell::App& app_;
};

}  // namespace

std::shared_ptr<powers::Links> power_links(shell::App& app) { return std::make_shared<StudioLinks>(app); }

}  // namespace app
