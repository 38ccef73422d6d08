#pragma once
// The show mode (podcast, solo or battle): the saved record "show-mode.json",
// the studio's current mode, the switches that follow from it, and the mode's
// scene put on the camera.
#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"
#include "scenes/layouts.hpp"

namespace shell {
class App;
}

namespace showmode {

enum class Mode : std::uint8_t { Podcast, Solo, Battle };

std::string_view name(Mode mode);
std::optional<Mode> from_name(std::string_view name);

// The content of "show-mode.json".
struct Saved {
  Mode mode = Mode::Solo;
};

// What the mode turns on: all off in podcast mode, all on otherwise.
struct Switches {
  bool alerts = false;
  bool powers = false;
  bool director = false;
};

// What the page receives.
struct State {
  Mode mode = Mode::Solo;
  Switches switches;
};
State state_of(Mode mode);

// "show-mode.json" in the application data folder, or the error when that
// folder cannot be resolved.
std::expected<std::filesystem::path, std::string> path(shell::App& app);

// The saved mode; solo when the file is missing, unreadable or not a `Saved`
// record (a repeated "mode" included).
Mode read_saved(const std::filesystem::path& file);

// One studio's show mode for its whole run: the current mode (solo until
// set), whether a stage battle runs (the battle report sets it), the hook that
// brings the show output in line with a new mode, and the last podcast shot
// laid out. Kept with the app's state (`current_of`); the entries that run
// without the app are handed it when they are wired.
struct Current {
  std::atomic<Mode> mode{Mode::Solo};
  std::atomic<bool> in_battle{false};
  std::mutex sync_mutex;
  std::function<void(shell::App&)> sync_output;  // guarded by sync_mutex
  std::mutex shot_mutex;
  std::optional<scenes::Shot> shot;  // guarded by shot_mutex; cleared by every mode change
};
std::shared_ptr<Current> current_of(shell::App& app);

void set_current(Current& current, Mode mode);
Mode current(const Current& current);

// Brings the show output in line with a new mode; set once by start-up (the
// show output reads the mode, so it cannot be linked from here).
void on_mode_change(Current& current, std::function<void(shell::App&)> sync_output);

// The scenes a mode puts on the camera.
enum class Kind : std::uint8_t { Show = 0, Battle = 1, Podcast = 2 };

// "show_mode_get".
State show_mode_get(const Current& current);
// "show_mode_set": saves, stores and applies the mode, then tells the pages.
std::expected<State, std::string> show_mode_set(shell::App& app, Mode mode);
// Puts the scene of `kind` on the camera of a running player; failures go to
// standard error.
void put_on(shell::App& app, Kind kind);
// Lays a podcast shot out in the Podcast scene, when the mode is podcast and
// the shot differs from the last one laid out.
void on_shot(shell::App& app, const scenes::Shot& shot);

}  // namespace showmode

template <>
inline constexpr auto json::shape<showmode::Mode> =
    json::enumeration<showmode::Mode>("podcast", "solo", "battle");

template <>
inline constexpr auto json::shape<showmode::Saved> =
    json::record("Saved", json::field("mode", &showmode::Saved::mode).required()).ignore_unknown().objects_only();

template <>
inline constexpr auto json::shape<showmode::Switches> =
    json::record("Switches", json::field("alerts", &showmode::Switches::alerts),
                 json::field("powers", &showmode::Switches::powers),
                 json::field("director", &showmode::Switches::director));

template <>
inline constexpr auto json::shape<showmode::State> = json::record(
    "State", json::field("mode", &showmode::State::mode), json::field("switches", &showmode::State::switches));
