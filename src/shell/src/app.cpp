/*
 * Builds the application, runs its GLib main loop and takes it down again. Work for the main
 * thread travels as closures through one locked queue: post adds them, an idle source runs drain,
 * and close_queue drops what is left and refuses more. Events and exit requests go that way
 * without an answer, while window creation and shortcut setup use call, which waits for a result.
 * At the end run closes the queue first, then the watches, then the runtime and the windows.
 */
#include <glib-unix.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "app_impl.hpp"
#include "base/panic.hpp"
#include "shell/paths.hpp"
#include "shell/text.hpp"

namespace shell {
namespace fs = std::filesystem;

std::string default_content_security_policy(std::string_view connect) {
  const std::string asset = std::string(kAssetScheme) + ":";
  // The asset folders' files are read by script too: a clip's sound plays from its bytes, as the web view's media
  // player does not load the asset scheme itself.
  std::string connect_sources = "connect-src 'self' " + asset;
  // `connect` is appended as it stands, so it may hold several sources separated by spaces, but a
  // semicolon in it would end the directive and start another.
  if (!connect.empty()) {
    connect_sources += ' ';
    connect_sources += connect;
  }
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " + connect_sources + "; "
         "img-src 'self' data: blob: " + asset + "; media-src 'self' blob: " + asset +
         "; font-src 'self' data:; object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";
}

// The test for the function makes the script do nothing on a page that has not defined it.
std::string event_script(std::string_view event, std::string_view payload_json) {
  // The payload travels as a string the page parses, so no payload text can
  // ever run as script.
  return "window.__zarnellEvent && window.__zarnellEvent(" + text::quote(event) + "," + text::quote(payload_json) +
         ");";
}

// ---- work for the main thread ----

bool App::Impl::post(std::function<void()> fn) {
  {
    std::lock_guard lock(queue_mutex);
    if (queue_closed) return false;
    queue.push_back(std::move(fn));
    // A drain that is already pending will take this entry along, so no second idle source is
    // added.
    if (drain_scheduled) return true;
    drain_scheduled = true;
    // Added under the lock so that close_queue always sees the source it must remove.
    drain_source = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          static_cast<Impl*>(data)->drain();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }
  return true;
}

void App::Impl::drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(queue_mutex);
    // The batch runs without the lock, so a closure may post again; its work lands in the emptied
    // queue and gets a new idle source. Clearing drain_source keeps close_queue, when called from
    // a closure, from removing the source that is running.
    batch.swap(queue);
    drain_scheduled = false;
    drain_source = 0;
  }
  for (auto& fn : batch) fn();
}

void App::Impl::close_queue() {
  // Declared outside the locked block so that the closures are destroyed after the unlock: a
  // captured object whose destructor posts would otherwise lock queue_mutex twice.
  std::vector<std::function<void()>> dropped;
  guint pending = 0;
  {
    std::lock_guard lock(queue_mutex);
    queue_closed = true;
    dropped.swap(queue);
    // Zero is left behind, so the second call, from the destructor after run, removes nothing.
    pending = std::exchange(drain_source, 0);
  }
  // A drain that never ran must not fire into the next application's loop
  // after this one is gone.
  if (pending != 0) g_source_remove(pending);
  // Dropping releases anyone waiting in call() with an error.
}

void App::Impl::watch_fd(int fd, std::function<void()> on_readable) {
  // The heap copy belongs to the source: its destroy notification deletes it, whether the watch
  // ends itself or is destroyed from outside.
  auto* callback = new std::function<void()>(std::move(on_readable));
  sources.push_back(g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd, G_IO_IN,
      [](gint, GIOCondition condition, gpointer data) -> gboolean {
        // GLib reports these conditions without being asked, and they persist, so keeping the
        // watch would wake the loop without end. Data that arrives together with a hang-up is not
        // read.
        if (condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) return G_SOURCE_REMOVE;
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_CONTINUE;
      },
      callback, [](gpointer data) { delete static_cast<std::function<void()>*>(data); }));
}

// The first request decides the code: after 3, a later 0 changes nothing. The flag is set before
// the callback, so a callback that asks again does not recurse. Before run has made the loop only
// the flag and code remain, and run then skips the loop.
void App::Impl::request_exit(std::optional<int> code) {
  if (quit_requested) return;
  quit_requested = true;
  exit_code = code;
  if (run_callback) run_callback(*app, run_event::ExitRequested{code});
  if (loop) g_main_loop_quit(loop);
}

// ---- App ----

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->app = this; }

// Also runs for an app that never reached run, for example after a failed setup step, so the loop
// and the web context may still be null.
App::~App() {
  pre_exit_cleanup();
  impl_->close_queue();
  // The pools are joined first, while a task still running can reach the
  // runtime through the app; tasks still suspended are then destroyed with the
  // runtime, their answers dropped while the rest of the shell still exists.
  if (impl_->runtime) impl_->runtime->stop();
  impl_->runtime.reset();
  if (impl_->loop) g_main_loop_unref(impl_->loop);
  if (impl_->web_context) g_object_unref(impl_->web_context);
  // Cleared once the runtime is gone, so that tasks destroyed with it can still reach the state.
  impl_->state->clear();
}

const Config& App::config() const { return impl_->config; }
StateRegistry& App::state_registry() const { return *impl_->state; }
Runtime& App::runtime() { return *impl_->runtime; }
const AssetScope& App::asset_scope() const { return impl_->assets; }
// Queues even when called on the main thread. False means `fn` was refused; true does not promise
// that it runs, as close_queue may still drop it.
bool App::run_on_main(std::function<void()> fn) { return impl_->post(std::move(fn)); }
bool App::on_main_thread() const { return std::this_thread::get_id() == impl_->main_thread; }

// The answer holds only while the lock is held: the window may be gone before the returned handle
// is used.
std::optional<Window> App::window(std::string_view label) {
  std::lock_guard lock(impl_->windows_mutex);
  if (!impl_->windows.contains(label)) return std::nullopt;
  return Window(this, std::string(label));
}

std::vector<Window> App::windows() {
  std::lock_guard lock(impl_->windows_mutex);
  std::vector<Window> all;
  for (const auto& [label, record] : impl_->windows) all.push_back(Window(this, label));
  return all;
}

std::expected<Window, std::string> App::create_window(WindowConfig config) {
  const std::string label = config.label;
  // Runs at once on the main thread; any other thread blocks until the loop gets to it, so the
  // main thread must not be waiting for that caller.
  auto made = impl_->call<void>([this, config = std::move(config)] { return impl_->create_window(config); });
  if (!made) return std::unexpected(made.error());
  return Window(this, label);
}

void App::emit(std::string_view event, std::string_view payload_json) {
  // The views are copied into strings here, because the closure outlives the caller's buffers.
  impl_->post([this, script = event_script(event, payload_json), event = std::string(event),
               payload = std::string(payload_json)] {
    for (auto& [label, record] : impl_->windows) impl_->evaluate_in(record, script);
    impl_->notify_listeners(event, payload);
  });
}

App::ListenerId App::listen(std::string event, EventListener listener) {
  std::lock_guard lock(impl_->listeners_mutex);
  // Ids count up from 1 and key an ordered map, so listeners are called in the order they were
  // added.
  const ListenerId id = impl_->next_listener++;
  impl_->listeners.emplace(id, Impl::Listener{std::move(event), std::move(listener)});
  return id;
}

void App::unlisten(ListenerId id) {
  std::lock_guard lock(impl_->listeners_mutex);
  impl_->listeners.erase(id);
}

// Works on copies of the callbacks, so a listener removed while the event is being delivered may
// still receive it.
void App::Impl::notify_listeners(const std::string& event, const std::string& payload_json) {
  std::vector<EventListener> matching;  // called outside the lock: a listener may listen again
  {
    std::lock_guard lock(listeners_mutex);
    for (const auto& [id, listener] : listeners)
      if (listener.event == event) matching.push_back(listener.callback);
  }
  for (const auto& callback : matching) callback(payload_json);
}

// Reaches the page of one window only: back-end listeners are not called, and an unknown label
// drops the event silently.
void App::emit_to(std::string_view label, std::string_view event, std::string_view payload_json) {
  impl_->post([this, label = std::string(label), script = event_script(event, payload_json)] {
    if (auto* record = impl_->find_window(label)) impl_->evaluate_in(*record, script);
  });
}

std::expected<fs::path, std::string> App::app_data_dir() const {
  auto dir = paths::app_data_dir(impl_->config.identifier);
  if (!dir) return dir;
  if (auto made = paths::ensure_private_dir(*dir); !made) return std::unexpected(made.error());
  return dir;
}

std::expected<void, std::string> App::allow_asset_directory(const fs::path& dir) {
  return impl_->assets.allow_directory(dir);
}

std::expected<GlobalShortcuts*, std::string> App::add_global_shortcuts(GlobalShortcuts::Handler handler) {
  return impl_->call<GlobalShortcuts*>([this, handler = std::move(handler)]() mutable
                                       -> std::expected<GlobalShortcuts*, std::string> {
    // Checked on the main thread, so two threads calling at once cannot both set them up; the
    // later one gets the error.
    if (impl_->shortcuts) return std::unexpected(std::string("global shortcuts are already set up"));
    auto shortcuts = GlobalShortcuts::open(std::move(handler));
    if (!shortcuts) return std::unexpected(shortcuts.error());
    impl_->shortcuts = std::move(*shortcuts);
    impl_->shortcuts->dispatch();  // events Xlib already read would not wake the fd watch
    impl_->watch_fd(impl_->shortcuts->fd(), [this] {
      if (impl_->shortcuts) impl_->shortcuts->dispatch();
    });
    // Impl keeps ownership, so the pointer is good only until pre_exit_cleanup resets the
    // shortcuts.
    return impl_->shortcuts.get();
  });
}

std::expected<std::unique_ptr<Updater>, std::string> App::updater(std::function<void()> before_exit) {
  if (!impl_->updater_factory) return std::unexpected(std::string("no updater is installed"));
  return impl_->updater_factory(impl_->config.updater, std::move(before_exit));
}

// May run more than once, as run and the destructor both call it. The watches go before the
// descriptors they poll are closed. Once the queue is closed, a call from another thread returns
// without doing anything, and that error is ignored.
void App::pre_exit_cleanup() {
  // The socket and the X connection are watched by the main loop, so they are
  // closed there; from another thread this waits for the main thread.
  impl_->call<void>([this]() -> std::expected<void, std::string> {
    // A watch whose descriptor failed has already removed itself.
    for (guint id : impl_->sources)
      if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
    impl_->sources.clear();
    if (impl_->instance) impl_->instance->release();
    impl_->shortcuts.reset();
    return {};
  });
}

void App::exit(int code) {
  impl_->post([this, code] { impl_->request_exit(code); });
}

void App::restart() {
  impl_->post([this] {
    impl_->restart_requested = true;
    impl_->request_exit(0);
  });
}

namespace {
// The kernel ends each argument with a zero byte. For "app", "--x" and an empty argument the file
// holds 9 bytes: the ends are found at 3, 7 and 8, so the empty last argument is kept.
std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return args;
}

// Starts the program at `executable` (the path it was started from, so after
// an update the new one) with the same arguments.
[[noreturn]] void start_again(const fs::path& executable) {
  const auto args = own_arguments();
  std::vector<char*> argv;
  // These pointers borrow from `args`, which must stay unchanged until execv has read them.
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // On success this does not return and no destructor runs, so run must have done its cleanup
  // before coming here.
  execv(executable.c_str(), argv.data());
  base::panic("restart failed: cannot start the program again");
}
}  // namespace

int App::run(RunCallback callback) {
  auto& impl = *impl_;
  impl.run_callback = std::move(callback);
  impl.loop = g_main_loop_new(nullptr, FALSE);
  // Queued so that Ready arrives from inside the loop, after work that was posted while the app
  // was being built.
  impl.post([this] {
    if (impl_->run_callback) impl_->run_callback(*this, run_event::Ready{});
  });
  // g_main_loop_run forgets a quit made before it starts, so an earlier request has to be checked
  // here.
  if (!impl.quit_requested) g_main_loop_run(impl.loop);
  impl.ended = true;
  // Must come before the runtime stops: a pool thread blocked in call is released with an error
  // here, and joining it would otherwise wait forever. Work posted by the Exit callback is
  // refused.
  impl.close_queue();
  if (impl.run_callback) impl.run_callback(*this, run_event::Exit{});
  pre_exit_cleanup();
  impl.runtime->stop();
  // Destroying a window runs its signal handlers at once, so the pointers are gathered first: a
  // handler may then take the lock or change the map.
  std::vector<GtkWindow*> left;
  {
    std::lock_guard lock(impl.windows_mutex);
    for (auto& [label, record] : impl.windows) left.push_back(record.window);
  }
  for (GtkWindow* window : left) gtk_widget_destroy(GTK_WIDGET(window));
  if (impl.restart_requested) start_again(impl.executable);
  return impl.exit_code.value_or(0);
}

// ---- Builder ----

Builder::Builder() : state_(std::make_unique<StateRegistry>()) {}
Builder::~Builder() = default;

Builder& Builder::single_instance(SingleInstanceCallback callback) {
  single_instance_ = std::move(callback);
  return *this;
}
Builder& Builder::updater(UpdaterFactory factory) {
  updater_ = std::move(factory);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_handler_ = std::move(handler);
  return *this;
}
// A later call replaces the earlier step; steps do not add up.
Builder& Builder::setup(SetupStep step) {
  setup_ = std::move(step);
  return *this;
}
Builder& Builder::router(std::shared_ptr<Router> router, std::shared_ptr<const CommandPermissions> permissions) {
  router_ = std::move(router);
  permissions_ = std::move(permissions);
  return *this;
}

std::expected<std::unique_ptr<App>, std::string> Builder::build(Config config) {
  return build_app(std::move(config), true);
}

// Leaves out the single-instance check, GTK, the schemes and the configured windows; the setup
// step still runs.
std::expected<std::unique_ptr<App>, std::string> Builder::build_headless(Config config) {
  return build_app(std::move(config), false);
}

std::expected<std::unique_ptr<App>, std::string> Builder::build_app(Config config, bool with_display) {
  auto impl = std::make_unique<App::Impl>();
  impl->main_thread = std::this_thread::get_id();
  if (config.content_security_policy.empty()) config.content_security_policy = default_content_security_policy();
  if (!config.pages) config.pages = find_embedded_ui;

  // Comes before GTK and the windows, so a second start hands over its arguments and ends without
  // opening the display.
  if (single_instance_ && with_display) {
    auto dir = paths::runtime_dir(config.identifier);
    if (!dir) return std::unexpected(dir.error());
    if (auto made = paths::ensure_private_dir(*dir); !made) return std::unexpected(made.error());
    std::error_code error;
    // With the error code given, an unreadable working directory is handed over as an empty path
    // instead of throwing.
    auto taken = SingleInstance::acquire(*dir, Handover{own_arguments(), fs::current_path(error).string()});
    if (!taken) return std::unexpected(taken.error());
    if (std::holds_alternative<SingleInstance::HandedOver>(*taken)) std::exit(0);
    impl->instance.emplace(std::get<SingleInstance>(std::move(*taken)));
  }
  if (with_display && !gtk_init_check(nullptr, nullptr))
    return std::unexpected(std::string("cannot open the display"));

  impl->config = std::move(config);
  impl->state = std::move(state_);
  state_ = std::make_unique<StateRegistry>();
  impl->single_instance_callback = std::move(single_instance_);
  impl->updater_factory = std::move(updater_);
  impl->window_handler = std::move(window_handler_);
  impl->router = std::move(router_);
  impl->permissions = std::move(permissions_);
  impl->runtime = std::make_unique<Runtime>();
  auto executable = paths::current_executable();
  if (!executable) return std::unexpected(executable.error());
  impl->executable = std::move(*executable);
  if (with_display) impl->register_schemes();

  std::unique_ptr<App> app(new App(std::move(impl)));
  // The watch keeps this reference. Impl stays at its heap address when `app` is moved to the
  // caller, and from here a failed return cleans up through the App destructor.
  App::Impl& ready = *app->impl_;
  if (ready.instance) {
    ready.watch_fd(ready.instance->listen_fd(), [&ready] {
      if (auto handover = ready.instance->accept_one(); handover && ready.single_instance_callback)
        ready.single_instance_callback(*ready.app, *handover);
    });
  }
  if (with_display)
    for (const auto& window : ready.config.windows)
      if (auto made = ready.create_window(window); !made) return std::unexpected(made.error());
  // The configured windows already exist here but the loop is not running yet, so work the step
  // posts waits for run.
  if (setup_)
    if (auto done = setup_(*app); !done) return std::unexpected(done.error());
  return app;
}

}  // namespace shell
