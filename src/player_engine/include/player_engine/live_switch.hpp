#pragma once
// The studio's neighbours of a live switch, for every caller of
// `player::setup::switch_live` (the page's commands, the show mode, the stage
// rules): events go to every window, and a scene going live is named to the
// show link; the scene's name comes from the studio's scene store.
#include "player/setup/commands.hpp"
#include "player/setup/live_commands.hpp"

namespace shell {
class App;
}

namespace player_engine {

player::setup::Emit setup_emit(shell::App& app);
// The scene names come from the app's scene store; the live scene goes to the app's show link.
player::setup::LiveLinks live_links(shell::App& app);

}  // namespace player_engine
