// zarnell-studio: the program entry.
#include <curl/curl.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "app/config.hpp"
#include "app/exit_signals.hpp"
#include "app/startup.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"
#include "command_table/table.hpp"
#include "crashlog/crashlog.hpp"
#include "profile/folders.hpp"
#include "profile/profile.hpp"
#include "router/permissions.hpp"
#include "router/shell_router.hpp"
#include "support_state/tee.hpp"
#include "windows/windows.hpp"

#ifndef ZZ_VERSION
#define ZZ_VERSION "0.1.0"
#endif

namespace {

// The application as window events and exit signals reach it: set by the
// set-up step (before which the window layer ignores every event anyway) and
// cleared once the event loop has ended.
struct AppSlot {
  std::atomic<shell::App*> app{nullptr};
  std::atomic<bool> exit_asked{false};

  void ask_exit() {
    exit_asked.store(true);
    if (shell::App* running = app.load()) running->run_on_main([running] { running->exit(0); });
  }
};

// The flag a WebDriver passes when a page test starts the studio: only then
// may a driver take its windows over.
bool asks_automation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Until the diagnostic log is open, lines go to standard error as they are.
  const base::LogSinkId early_log = base::add_log_sink([](base::LogLevel, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  });
  std::signal(SIGPIPE, SIG_IGN);
  // libcurl's global set-up is not thread-safe: before any thread starts.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) base::panic("http client");

  // The configuration is built on a thread with a stack of its own (8 MiB).
  shell::Config config;
  bool built = false;
  const auto thread = base::run_on_stack("config", 0x800000, [&] {
    config = app::studio_config(ZZ_VERSION);
    built = true;
  });
  if (!thread) base::panic("unable to create thread with 8MiB stack");
  if (!built) {
    base::log_error("the generated context panicked during creation");
    return 101;
  }

  const std::string entry = profile::entry_name(profile::kBaseName, profile::profile());
  support_state::install_ring();
  base::remove_log_sink(early_log);
  crashlog::start(profile::log_folder(entry), config.version);
  base::log_info("phonecam lan marker present=true");
  config.identifier = entry;
  config.automation = asks_automation(argc, argv);

  auto router = std::make_shared<router::ShellRouter>(command_table::command_table());
  auto permissions = std::make_shared<router::Permissions>(router->router());
  auto slot = std::make_shared<AppSlot>();

  shell::Builder builder;
  builder.single_instance(app::on_second_start);
  builder.updater(app::studio_updater(config.version));
  app::register_state(builder);
  builder.on_window_event([slot](shell::Window& window, const shell::WindowEvent& event) {
    if (shell::App* app = slot->app.load()) windows::on_event(*app, window, event);
  });
  builder.setup([slot](shell::App& app) {
    slot->app.store(&app);
    return app::setup(app);
  });
  builder.router(router, permissions);

  std::unique_ptr<shell::App> app;
  {
    // A signal during the start ends the studio as soon as its event loop runs.
    app::ExitSignals signals([slot] { slot->ask_exit(); });
    auto made = builder.build(std::move(config));
    if (!made) base::panic("failed to start Zarnell Zovuzo: " + made.error());
    app = std::move(*made);
    if (slot->exit_asked.load()) slot->ask_exit();
    app->run([](shell::App& running, const shell::RunEvent& event) { app::on_run_event(running, event); });
    slot->app.store(nullptr);
  }
  app.reset();
  crashlog::stop();
  return 0;
}
