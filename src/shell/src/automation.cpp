// Automation, for the page tests only: a WebDriver session that started the
// program drives its own windows through the web context's remote inspector.
#include <cstdio>

#include "app_impl.hpp"

namespace shell {
namespace {

// The driver asks for a browsing context to begin its session in. The
// program makes its windows itself, so the session begins in the first
// configured one (the main window); the others are handles of their own.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& impl = *static_cast<App::Impl*>(data);
  if (impl.config.windows.empty()) return nullptr;
  WindowRecord* first = impl.find_window(impl.config.windows.front().label);
  return first ? first->view : nullptr;  // the window keeps its view
}

// The driver matches a session's requested browser name and version against these.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto& impl = *static_cast<App::Impl*>(data);
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(impl.config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, impl.config.product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void App::Impl::allow_automation() {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), this);
}

}  // namespace shell
