#pragma once
// The studio's neighbours of a live switch, for every caller of
// `player::setup::switch_live` (the page's commands, the show mode, the stage
// rules): events go to every window, and a scene going live is named to the
// show link; the scene's name comes from the studio's scene store.
#include <memory>

#include "player/setup/commands.hpp"
#include "player/setup/live_commands.hpp"

namespace shell {
class App;
}

namespace scenes {
class Store;
}

namespace player::engine {

setup::Emit setup_emit(shell::App& app);
setup::LiveLinks live_links(std::shared_ptr<const scenes::Store> scenes);

}  // namespace player::engine
