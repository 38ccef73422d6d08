// A stamped stand-in for the studio (version 0.2.0) on the real install and
// restart road. It logs the "which" file of the install it runs from; the old
// install then updates itself through `update_install` and the shell's
// restart, which must start the program at the same path, so the new one.
//
// restart_helper LOG ENDPOINT PUBLIC_KEY CONNECT_TO CA_FILE
#include <fstream>

#include "shell/app.hpp"
#include "shell/paths.hpp"
#include "updater/commands.hpp"
#include "updater/https_updater.hpp"

namespace {

void log_line(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::app) << text << "\n"; }

boost::asio::awaitable<void> install(shell::App& app, std::string log) {
  const auto installed = co_await updater::update_install(updater::studio_of(app));
  if (installed && *installed == updater::Installed::Restarting) co_return;
  log_line(log, installed ? "nothing to install" : "failed: " + installed.error());
  app.exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string log = argv[1];
  const auto executable = shell::paths::current_executable();
  if (!executable) return 3;
  std::string which;
  std::ifstream(executable->parent_path().parent_path() / "which") >> which;
  log_line(log, which);
  if (which != "old") return 0;

  shell::Config config;
  config.identifier = "zz-restart-helper";
  config.version = "0.2.0";
  config.updater = {{argv[2]}, argv[3]};
  shell::Builder builder;
  builder.updater(updater::https_updater(
      {.running_version = config.version,
       .executable = *executable,
       .test_network = {.connect_to = {argv[4]}, .ca_file = argv[5], .time_limit = std::chrono::seconds(60)}}));
  auto app = builder.build_headless(std::move(config));
  if (!app) return 4;
  return (*app)->run([log](shell::App& running, const shell::RunEvent& event) {
    if (std::holds_alternative<shell::run_event::Ready>(event)) running.runtime().spawn(install(running, log));
  });
}
