#pragma once
// Start-up and exit of the studio: the managed state registered before the
// shell is built, the set-up step that starts every module in its fixed
// order, the run callback with the exit teardown, and the second-start
// callback.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shell/app.hpp"

namespace app {

// Hears the name of each state registered and each set-up step taken, in
// order; tests record them, the program passes nothing.
using Observer = std::function<void(std::string_view)>;

// The seven shared states, in their fixed order: the studio state, the powers
// board, remote layer control, the Live Zovuzo set-up, the mixer, the
// triggers and the live stage rules (with the show link's cue sink).
void register_state(shell::Builder& builder, const Observer& observe = {});

// The set-up step, run once by the shell on the main thread before the event
// loop; an error aborts the start.
std::expected<void, std::string> setup(shell::App& app, const Observer& observe = {});

// The power keys Control+Shift+1 to Control+Shift+8; failures are logged as
// errors and the start goes on.
void install_power_keys(shell::App& app);

// The run callback: logs an exit request, and on the final exit event tears
// everything down in order.
void on_run_event(shell::App& app, const shell::RunEvent& event, const Observer& observe = {});
void exit_teardown(shell::App& app, const Observer& observe = {});

// A second start of the program brings the main window to the front.
void on_second_start(shell::App& app, const shell::Handover& handover);

}  // namespace app
