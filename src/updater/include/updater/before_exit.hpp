#pragma once
// The hook the updater calls when it must end the program itself before it
// installs an update: the Stream Deck and the pipelines stop, then the shell's
// own clean-up runs. The window layout and remote support are left to the
// exit teardown.
namespace shell {
class App;
}

namespace updater {

void before_exit(shell::App& app);

}  // namespace updater
