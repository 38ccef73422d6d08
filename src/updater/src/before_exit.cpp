#include "updater/before_exit.hpp"

#include "app/pipelines.hpp"
#include "crashlog/crashlog.hpp"
#include "shell/app.hpp"
#include "streamdeck/service.hpp"

namespace updater {

void before_exit(shell::App& app) {
  crashlog::line("exit path=updater-installer");
  if (const auto deck = app.try_state<streamdeck::DeckService>()) deck->stop();
  app::stop_pipelines(app);
  app.pre_exit_cleanup();
}

}  // namespace updater
