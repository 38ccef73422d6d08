// Setting the show mode and putting its scenes on the camera.
#include <fmt/format.h>

#include <mutex>

#include "base/files.hpp"
#include "base/log.hpp"
#include "json/json.hpp"
#include "player/setup/live_commands.hpp"
#include "player_engine/live_switch.hpp"
#include "player_engine/player.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"
#include "showmode/showmode.hpp"

namespace showmode {
namespace {

// The camera control of a running player; null when no player runs.
std::shared_ptr<player::setup::CameraCtl> running_camera(shell::App& app) {
  // The shared pointer returned keeps the control alive for as long as the caller uses it.
  const auto p = app.try_state<player_engine::Player>();
  return p ? p->shared().ctl : nullptr;
}

// There is no default case, so a compiler can warn when a new kind is added; show leaves the
// switch and takes the return below it.
scenes::Preset preset_of(Kind kind) {
  switch (kind) {
    case Kind::Battle: return scenes::Preset::Battle;
    case Kind::Podcast: return scenes::Preset::Podcast;
    case Kind::Show: break;
  }
  return scenes::Preset::Show;
}

// Works in three steps: the preset's scene goes into the scene file, then into the camera control
// as a source, then live. A failure stops there and keeps what the earlier steps did.
std::expected<void, std::string> show_scene(shell::App& app, player::setup::CameraCtl& ctl, Kind kind) {
  auto scene = scenes::edit_file(app, scenes::PresetEdit{preset_of(kind)});
  if (!scene) return std::unexpected(std::move(scene.error()));
  // A full store is no error of the edit: it succeeds with an empty id.
  if (scene->id.empty()) return std::unexpected(std::string("no room for the scene"));
  auto source = ctl.add_scene(scene->id, scene->name);
  if (!source) return std::unexpected(std::move(source.error().text));
  if (auto live =
          player::setup::switch_live(ctl, player_engine::setup_emit(app), player_engine::live_links(app), *source);
      !live)
    return std::unexpected(live.error().message);
  return {};
}

}  // namespace

void on_mode_change(Current& current, std::function<void(shell::App&)> sync_output) {
  // The same lock is held while the hook runs, so a hook is never replaced in the middle of its
  // call. The hook itself must not call this function or `show_mode_set`, as the mutex is not
  // recursive.
  std::lock_guard lock(current.sync_mutex);
  current.sync_output = std::move(sync_output);
}

State show_mode_get(const Current& current) { return state_of(showmode::current(current)); }

std::expected<State, std::string> show_mode_set(shell::App& app, Mode mode) {
  const auto file = path(app);
  if (!file) return std::unexpected(file.error());
  // Saving comes first, so a failed write leaves the mode, the shot, the output and the camera as
  // they were. The log gets the cause, the caller a fixed sentence.
  if (auto written = base::write_file_atomic(*file, json::write(Saved{mode})); !written) {
    base::log_error(fmt::format("show mode not saved: {}", written.error()));
    return std::unexpected(std::string("That did not save. Try again."));
  }
  Current& now = *current_of(app);
  // Stored before the hook runs, since the show output reads the mode from here.
  set_current(now, mode);
  {
    std::lock_guard lock(now.shot_mutex);
    now.shot.reset();  // the next podcast shot is laid out anew
  }
  {
    std::lock_guard lock(now.sync_mutex);
    if (now.sync_output) now.sync_output(app);
  }
  // The callback alters no setting; the change only raises the control's revision and is not
  // saved.
  if (const auto ctl = running_camera(app))
    (void)ctl->change(false, {.rev = true, .save = false}, [](player::setup::Settings&) { return true; });
  // Battle mode without a running battle shows the ordinary scene. A scene that fails is logged
  // and does not undo the mode.
  put_on(app, mode == Mode::Podcast                         ? Kind::Podcast
              : mode == Mode::Battle && now.in_battle.load() ? Kind::Battle
                                                          : Kind::Show);
  const State state = state_of(mode);
  app.emit("showmode://state", json::write(state));
  return state;
}

void put_on(shell::App& app, Kind kind) {
  const auto ctl = running_camera(app);
  if (!ctl) return;
  if (auto shown = show_scene(app, *ctl, kind); !shown)
    base::log_error(fmt::format("show mode scene failed: {}", shown.error()));
}

void on_shot(shell::App& app, const scenes::Shot& shot) {
  Current& now = *current_of(app);
  if (current(now) != Mode::Podcast) return;
  {
    // Comparing and storing under one lock keeps two callers from laying the same shot out twice.
    // The lock is released before the file is edited.
    std::lock_guard lock(now.shot_mutex);
    if (now.shot == shot) return;
    now.shot = shot;  // kept even when laying it out fails, so the same shot is not retried
  }
  if (auto laid = scenes::edit_file(app, scenes::SpeakerEdit{shot}); !laid)
    base::log_error(fmt::format("podcast speaker not shown: {}", laid.error()));
}

}  // namespace showmode
