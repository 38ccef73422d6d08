#pragma once
// The show output's permission: the show may run only for a signed-in account
// with the labs switch "stage" on. False from start-up until the first account
// state is applied.
#include <atomic>

namespace shell {
class App;
}

namespace show_out {

inline std::atomic<bool> ALLOWED{false};

// Starts or stops the show after the permission, a show switch or the show
// mode changed. The show host is not in this build: no show runs, so there
// is nothing to start or stop.
inline void sync(shell::App&) {}

}  // namespace show_out
