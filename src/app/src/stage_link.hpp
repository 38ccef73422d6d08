#pragma once
// The show link's ties to the running studio: where its news goes (the show
// output's acks, the stage rules, the pages), the show's "want" sender and
// the live keys' cue link.
namespace shell {
class App;
}

namespace app {

void install_stage_link(shell::App& app);

}  // namespace app
