/*
 * Shuts down the camera player and then the stage output, skipping either one the app does not
 * hold, and logs the time taken.
 */
#include "pipelines/pipelines.hpp"

#include <chrono>

#include <fmt/format.h>

#include "base/log.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "stage/stage.hpp"

namespace pipelines {

void stop(shell::App& app) {
  const auto t0 = std::chrono::steady_clock::now();
  // Both figures count from t0, so the second includes the time the player took.
  const auto ms = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  };
  base::log_info("pipeline stop begin");
  if (const auto player = app.try_state<player_engine::Player>()) player->shutdown();
  base::log_info(fmt::format("pipeline player stopped ms={}", ms()));
  if (const auto stage = app.try_state<stage::Stage>()) stage->output().stop();
  base::log_info(fmt::format("pipeline stopped ms={}", ms()));
}

}  // namespace pipelines
