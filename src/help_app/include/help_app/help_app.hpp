#pragma once
// Remote support's listener and its end at exit. Remote support is not in
// this build: no listener runs and no session is ever opened.
namespace shell {
class App;
}

namespace help_app {

// Starts the remote-support listener tasks; here there are none.
void start(shell::App& app);

// Ends a running remote-support session and reports its end; nothing to do
// when no session runs, which is always the case here.
void shutdown(shell::App& app);

}  // namespace help_app
