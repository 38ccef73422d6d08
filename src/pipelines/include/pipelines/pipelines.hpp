#pragma once
// Stopping the two pipelines at the end: the camera player first, then the
// stage output, with timing lines in the diagnostic log. Called by the exit
// teardown, by the main window's close request and by the updater's
// before-exit hook, so it may run more than once in one exit.
namespace shell {
class App;
}

namespace pipelines {

void stop(shell::App& app);

}  // namespace pipelines
