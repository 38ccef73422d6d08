#pragma once
// The show output's permission: the show may run only for a signed-in account
// with the labs switch "stage" on. False from start-up until the first account
// state is applied.
namespace shell {
class App;
}

namespace show_out {

// Sets whether `app`'s show may run.
void allow(shell::App& app, bool allowed);

// Brings the show to what the permission, the director switch and the show
// mode ask: started in solo and battle mode, stopped in podcast mode, with
// the director switch off, or when not allowed. A running show is not
// restarted. Called after every change of the account state, a show switch
// or the show mode; failures are "show: " lines on standard error.
void sync(shell::App& app);

}  // namespace show_out
