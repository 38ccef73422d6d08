#include "stage/stage.hpp"

namespace stage {

std::filesystem::path assets_folder(const std::filesystem::path& data_dir) { return data_dir / "stage-assets"; }

std::shared_ptr<Stage> Stage::open(const std::filesystem::path& data_dir) {
  return std::shared_ptr<Stage>(new Stage(assets_folder(data_dir)));
}

std::vector<stagerules::Rule> Stage::stage_rules() const { return {}; }

Snapshot Stage::snapshot() const { return {}; }

bool Stage::monitor() const { return false; }

void Stage::set_now_playing(const nowplaying::Track&) {}

bool Stage::wants_now_playing() const { return false; }

void Stage::on_now_playing_wanted(std::function<void(bool)> callback) {
  std::function<void(bool)> now;
  {
    std::lock_guard lock(mutex_);
    now_playing_wanted_ = std::move(callback);
    now = now_playing_wanted_;
  }
  if (now) now(wants_now_playing());
}

void announce(shell::App&) {}

void restore_output(shell::App&, bool) {}

void stage_link_event(shell::App&, stagerules::Event) {}

}  // namespace stage
