#pragma once
// The two help windows: the approval window "help-approve" and the session
// bar "help-bar", what each shows, and the destroy handler.
#include <cstdint>
#include <memory>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "help_session/phase.hpp"
#include "json/value.hpp"

namespace shell {
class App;
struct Monitor;
struct Point;
struct WindowConfig;
}

namespace help_app {

// What the help windows need of the window system; tests give a fake.
class WindowLayer {
 public:
  virtual ~WindowLayer() = default;
  virtual bool exists(std::string_view label) = 0;
  virtual std::expected<void, std::string> create(const shell::WindowConfig& config) = 0;
  // The monitor that holds the window; none when unknown.
  virtual std::optional<shell::Monitor> monitor_of(std::string_view label) = 0;
  virtual std::expected<void, std::string> move(std::string_view label, shell::Point position) = 0;
  // Asks the event loop to close the window; errors are dropped.
  virtual void close(std::string_view label) = 0;
};

// The application's own windows.
std::shared_ptr<WindowLayer> studio_windows(shell::App& app);

inline constexpr std::string_view kApproveWindow = "help-approve";
inline constexpr std::string_view kBarWindow = "help-bar";

struct Prompt {
  std::string role;  // "ask" or "bar"
  std::string text;
  std::string yes;
  std::string no;  // empty for the bar
};

json::Value to_json(const std::optional<Prompt>& prompt);

// What the window `label` shows in `phase`; none when it has nothing to show.
std::optional<Prompt> prompt_for(std::string_view label, const help_session::Phase& phase);

// Where the bar goes on `monitor`: top centre, 12 pixels down (physical pixels).
shell::Point bar_position(const shell::Monitor& monitor);

// Opens the window `label` unless it exists; the window system's error when
// it cannot be made.
std::expected<void, std::string> open(shell::App& app, std::string_view label);

// Closes the window `label` if it exists; never fails.
void close(shell::App& app, std::string_view label);

// The studio ends with its main window: both help windows close as the app's
// own closings (their going declines or ends nothing; the exit ends the
// session), and no help window opens from then on, so that none keeps the
// studio running once its main window is gone.
void close_for_exit(shell::App& app);

// The application's window-event handler hands every help window's
// destruction here. The user closing the newest approval window declines
// ("no", with the quiet time), the newest bar ends the session ("bar"); a
// window the app closed, or one a newer window of its label replaced, changes
// nothing, and an opening that met it closing is carried out now.
void on_destroyed(shell::App& app, std::string_view label);

}  // namespace help_app
