#pragma once
// The power board's links to the running studio: the stage document, the
// pages, the show switches, the clip cache and gift clips, the room-effect
// packs of the data folder, the stage's sync, and the player.
#include <memory>

#include "powers/links.hpp"

namespace shell {
class App;
}

namespace app {

std::shared_ptr<powers::Links> power_links(shell::App& app);

}  // namespace app
