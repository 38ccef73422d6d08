/*
 * Carries out switch reads and changes in two layers: functions on a Flags and a Show that need no
 * app, and functions on a shell::App that fetch both from the app's state and call the first. The
 * app's reads and changes go through `loaded`, so the file is read before a switch is used. A
 * change is saved and stored first, then the show is synced, and the resulting state goes to the
 * windows.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "show_switches/show_switches.hpp"

namespace show_switches {
namespace {

constexpr std::array<std::pair<std::string_view, Switch>, 4> kNames{{
    {"alerts", Switch::Alerts},
    {"videos", Switch::Videos},
    {"powers", Switch::Powers},
    {"director", Switch::Director},
}};

// The show one studio's switches ask, kept with the app's state.
struct Connected {
  std::mutex mutex;
  Show show;  // guarded by mutex
};

// Returns a copy, so the show's functions run without the mutex held and may take their time or
// connect another show.
Show connected_show(shell::App& app) {
  auto connected = app.state_or_make<Connected>();
  std::lock_guard lock(connected->mutex);
  return connected->show;
}

}  // namespace

// Passing no value to `practice` only asks; a true or false here would start or stop the run.
SwitchState state(Flags& flags, const Show& show) {
  const Switches values = flags.values();
  return {values.alerts,
          values.videos,
          values.powers,
          values.director,
          true,
          show.director_running(),
          show.practice(std::nullopt)};
}

std::expected<SwitchState, std::string> set(Flags& flags, const Show& show,
                                            const std::optional<std::filesystem::path>& file, std::string_view name,
                                            bool on) {
  // Handled before the lookup because it isn't in `kNames`; it never reaches the flags or the
  // file.
  if (name == "practice") {
    show.practice(on);
    return state(flags, show);
  }
  const auto* named = std::ranges::find(kNames, name, &std::pair<std::string_view, Switch>::first);
  if (named == kNames.end()) return std::unexpected(fmt::format("no switch {}", name));
  if (auto saved = flags.set(named->second, on, file); !saved)
    return std::unexpected(fmt::format("not saved: {}", saved.error()));
  // Comes after the new value is stored, so the show can read it, and before `state`, so the
  // answer tells whether the director runs afterwards.
  if (named->second == Switch::Director) show.sync();
  return state(flags, show);
}

std::optional<std::filesystem::path> path(shell::App& app) {
  const auto data_dir = app.app_data_dir();
  if (!data_dir) return std::nullopt;
  return *data_dir / "show" / "switches.json";
}

void connect(shell::App& app, Show show) {
  auto connected = app.state_or_make<Connected>();
  std::lock_guard lock(connected->mutex);
  connected->show = std::move(show);
}

std::shared_ptr<Flags> switches_of(shell::App& app) { return app.state_or_make<Flags>(); }

namespace {

Flags& loaded(shell::App& app) {
  Flags& flags = *switches_of(app);
  flags.load_once([&app] { return path(app); });
  return flags;
}

}  // namespace

bool on(shell::App& app, Switch which) { return loaded(app).on(which); }

SwitchState state(shell::App& app) { return state(loaded(app), connected_show(app)); }

std::expected<SwitchState, std::string> switch_set(shell::App& app, std::string_view name, bool on) {
  auto changed = set(loaded(app), connected_show(app), path(app), name, on);
  // A failed change sends nothing, as the pages' state still holds.
  if (changed) app.emit("show://switches", json::write(*changed));
  return changed;
}

}  // namespace show_switches
