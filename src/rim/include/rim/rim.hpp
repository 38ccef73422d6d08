#pragma once
// The running rim light: one state object with the settings, the display list
// of the last sync and the keep set behind one lock, the display poll thread,
// and the one way settings change (`apply`).
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "display_record/display.hpp"
#include "json/record.hpp"
#include "rim/plan.hpp"
#include "rim/settings.hpp"

namespace shell {
class App;
}

namespace rim {

using DisplayList = std::function<std::vector<display_record::Display>()>;

// What the rim light needs of the application shell.
struct Hooks {
  DisplayList displays;                                        // any thread
  std::function<void(std::string_view, std::string_view)> emit;  // event name, JSON payload
  std::function<bool(std::function<void()>)> run_on_main;      // false when it cannot be posted
  std::function<void(const Plan&)> draw;                       // the windows; main thread only
};

struct Inner {
  std::vector<display_record::Display> displays;  // as the last sync saw them
  std::optional<std::filesystem::path> path;  // "rim.json"; none without a data folder
  Settings settings;                        // always sanitized
  std::set<std::string> keep;               // panels kept on displays switched off from the panel
};

class Rim : public std::enable_shared_from_this<Rim> {
 public:
  Rim() = default;
  Rim(Hooks hooks, Inner inner);
  ~Rim();
  Rim(const Rim&) = delete;
  Rim& operator=(const Rim&) = delete;

  // True once the main window is gone: nothing is drawn any more and the
  // display poll ends.
  bool closed() const { return stop_.stop_requested(); }

  // Asks the display poll to stop (waking it) and marks the rim closed.
  void close();
  // Waits for the display poll to end (after `close`).
  void join();

  // Runs `fn` on the locked inner state.
  template <typename Fn>
  auto with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return std::forward<Fn>(fn)(inner_);
  }

  const Hooks& hooks() const { return hooks_; }

  // Starts the display poll: every `period` it compares the display list with
  // the last sync's and posts a sync on a change. Panics when the thread
  // cannot start.
  void start_poll(std::chrono::milliseconds period);

 private:
  void poll(std::chrono::milliseconds period);

  Hooks hooks_;
  std::mutex mutex_;
  Inner inner_;
  std::stop_source stop_;
  std::thread poll_thread_;
};

// One edit from the panel: kind 0 switches the display's light, 1 sets the
// brightness, 2 the colour temperature, anything else the thickness.
struct HudEdit {
  std::uint8_t kind = 0;
  bool on = false;
  double value = 0;
  friend bool operator==(const HudEdit&, const HudEdit&) = default;
};

struct SettingsChanged {
  Settings settings;
  std::string from;  // "rim-hud" for the panel, else the calling window's label
};

struct RimState {
  Settings settings;
  std::vector<display_record::Display> displays;
};

inline constexpr std::string_view kSettingsEvent = "rim://settings";
inline constexpr std::string_view kFromPanel = "rim-hud";
inline constexpr std::chrono::milliseconds kPollPeriod{2000};

// Loads "rim.json" from the app's data folder, registers the state, draws the
// lights and starts the display poll. `displays` lists the connected displays.
void start(shell::App& app, DisplayList displays);

// The same over any shell: the state, already drawn once, with its poll running.
std::shared_ptr<Rim> start(Hooks hooks, std::optional<std::filesystem::path> path,
                           std::chrono::milliseconds poll_period = kPollPeriod);

// Rebuilds the plan from a fresh display list and draws it. Main thread.
void sync(Rim& rim);

// Stores the settings (sanitized), saves them when asked, announces them and
// has the main thread draw them. Gives the save error; the settings stay
// applied either way. Any thread.
std::expected<void, std::string> apply(Rim& rim, Settings settings, bool save, std::string_view from);

// The keep set after a change from `old_settings` to `new_settings`.
void update_keep(std::set<std::string>& keep, const Settings& old_settings, const Settings& new_settings,
                 bool from_panel);

// An edit from the panel of display `key`; a save error is logged.
void hud_edit(Rim& rim, const std::string& key, const HudEdit& edit, bool save);
// The panel's close button: hides every panel for good.
void hud_close(Rim& rim);

// The settings with the display list of this moment.
RimState rim_state(Rim& rim);

}  // namespace rim

template <>
inline constexpr auto json::shape<rim::SettingsChanged> = json::record(
    "SettingsChanged", json::field("settings", &rim::SettingsChanged::settings),
    json::field("from", &rim::SettingsChanged::from));

template <>
inline constexpr auto json::shape<rim::RimState> = json::record(
    "RimState", json::field("settings", &rim::RimState::settings), json::field("displays", &rim::RimState::displays));
