#pragma once
// The set-up's front-end commands: starting (or resuming) the guided set-up on
// a thread of its own, handing it the user's actions, and reading the saved
// set-up. Each runs on the caller's thread and returns at once.
#include <optional>

#include "tls/real_host.hpp"
#include "tls/resume.hpp"
#include "tls/vocabulary.hpp"

namespace shell {
class App;
}

namespace tls {

inline constexpr std::string_view kNotRunning = "Setup is not running";

// The saved set-up of "tls-setup.json"; none when there is no such file, it
// cannot be read, or it names the phase "done".
std::optional<Resume> read_resume(const shell::App& app);

// Where the studio's set-up finds LIVE Zovuzo: the user's home folder and the
// program folder its set-up state names.
Locations studio_locations(const shell::App& app);

// The phase the set-up is in: a running flow's (nothing else changes), or
// the one a new flow begins in. A new flow goes on from the resume file
// ("apply" and "fix" begin again at "detect", keeping "startedMs" and the
// pick) or starts afresh at "detect". Holds the sender's lock throughout, so
// two starts never start two flows. `locations` say where LIVE Zovuzo is.
flow::Phase setup_start(shell::App& app, CameraCheck camera, Locations locations = Locations::from_environment());

// Hands the action to the running flow; false ("Setup is not running") when
// none runs.
bool setup_action(shell::App& app, flow::Action action);

// At exit: asks a running flow to stop before its next phase and joins its
// thread (which joins the threads of its pending starts). The resume file
// keeps the last phase entered.
void stop_setup(shell::App& app);

}  // namespace tls
