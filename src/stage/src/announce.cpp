// What the application sees of the stage: the announcement of its state, and
// the start-up and rule hooks that are not in this build yet.
#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "stage/stage.hpp"

namespace stage {

void announce(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  if (!stage) return;
  stage->keep_events([&app](std::string_view event, std::string_view payload) { app.emit(event, payload); });
  app.emit("stage://settings", json::write(stage->snapshot()));
  stage->tell_now_playing_wanted();
}

void restore_output(shell::App&, bool) {}

void stage_link_event(shell::App&, stagerules::Event) {}

}  // namespace stage
