// Top-level windows, each holding one web view, and their events.
#include "app_impl.hpp"
#include "shell/text.hpp"

namespace shell {
namespace {

// The user data of the window's signal handlers. It carries the label rather than a record
// pointer, so a handler that runs after the record is erased finds nothing instead of reading
// freed memory. The window object owns the tag and deletes it when it is finalized, which is later
// than its "destroy" signal.
struct WindowTag {
  App::Impl* impl;
  std::string label;
};

WindowTag* tag_of(gpointer data) { return static_cast<WindowTag*>(data); }

// True for the bare origin or the origin followed by a slash. A plain prefix test would not do:
// the origin plus "/index.html" passes, while the origin plus ".other/" is a different host that
// merely begins with the same text. A null address counts as foreign.
bool is_our_page(const char* uri) {
  if (!uri) return false;
  const std::string_view text(uri);
  return text == kPageOrigin || (text.starts_with(kPageOrigin) && text.size() > kPageOrigin.size() &&
                                 text[kPageOrigin.size()] == '/');
}

// Pages may only ever show our own origin: every other navigation, and every
// attempt to open a new window, is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Responses are left to WebKit's default handling. This has to come before the cast below,
  // because a response decision is not a navigation decision.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A new window is refused even when it would show one of our own pages. Returning TRUE after the
  // ignore tells WebKit that the decision has been made.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_our_page(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// A driver closes a window handle by asking its view to close: the window
// then closes as when the user closes it. The view can be asked after its
// window is gone, so the window is looked up, never kept.
void on_view_close(WebKitWebView* view, gpointer) {
  // For a view without a parent this returns the view itself, so the type check below is what
  // tells a real window from an orphaned view.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(top)) gtk_window_close(GTK_WINDOW(top));
}

// Tells the application before anything is torn down, while the record can still be found by its
// label. The handler has no way to hold the window open, since FALSE is returned whatever it did.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  tag_of(data)->impl->window_event(tag_of(data)->label, window_event::CloseRequested{});
  return FALSE;  // the window closes
}

// The record is erased first and Destroyed is sent second, so a handler that looks the label up no
// longer finds the window. The event goes out after the lock is released, because find_window
// takes the same mutex. Whether this was the last window is settled under the lock, at the moment
// of removal.
void on_destroy(GtkWidget*, gpointer data) {
  auto* tag = tag_of(data);
  App::Impl& impl = *tag->impl;
  bool last = false;
  {
    std::lock_guard lock(impl.windows_mutex);
    impl.windows.erase(tag->label);
    last = impl.windows.empty();
  }
  impl.window_event(tag->label, window_event::Destroyed{});
  if (last && !impl.ended) impl.request_exit(std::nullopt);
}

// GTK sends this one signal for moves and resizes alike, so the new values are compared with those
// kept in the record and only real changes become events. On the first call nothing is kept yet,
// and both Moved and Resized are sent.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* tag = tag_of(data);
  WindowRecord* record = tag->impl->find_window(tag->label);
  if (!record) return FALSE;
  const int scale = gtk_widget_get_scale_factor(widget);
  Point position;
  Size size;
  gtk_window_get_position(record->window, &position.x, &position.y);
  gtk_window_get_size(record->window, &size.width, &size.height);
  // GTK works in logical units while the application gets device pixels: at scale 2, position
  // 100,50 is reported as 200,100.
  position = {position.x * scale, position.y * scale};
  size = {size.width * scale, size.height * scale};
  const bool moved = !record->last_position || record->last_position->x != position.x ||
                     record->last_position->y != position.y;
  const bool resized =
      !record->last_size || record->last_size->width != size.width || record->last_size->height != size.height;
  // Both values are stored before either event is sent. The record must not be touched after that,
  // since a handler may close the window and on_destroy erases the record.
  record->last_position = position;
  record->last_size = size;
  const std::string label = tag->label;  // the handler may close the window
  if (moved) tag->impl->window_event(label, window_event::Moved{position});
  if (resized) tag->impl->window_event(label, window_event::Resized{size});
  // FALSE lets GTK's own configure handling run as well; TRUE would stop it.
  return FALSE;
}

// Keeps the flags that is_minimized and is_maximized read later; no event goes to the application.
// Both come from the full new state, not from the mask of changed bits, so one event is enough to
// set both correctly.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* tag = tag_of(data);
  if (WindowRecord* record = tag->impl->find_window(tag->label)) {
    record->minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    record->maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  }
  return FALSE;
}

// Focus changes are only reported. FALSE leaves GTK to do its own focus handling afterwards.
gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  tag_of(data)->impl->window_event(tag_of(data)->label, window_event::Focused{true});
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  tag_of(data)->impl->window_event(tag_of(data)->label, window_event::Focused{false});
  return FALSE;
}

// What the window manager may offer for the window: moving and closing
// always, the rest as the configuration says.
void set_functions(GtkWindow* window, const WindowConfig& config) {
  // Realizing creates the underlying GDK window before the window is shown; without it there would
  // be nothing to set the functions on.
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return;
  // The mask lists what is allowed, so it starts from the two fixed entries and grows. A window
  // that is only resizable ends with move, close and resize.
  unsigned functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  if (config.resizable) functions |= GDK_FUNC_RESIZE;
  if (config.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (config.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
}

// Only the two minimum fields are filled in, and the hint flag tells GTK to read just those.
// Shared by create_window and Window::set_min_size.
void set_min_size(GtkWindow* window, Size size) {
  GdkGeometry geometry{};
  geometry.min_width = size.width;
  geometry.min_height = size.height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

}  // namespace

// Null when no window has the label. The lock ends with the call, so the pointer is good only
// until on_destroy erases the entry; look it up again rather than keep it across a call to the
// window handler.
WindowRecord* App::Impl::find_window(std::string_view label) {
  std::lock_guard lock(windows_mutex);
  const auto found = windows.find(label);
  return found == windows.end() ? nullptr : &found->second;
}

// The handler runs to its end inside this call, so callers must not hold windows_mutex and must
// expect the window to be closing when it returns. Nothing is sent once the application has ended
// or while no handler is set.
void App::Impl::window_event(const std::string& label, const WindowEvent& event) {
  if (ended || !window_handler) return;
  Window window(app, label);
  window_handler(window, event);
}

// Fire and forget: no callback is given, so neither the script's result nor an error in it comes
// back. The length is passed, so the script does not depend on a terminating zero.
void App::Impl::evaluate_in(WindowRecord& record, const std::string& script) {
  webkit_web_view_evaluate_javascript(record.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// Refuses first and builds afterwards, so a failure leaves no half-made window behind. Then the
// order counts: the record is stored, the signals are connected, and only then is the page loaded.
std::expected<void, std::string> App::Impl::create_window(const WindowConfig& config) {
  if (config.label.empty()) return std::unexpected(std::string("a window needs a label"));
  // Labels are the key for every later lookup, and the emplace below would silently keep the old
  // record for a duplicate.
  if (find_window(config.label)) return std::unexpected("a window labelled " + config.label + " already exists");
  if (ended || quit_requested) return std::unexpected(std::string("the application is ending"));
  if (!web_context) return std::unexpected(std::string("no windows without a display"));

  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_keep_above(window, config.always_on_top);
  if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.min_width > 0 || config.min_height > 0) set_min_size(window, {config.min_width, config.min_height});
  // The page learns its window's label (pop-outs pick their section by it)
  // from a script run before any of its own.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // No quote marks are written around the label here, so text::quote has to supply them along with
  // the escaping. A property defined this way is read-only by default, so page scripts cannot
  // assign over it.
  const std::string label_script =
      "Object.defineProperty(window, '__zarnellWindow', {value: " + text::quote(config.label) + "});";
  WebKitUserScript* script = webkit_user_script_new(label_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  // The pages play sounds the studio asks for (a clip's, an effect's) without a click of the user's each time.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // These properties can be set only while the view is being constructed, hence g_object_new with
  // all of them at once. The parameter hides the member of the same name: this->config is the
  // application's configuration, plain config the window's.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                            "user-content-manager", content, "default-content-security-policy",
                                            this->config.content_security_policy.c_str(),
                                            "is-controlled-by-automation", static_cast<gboolean>(this->config.automation),
                                            "website-policies", policies, nullptr));
  // The view holds its own references to both objects, so ours are given up here.
  g_object_unref(policies);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // A window of fixed size takes its size from its content.
  if (!config.resizable) gtk_widget_set_size_request(GTK_WIDGET(view), config.width, config.height);
  set_functions(window, config);
  {
    // The record has to be in place before the signals are connected, because on_configure and
    // on_window_state do nothing for a label they cannot find.
    std::lock_guard lock(windows_mutex);
    WindowRecord record;
    record.window = window;
    record.view = view;
    windows.emplace(config.label, record);
  }
  // The view gets a copy of the label of its own, as the tag below belongs to the window and goes
  // with it.
  g_object_set_data_full(G_OBJECT(view), "zz-label", g_strdup(config.label.c_str()), g_free);

  // The window owns the tag, and the handlers borrow the raw pointer. It is deleted at
  // finalization, so on_destroy can still read it.
  auto* tag = new WindowTag{this, config.label};
  g_object_set_data_full(G_OBJECT(window), "zz-tag", tag, [](gpointer data) { delete tag_of(data); });
  // Connected before the first load, so that load is checked too. No user data is needed, since
  // the decision rests on the address and type alone.
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  if (this->config.automation) g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), tag);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), tag);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), tag);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), tag);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), tag);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), tag);

  // The slash is what makes the address pass is_our_page: page "index.html" becomes the origin
  // plus "/index.html".
  const std::string uri = std::string(kPageOrigin) + "/" + config.page;
  webkit_web_view_load_uri(view, uri.c_str());
  // The view is shown even when the window stays hidden, so a later Window::show has only the
  // window itself to show.
  gtk_widget_show(GTK_WIDGET(view));
  if (config.visible) gtk_widget_show(GTK_WIDGET(window));
  // Presenting also shows a hidden window, so it is done only for one that is meant to be visible.
  if (config.visible && config.focus) gtk_window_present(window);
  return {};
}

// ---- Window requests ----

#define SHELL_WINDOW_REQUEST(name, body)                                                    \
  std::expected<void, std::string> Window::name() const {                                   \
    return app_->impl_->with_window<void>(label_, [](WindowRecord& record) -> std::expected<void, std::string> { \
      body;                                                                                 \
      return {};                                                                            \
    });                                                                                     \
  }

// Each body asks GTK and reports success at once. What the window manager makes of it arrives
// later, for instance as the maximized flag set in on_window_state.
SHELL_WINDOW_REQUEST(show, gtk_widget_show(GTK_WIDGET(record.window)))
SHELL_WINDOW_REQUEST(hide, gtk_widget_hide(GTK_WIDGET(record.window)))
SHELL_WINDOW_REQUEST(focus, gtk_window_present(record.window))
SHELL_WINDOW_REQUEST(unminimize, gtk_window_deiconify(record.window))
SHELL_WINDOW_REQUEST(maximize, gtk_window_maximize(record.window))
#undef SHELL_WINDOW_REQUEST

// A window asked to close again before it has gone is closing already.
std::expected<void, std::string> Window::close() const {
  return app_->impl_->with_window<void>(label_, [](WindowRecord& record) -> std::expected<void, std::string> {
    if (std::exchange(record.close_asked, true)) return {};
    // This takes the same path as the user's close: on_delete sends CloseRequested, then
    // on_destroy removes the record. The flag above keeps a repeated request from sending
    // CloseRequested twice.
    gtk_window_close(record.window);
    return {};
  });
}

// Takes device pixels and divides by the scale for GTK. The division drops the remainder: 301 at
// scale 2 becomes 150, which outer_position reads back as 300.
std::expected<void, std::string> Window::move(Point outer_position) const {
  return app_->impl_->with_window<void>(label_, [outer_position](WindowRecord& record) -> std::expected<void, std::string> {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(record.window));
    gtk_window_move(record.window, outer_position.x / scale, outer_position.y / scale);
    return {};
  });
}

std::expected<void, std::string> Window::resize(Size content_size) const {
  return app_->impl_->with_window<void>(label_, [content_size](WindowRecord& record) -> std::expected<void, std::string> {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(record.window));
    // GTK needs sizes above zero, and the division can reach it: a width of 1 at scale 2 gives 0,
    // which is raised to 1.
    gtk_window_resize(record.window, std::max(1, content_size.width / scale), std::max(1, content_size.height / scale));
    return {};
  });
}

std::expected<void, std::string> Window::set_min_size(Size content_size) const {
  return app_->impl_->with_window<void>(label_, [content_size](WindowRecord& record) -> std::expected<void, std::string> {
    // The qualified name picks the free function; unqualified, the member of the same name would
    // hide it.
    shell::set_min_size(record.window, content_size);
    return {};
  });
}

// The reverse of move: logical units times the scale, the same sum on_configure uses for Moved.
std::expected<Point, std::string> Window::outer_position() const {
  return app_->impl_->with_window<Point>(label_, [](WindowRecord& record) -> std::expected<Point, std::string> {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(record.window));
    Point position;
    gtk_window_get_position(record.window, &position.x, &position.y);
    return Point{position.x * scale, position.y * scale};
  });
}

std::expected<Size, std::string> Window::inner_size() const {
  return app_->impl_->with_window<Size>(label_, [](WindowRecord& record) -> std::expected<Size, std::string> {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(record.window));
    Size size;
    gtk_window_get_size(record.window, &size.width, &size.height);
    return Size{size.width * scale, size.height * scale};
  });
}

// Answers from the flag on_window_state last stored, so a request just made shows only after its
// state event has arrived.
std::expected<bool, std::string> Window::is_minimized() const {
  return app_->impl_->with_window<bool>(label_, [](WindowRecord& record) -> std::expected<bool, std::string> {
    return record.minimized;
  });
}

std::expected<bool, std::string> Window::is_maximized() const {
  return app_->impl_->with_window<bool>(label_, [](WindowRecord& record) -> std::expected<bool, std::string> {
    return record.maximized;
  });
}

// This is GTK's shown or hidden flag, so a minimized window still counts as visible.
std::expected<bool, std::string> Window::is_visible() const {
  return app_->impl_->with_window<bool>(label_, [](WindowRecord& record) -> std::expected<bool, std::string> {
    return gtk_widget_get_visible(GTK_WIDGET(record.window)) != FALSE;
  });
}

std::expected<double, std::string> Window::scale_factor() const {
  return app_->impl_->with_window<double>(label_, [](WindowRecord& record) -> std::expected<double, std::string> {
    return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(record.window)));
  });
}

void Window::emit(std::string_view event, std::string_view payload_json) const {
  app_->emit_to(label_, event, payload_json);
}

// ---- monitors ----

namespace {
// Converts the monitor's logical area to device pixels with its own scale: a width of 1920 at
// scale 2 gives 3840. The model may be null, which a string must not be built from, so it becomes
// empty.
Monitor describe(GdkMonitor* monitor) {
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Monitor{model ? model : "", area.x * scale, area.y * scale, area.width * scale, area.height * scale,
                 static_cast<double>(scale)};
}
}  // namespace

// An empty list can mean no display, no monitors or a failed call; the caller cannot tell these
// apart.
std::vector<Monitor> App::monitors() const {
  auto list = impl_->call<std::vector<Monitor>>([]() -> std::expected<std::vector<Monitor>, std::string> {
    std::vector<Monitor> all;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return all;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
      if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) all.push_back(describe(monitor));
    return all;
  });
  return list.value_or(std::vector<Monitor>{});
}

// Empty when there is no display, when the display names no primary monitor, or when the call
// itself fails. The last is folded in by value_or, which strips the outer layer.
std::optional<Monitor> App::primary_monitor() const {
  auto primary = impl_->call<std::optional<Monitor>>([]() -> std::expected<std::optional<Monitor>, std::string> {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor) return std::nullopt;
    return describe(monitor);
  });
  return primary.value_or(std::nullopt);
}

}  // namespace shell
