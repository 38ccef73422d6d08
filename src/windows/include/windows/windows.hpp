#pragma once
// The window layer: pop-out windows, the layout file "windows.json" (loaded
// at start, saved after moves, closes and exit), the main window's close
// road, the monitor flag and the cameras window.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/app.hpp"
#include "windows/layout.hpp"
#include "windows/sections.hpp"

namespace windows {

inline constexpr std::chrono::milliseconds kSaveDelay{500};

struct Inner {
  Layout layout;
  std::optional<std::filesystem::path> path;  // none: nothing is ever written
  bool save_pending = false;
  bool quitting = false;  // set once the main window goes or the app exits; never cleared

  // Writes the layout; a failure is reported on standard error and the next
  // save tries again.
  void write() const;
};

// The window state, registered by `start`. One lock guards `inner`.
struct Windows {
  // Waits out the save delay; false when stopped first. Replaceable so that
  // tests can hold the clock.
  using Delay = std::function<bool(std::stop_token)>;
  static bool wait_save_delay(std::stop_token stop);

  std::mutex mutex;
  Inner inner;  // guarded by mutex
  Delay delay = wait_save_delay;
  std::jthread saver;  // the pending delayed save; last, so it ends before the rest goes
};

// Saves the layout after the save delay unless a save is pending already, so
// that a burst of moves gives one write. Call from one thread at a time (the
// main thread).
void schedule_save(Windows& state);

// Loads the layout, registers the window state, restores the main window,
// reopens the popped sections and restores the stage output when it was on
// (the Stage must be registered already).
void start(shell::App& app);

// Opens a pop-out, or shows and focuses it when open; fails with
// "unknown section" or the shell's text. Not on the main thread.
std::expected<void, std::string> open(shell::App& app, std::string_view section);

// Applies the saved geometry of the window when it is usable on a monitor.
void restore(shell::App& app, const shell::Window& window);

// Records the window's geometry in the layout (no write).
void track(const shell::Window& window, Windows& state);

// The handler of every window's events.
void on_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event);

// Records whether the stage output is on (unless the app is quitting).
void monitor_wanted(shell::App& app, bool on);
void record_monitor(Windows& state, bool on);

// A pop-out closed: unless the app is quitting, its section leaves "popped"
// and the file is written; true when the main window is to hear of it.
bool forget_popout(Windows& state, std::string_view section);

// The sections popped out; fails before `start`.
std::expected<std::vector<std::string>, std::string> popout_list(shell::App& app);

// Shows the cameras window, building it the first time. Not on the main thread.
std::expected<void, std::string> open_cameras_window(shell::App& app);

// Stops the rim light's display poll, closes its windows, then the cameras
// window and every pop-out window.
void close_popouts(shell::App& app);

}  // namespace windows
