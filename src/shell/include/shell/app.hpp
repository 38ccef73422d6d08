#pragma once
// The application shell: GTK windows with one web view each, page commands,
// events, managed state, the asynchronous runtime, single instance, global
// shortcuts and the updater slot. Nothing of GTK or WebKit shows through this
// header, so modules that take the application handle stay free of both.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/asset_scope.hpp"
#include "shell/assets.hpp"
#include "shell/command.hpp"
#include "shell/runtime.hpp"
#include "shell/shortcuts.hpp"
#include "shell/single_instance.hpp"
#include "shell/state.hpp"
#include "shell/updater.hpp"

namespace shell {

// The origin of every page of the application, and the scheme of its assets.
inline constexpr std::string_view kPageOrigin = "zarnell://app";
inline constexpr std::string_view kAssetScheme = "zarnell-asset";

struct WindowConfig {
  std::string label;
  std::string page = "index.html";  // a path of the page source
  std::string title;
  int width = 800;  // content size in logical points
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool visible = true;
  bool decorations = true;  // title bar and frame
  bool resizable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool always_on_top = false;
  bool centered = false;  // centred on the screen when made
  bool focus = false;     // takes the focus when made
};

struct Config {
  std::string identifier;  // the entry name: names the data and runtime folders
  std::string product_name;
  std::string version;
  std::vector<WindowConfig> windows;  // created when the application is built
  std::string content_security_policy;
  UpdaterConfig updater;
  PageSource pages;  // empty: the embedded ui/ table
  // Lets a WebDriver session that started the program drive its windows, each
  // one a window handle of the session (page tests only; never on a normal start).
  bool automation = false;
};

// The content security policy used when the configuration gives none;
// `connect` names further sources the pages may open connections to (the
// live socket's origin), separated by blanks.
std::string default_content_security_policy(std::string_view connect = {});

struct Point {
  int x = 0;
  int y = 0;
};
struct Size {
  int width = 0;
  int height = 0;
};

// One monitor of the desktop, position and size in physical pixels.
struct Monitor {
  std::string name;  // may be empty
  int x = 0, y = 0, width = 0, height = 0;
  double scale = 1.0;
};

namespace window_event {
struct Moved {
  Point position;  // outer position, physical pixels
};
struct Resized {
  Size size;  // content size, physical pixels
};
struct CloseRequested {};
struct Destroyed {};
struct Focused {
  bool focused = false;
};
}  // namespace window_event
using WindowEvent = std::variant<window_event::Moved, window_event::Resized, window_event::CloseRequested,
                                 window_event::Destroyed, window_event::Focused>;

namespace run_event {
struct Ready {};  // the event loop has started
struct ExitRequested {
  std::optional<int> code;  // none when the last window closed
};
struct Exit {};  // the event loop has ended; the last event
}  // namespace run_event
using RunEvent = std::variant<run_event::Ready, run_event::ExitRequested, run_event::Exit>;

class App;

// A handle on one window by its label. Every request may be made from any
// thread (it runs on the main thread) and fails once the window is gone.
class Window {
 public:
  const std::string& label() const { return label_; }

  std::expected<void, std::string> show() const;
  std::expected<void, std::string> hide() const;
  std::expected<void, std::string> focus() const;
  std::expected<void, std::string> unminimize() const;
  std::expected<void, std::string> maximize() const;
  std::expected<void, std::string> close() const;  // as if the user closed it
  std::expected<void, std::string> move(Point outer_position) const;
  std::expected<void, std::string> resize(Size content_size) const;
  std::expected<void, std::string> set_min_size(Size content_size) const;

  std::expected<Point, std::string> outer_position() const;
  std::expected<Size, std::string> inner_size() const;
  std::expected<bool, std::string> is_minimized() const;
  std::expected<bool, std::string> is_maximized() const;
  std::expected<bool, std::string> is_visible() const;
  std::expected<double, std::string> scale_factor() const;

  // Sends a named event with a JSON payload to this window's page.
  void emit(std::string_view event, std::string_view payload_json) const;

 private:
  friend class App;
  Window(App* app, std::string label) : app_(app), label_(std::move(label)) {}
  App* app_;
  std::string label_;
};

using SetupStep = std::function<std::expected<void, std::string>(App&)>;
using RunCallback = std::function<void(App&, const RunEvent&)>;
using WindowEventHandler = std::function<void(Window&, const WindowEvent&)>;
using SingleInstanceCallback = std::function<void(App&, const Handover&)>;

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const Config& config() const;
  const std::string& version() const { return config().version; }

  // Managed state (one object per type, the first registration stays).
  template <typename T>
  bool manage(std::shared_ptr<T> object) {
    return state_registry().manage(std::move(object));
  }
  template <typename T>
  std::shared_ptr<T> try_state() const {
    return state_registry().try_get<T>();
  }
  template <typename T>
  T& state() const {  // panics naming the type when it is not registered
    return *state_registry().get<T>();
  }
  // The object of this type, made and registered on the first call; of two
  // first callers, the one that registers first wins.
  template <typename T>
  std::shared_ptr<T> state_or_make() {
    if (auto made = try_state<T>()) return made;
    (void)manage(std::make_shared<T>());
    return try_state<T>();
  }
  StateRegistry& state_registry() const;

  // Windows.
  std::optional<Window> window(std::string_view label);
  std::vector<Window> windows();
  std::expected<Window, std::string> create_window(WindowConfig config);
  std::vector<Monitor> monitors() const;
  std::optional<Monitor> primary_monitor() const;

  // Events: `emit` reaches every window's page and every listener of the
  // back end, `emit_to` one window's page only. Any thread. A page hears only
  // what arrives after its bridge script has loaded.
  void emit(std::string_view event, std::string_view payload_json);
  void emit_to(std::string_view label, std::string_view event, std::string_view payload_json);

  // Back-end listeners of emitted events; they run on the main thread.
  using EventListener = std::function<void(std::string_view payload_json)>;
  using ListenerId = std::uint64_t;
  ListenerId listen(std::string event, EventListener listener);
  void unlisten(ListenerId id);

  // Queues `fn` for the main thread; false (and `fn` dropped) once the
  // event loop has ended.
  bool run_on_main(std::function<void()> fn);
  bool on_main_thread() const;

  Runtime& runtime();

  // The application data folder of this entry name, created private.
  std::expected<std::filesystem::path, std::string> app_data_dir() const;

  // Lets the asset scheme serve the files directly inside `dir`.
  std::expected<void, std::string> allow_asset_directory(const std::filesystem::path& dir);
  const AssetScope& asset_scope() const;

  // Adds the global-shortcut facility with its one handler. The handler runs
  // on the main thread, and the facility is used there only (register from
  // the set-up step or through run_on_main). Fails without an X display, or
  // when added twice.
  std::expected<GlobalShortcuts*, std::string> add_global_shortcuts(GlobalShortcuts::Handler handler);

  // Prepares an updater through the plugin in the updater slot.
  std::expected<std::unique_ptr<Updater>, std::string> updater(std::function<void()> before_exit);
  // The shell's own clean-up before the process is ended from outside the
  // event loop: releases the single-instance lock and the shortcut grabs.
  void pre_exit_cleanup();

  // Ends the event loop: the run callback hears ExitRequested{code}, then Exit.
  void exit(int code);
  // As exit(0), then starts the program again in place of this process.
  void restart();

  // Runs the event loop until the application ends; gives the exit code.
  int run(RunCallback callback);

  struct Impl;

 private:
  friend class Builder;
  friend class Window;
  explicit App(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Builder {
 public:
  Builder();
  ~Builder();
  // On a second start the running instance's callback gets our arguments and
  // `build` ends this process with exit code 0.
  Builder& single_instance(SingleInstanceCallback callback);
  Builder& updater(UpdaterFactory factory);
  template <typename T>
  Builder& manage(std::shared_ptr<T> object) {
    state_->manage(std::move(object));
    return *this;
  }
  Builder& on_window_event(WindowEventHandler handler);
  Builder& setup(SetupStep step);
  Builder& router(std::shared_ptr<Router> router, std::shared_ptr<const CommandPermissions> permissions);

  // Opens the display, takes the single instance, starts the runtime, creates
  // the configured windows and runs the set-up step; any failure is returned.
  std::expected<std::unique_ptr<App>, std::string> build(Config config);

  // The same without a display, web views or single instance, for code that
  // takes the application handle and is tested as plain code: windows cannot
  // be created, while state, events to back-end listeners, the runtime,
  // run_on_main (once `run` runs) and the set-up step work as usual.
  std::expected<std::unique_ptr<App>, std::string> build_headless(Config config);

 private:
  std::expected<std::unique_ptr<App>, std::string> build_app(Config config, bool with_display);

  std::unique_ptr<StateRegistry> state_;
  SingleInstanceCallback single_instance_;
  UpdaterFactory updater_;
  WindowEventHandler window_handler_;
  SetupStep setup_;
  std::shared_ptr<Router> router_;
  std::shared_ptr<const CommandPermissions> permissions_;
};

}  // namespace shell
