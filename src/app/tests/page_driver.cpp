// A GTK module that lets a test drive the running studio the way its own
// page does. Loaded through GTK_MODULES, it waits until the file named by
// ZZ_PAGE_SCRIPT exists and the main window's page has loaded, runs the file's
// text there as the body of an async function (so it calls commands through
// the page's own bridge, `zarnell.invoke`), and writes what the function
// returned, as JSON, or "error: " and the reason it threw, to the file named
// by ZZ_PAGE_ANSWER. The script file is removed before the answer is written;
// a test that removes the answer and writes a new script has that one run next.
// A script whose first line is "// window: LABEL" runs in the page of the
// window of that label instead (a help window answers its own commands only).
// Test builds only; the studio itself knows nothing of it.
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr guint kLookMs = 50;

struct Files {
  std::string script;
  std::string answer;
};

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Written beside the answer file, then renamed, so the test never reads half an answer.
void write_answer(const Files& files, const std::string& text) {
  const std::string partial = files.answer + ".partial";
  std::ofstream(partial) << text;
  g_rename(partial.c_str(), files.answer.c_str());
}

constexpr std::string_view kWindowMark = "// window: ";

// The label of the window the script runs in.
std::string window_of(const std::string& script) {
  if (!script.starts_with(kWindowMark)) return "main";
  const auto end = script.find('\n');
  return script.substr(kWindowMark.size(), end == std::string::npos ? end : end - kWindowMark.size());
}

// The web view of the window labelled `wanted`, once its page has loaded.
WebKitWebView* loaded_page(std::string_view wanted) {
  WebKitWebView* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item && !found; item = item->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
    if (!child || !WEBKIT_IS_WEB_VIEW(child)) continue;
    auto* view = WEBKIT_WEB_VIEW(child);
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(view), "zz-label"));
    const char* uri = webkit_web_view_get_uri(view);
    if (label && std::string_view(label) == wanted && uri && std::string_view(uri).starts_with("zarnell://app/") &&
        !webkit_web_view_is_loading(view))
      found = view;
  }
  g_list_free(windows);
  return found;
}

gboolean look(gpointer data);

void on_finished(GObject* view, GAsyncResult* result, gpointer data) {
  const auto* files = static_cast<const Files*>(data);
  g_remove(files->script.c_str());
  g_timeout_add(kLookMs, look, data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    write_answer(*files, std::string("error: ") + (error ? error->message : "no value"));
    g_clear_error(&error);
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  write_answer(*files, json ? json : "null");
  g_free(json);
  g_object_unref(value);
}

gboolean look(gpointer data) {
  auto* files = static_cast<Files*>(data);
  if (!g_file_test(files->script.c_str(), G_FILE_TEST_EXISTS)) return G_SOURCE_CONTINUE;
  const auto body = read_file(files->script);
  if (!body) return G_SOURCE_CONTINUE;
  WebKitWebView* view = loaded_page(window_of(*body));
  if (!view) return G_SOURCE_CONTINUE;
  webkit_web_view_call_async_javascript_function(view, body->c_str(), static_cast<gssize>(body->size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_finished, files);
  return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  const char* script = g_getenv("ZZ_PAGE_SCRIPT");
  const char* answer = g_getenv("ZZ_PAGE_ANSWER");
  if (!script || !answer) return;
  // WebKit's helper processes inherit the environment, and with it this module.
  gchar* program = g_file_read_link("/proc/self/exe", nullptr);
  const bool studio = program && std::string_view(program).ends_with("/zarnell-studio");
  g_free(program);
  if (!studio) return;
  // Lives as long as the process: the module is never unloaded.
  g_timeout_add(kLookMs, look, new Files{script, answer});
}
