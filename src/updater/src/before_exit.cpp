/*
 * Runs three shutdown steps in a fixed order on the given app; the first is skipped when no deck
 * state exists.
 */
#include "updater/before_exit.hpp"

#include "base/log.hpp"
#include "pipelines/pipelines.hpp"
#include "shell/app.hpp"
#include "streamdeck/service.hpp"

namespace updater {

void before_exit(shell::App& app) {
  base::log_info("exit path=updater-installer");
  if (const auto deck = app.try_state<streamdeck::DeckService>()) deck->stop();
  pipelines::stop(app);
  app.pre_exit_cleanup();
}

}  // namespace updater
