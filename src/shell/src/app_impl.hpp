#pragma once
// The shell's private side: GTK and WebKit objects, all touched on the main
// thread only, and the queue that carries work to it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "shell/app.hpp"

namespace shell {

struct WindowRecord {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool minimized = false;
  bool maximized = false;
  // GTK keeps one pending close per window: a second request would leave the
  // first one's idle callback to run on the destroyed window.
  bool close_asked = false;
  std::optional<Point> last_position;
  std::optional<Size> last_size;
};

struct App::Impl {
  App* app = nullptr;
  Config config;
  std::unique_ptr<StateRegistry> state;
  std::unique_ptr<Runtime> runtime;
  AssetScope assets;
  std::optional<SingleInstance> instance;
  SingleInstanceCallback single_instance_callback;
  UpdaterFactory updater_factory;
  WindowEventHandler window_handler;
  std::shared_ptr<Router> router;
  std::shared_ptr<const CommandPermissions> permissions;
  std::unique_ptr<GlobalShortcuts> shortcuts;
  std::vector<guint> sources;  // fd watches of the event loop
  WebKitWebContext* web_context = nullptr;
  GMainLoop* loop = nullptr;
  RunCallback run_callback;
  std::thread::id main_thread;

  // Exit state, main thread only.
  bool quit_requested = false;
  bool ended = false;
  bool restart_requested = false;
  std::filesystem::path executable;  // read at start, started again by a restart
  std::optional<int> exit_code;

  // Window records; the map itself is also read (labels only) by other threads.
  mutable std::mutex windows_mutex;
  std::map<std::string, WindowRecord, std::less<>> windows;

  // Back-end event listeners.
  struct Listener {
    std::string event;
    App::EventListener callback;
  };
  std::mutex listeners_mutex;
  std::map<App::ListenerId, Listener> listeners;
  App::ListenerId next_listener = 1;
  void notify_listeners(const std::string& event, const std::string& payload_json);

  // Work for the main thread.
  std::mutex queue_mutex;
  std::vector<std::function<void()>> queue;
  bool queue_closed = false;
  bool drain_scheduled = false;
  guint drain_source = 0;  // the idle source that will drain the queue, while one is pending

  bool post(std::function<void()> fn);
  void drain();
  void close_queue();

  // Runs `fn` on the main thread and waits for its result.
  template <typename T>
  std::expected<T, std::string> call(std::function<std::expected<T, std::string>()> fn) {
    if (std::this_thread::get_id() == main_thread) return fn();
    auto promise = std::make_shared<std::promise<std::expected<T, std::string>>>();
    auto result = promise->get_future();
    if (!post([promise, fn = std::move(fn)] { promise->set_value(fn()); }))
      return std::unexpected(std::string("the application is ending"));
    try {
      return result.get();
    } catch (const std::future_error&) {
      return std::unexpected(std::string("the application is ending"));
    }
  }

  // Main thread: the record of a live window, or null.
  WindowRecord* find_window(std::string_view label);
  template <typename T>
  std::expected<T, std::string> with_window(std::string_view label,
                                            std::function<std::expected<T, std::string>(WindowRecord&)> fn) {
    return call<T>([this, label = std::string(label), fn = std::move(fn)]() -> std::expected<T, std::string> {
      WindowRecord* record = find_window(label);
      if (!record) return std::unexpected("window " + label + " not found");
      return fn(*record);
    });
  }

  // Main thread.
  std::expected<void, std::string> create_window(const WindowConfig& config);
  void window_event(const std::string& label, const WindowEvent& event);
  void request_exit(std::optional<int> code);
  void evaluate_in(WindowRecord& record, const std::string& script);
  void register_schemes();
  void allow_automation();
  void watch_fd(int fd, std::function<void()> on_readable);
};

// The script that hands one event to the page's bridge.
std::string event_script(std::string_view event, std::string_view payload_json);

}  // namespace shell
