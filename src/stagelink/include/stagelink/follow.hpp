#pragma once
// The show link follows the account: it runs while the user is signed in with
// the labs switch "stage" on, and is stopped otherwise. The show link is not
// in this build: there is nothing to start or stop.
namespace shell {
class App;
}

namespace stagelink {

// `run`: signed in with the labs switch "stage" on.
inline void follow(shell::App&, bool /*run*/) {}

}  // namespace stagelink
