#pragma once
// Remote support's listener, and a session's end at exit and at sign-out.
// Remote support is not in this build: no listener runs and no session is
// ever opened.
#include <string_view>

namespace shell {
class App;
}

namespace help_app {

// Starts the remote-support listener tasks; here there are none.
void start(shell::App& app);

// Ends a running remote-support session and reports its end; nothing to do
// when no session runs, which is always the case here.
void shutdown(shell::App& app);

// Ends a running session with the state "ended" and `reason` ("signout" at
// sign-out); nothing to do when no session runs, which is always the case here.
void end(shell::App& app, std::string_view reason);

}  // namespace help_app
