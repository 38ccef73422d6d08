/*
 * Guards the run set-up with a lock and builds a Host from the running app. The two callbacks made
 * in `host_of` hold a reference to the app, so a Host and its copies must not call them after the
 * app is gone.
 */
#include "caption_out/host.hpp"

#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace caption_out {

void RunSetups::install(RunSetup setup) {
  std::lock_guard lock(mutex_);
  setup_ = std::move(setup);
}

RunSetup RunSetups::installed() const {
  std::lock_guard lock(mutex_);
  return setup_;
}

Host host_of(shell::App& app) {
  Host host;
  // A failed folder lookup becomes none, and its reason is dropped here.
  host.data_dir = [&app]() -> std::optional<std::filesystem::path> {
    auto folder = app.app_data_dir();
    if (!folder) return std::nullopt;
    return std::move(*folder);
  };
  host.emit = [&app](std::string_view event, std::string_view payload) { app.emit(event, payload); };
  host.executor = app.runtime().executor();
  host.blocking = app.runtime().blocking_executor();
  host.output = output_of(app);
  host.run_setup = app.state_or_make<RunSetups>();
  return host;
}

}  // namespace caption_out
