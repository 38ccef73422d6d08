#pragma once
// Bringing the stage renderer and the stage settings together: the start of
// the monitor output (shield and background ready, then the launch with the
// settings line) and the follow-up that sends changed settings to a running
// renderer. Both are blocking; the studio runs them on its blocking pool.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "stage/stage.hpp"

namespace shell {
class App;
class Runtime;
}

namespace stage {

// The settings line of the shown settings: the stage window held out of full
// screen says "fullscreen" false, a shield without its file is sent as "", a
// clip-library background ("ai") as a "loop".
std::string output_line(Stage& stage);

// The renderer program: $ZNQ_STAGE_BIN when set (to anything), else
// "scenewright" beside the running program; none when that cannot be told.
std::optional<std::string> sidecar();

// What the start and the follow-up need beyond the stage.
struct OutputFetchers {
  std::function<void()> shield;  // makes the chosen shield present; never fails
  std::function<std::expected<void, std::string>()> background;  // the user's message on failure
  std::function<std::optional<std::string>()> program = sidecar;
};

// The studio's fetchers: `stage::shield` and `stage::background` on its
// runtime, waited for by the calling blocking worker.
OutputFetchers studio_fetchers(shell::App& app, shell::Runtime& runtime);

// The start of run `run`: until the settings stay the same across the
// background fetch, fetch again; then launch. A background error or a
// missing program fails the run.
void start(Stage& stage, std::uint64_t run, const OutputFetchers& fetchers);

// Rounds of the follow-up while more were asked for: a changed line reaches
// a running renderer after its background is ready, or is marked failed.
void follow_loop(Stage& stage, const OutputFetchers& fetchers);

// The same two on the studio's blocking pool.
void spawn_start(shell::App& app, std::uint64_t run);
void spawn_follow(shell::App& app);

}  // namespace stage
