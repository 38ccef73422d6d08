#pragma once
// The front end's live events into the running show.
#include "show/input/event_in.hpp"

namespace shell {
class App;
}

namespace show_out {
struct ShowOutput;
}

namespace show::input {

// Lets the gift power clips hear a gift (show or no show), feeds the event to
// the show and tells the show output of an accepted gift. Whether the running
// show accepted the event; false while no show runs.
bool show_event(show_out::ShowOutput& output, const ShowEventIn& event);
// The same for the show output of `app`.
bool show_event(shell::App& app, const ShowEventIn& event);

}  // namespace show::input
