#pragma once
// The audio mixer service as start-up registers and starts it. The mixer
// engine is not in this build: the service never holds an engine and the
// saved mixer is not started.
namespace shell {
class App;
}

namespace mixer::commands {

class Mixer {};

// Starts the mixer with its saved settings on a thread of its own; without the
// engine there is nothing to start and no thread.
void start_saved(shell::App& app);

}  // namespace mixer::commands
