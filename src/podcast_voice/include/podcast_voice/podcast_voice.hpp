#pragma once
// The podcast voice switcher. Podcast guests are not in this build, so there
// are no voices to follow and the switcher's thread is not started.
namespace shell {
class App;
}

namespace podcast_voice {

void start(shell::App& app);

}  // namespace podcast_voice
