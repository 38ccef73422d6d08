#pragma once
// Live keys: show switches and stage rules published as triggers. Show
// switches and triggers are not in this build, so nothing is published and no
// listener is registered.
namespace shell {
class App;
}

namespace livekeys {

void start(shell::App& app);

}  // namespace livekeys
