#pragma once
// The audio mixer service as start-up registers and starts it. The service's
// settings and commands are not in this build, so the saved mixer is not
// started; the engine starts by itself with the first phone microphone packet
// (mixer/run.hpp).
namespace shell {
class App;
}

namespace mixer::commands {

class Mixer {};

// Starts the mixer with its saved settings on a thread of its own; without the
// settings there is nothing to start and no thread.
void start_saved(shell::App& app);

}  // namespace mixer::commands
