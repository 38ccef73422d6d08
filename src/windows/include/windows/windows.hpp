#pragma once
// The window layer as start-up and teardown use it: the layout file
// "windows.json" loaded at start and written under the state's lock, the
// main window's close and destroy handling, the monitor flag, and closing the
// pop-outs. Restoring and tracking geometry, opening pop-outs and the display
// list are later work; the loaded layout is kept and written back unchanged
// apart from what these steps change.
#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "shell/app.hpp"

namespace windows {

// The pop-out sections, in the order `close_popouts` visits them.
inline constexpr std::array<std::string_view, 11> kSections = {
    "library", "create", "chat", "setup", "player", "monitor", "events", "soundfx", "powers", "deck", "sound"};
bool is_section(std::string_view name);

// The content of "windows.json".
struct Layout {
  json::Object windows;             // label -> geometry, kept as read
  std::vector<std::string> popped;  // sections open at the last save
  bool monitor = false;             // whether the stage output was on

  // Missing or unreadable members take their empty values; "popped" keeps
  // only known sections, without consecutive repeats.
  static Layout parse(std::string_view text);
  // Pretty, two-space indent, members "windows", "popped", "monitor".
  std::string to_text() const;
};

struct Inner {
  Layout layout;
  std::optional<std::filesystem::path> path;  // none: nothing is ever written
  bool save_pending = false;
  bool quitting = false;  // set once the main window goes or the app exits

  // Writes the layout; a failure is reported on standard error and the next
  // save tries again.
  void write() const;
};

// The window state, registered by `start`. One lock guards all of it.
struct Windows {
  std::mutex mutex;
  Inner inner;  // guarded by mutex
};

// Loads the layout and registers the window state (the Stage must be
// registered already).
void start(shell::App& app);

// The handler of every window's events.
void on_event(shell::App& app, shell::Window& window, const shell::WindowEvent& event);

// Records whether the stage output is on (unless the app is quitting).
void monitor_wanted(shell::App& app, bool on);

// Stops the rim light's display poll and closes the cameras window and every
// pop-out window.
void close_popouts(shell::App& app);

}  // namespace windows
