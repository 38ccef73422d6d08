// What the application sees of the stage: the announcement of its state and
// the output's return at start-up.
#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "stage/output_start.hpp"
#include "stage/stage.hpp"

namespace stage {

Snapshot announce(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  if (!stage) return Snapshot{};
  stage->keep_events([&app](std::string_view event, std::string_view payload) { app.emit(event, payload); });
  stage->tell_now_playing_wanted();
  Snapshot snapshot = stage->snapshot();
  app.emit("stage://settings", json::write(snapshot));
  if (stage->output().follow_begin()) spawn_follow(app);
  return snapshot;
}

void restore_output(shell::App& app, bool windowed) {
  const auto stage = app.try_state<Stage>();
  if (!stage) return;
  stage->set_windowed(windowed);
  if (const auto run = stage->output().begin()) spawn_start(app, *run);
}

}  // namespace stage
