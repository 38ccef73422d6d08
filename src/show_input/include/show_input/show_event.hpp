#pragma once
// The front end's live events into the running show.
#include "show_input/event_in.hpp"

namespace shell {
class App;
}

namespace show_out {
struct ShowOutput;
namespace gift_powers {
struct GiftLists;
}
}  // namespace show_out

namespace show {
struct Feed;
}

namespace show_input {

// Lets the gift clip lists hear a gift (show or no show), feeds the event to
// the show and tells the show output of an accepted gift. Whether the running
// show accepted the event; false while no show runs.
bool show_event(show_out::ShowOutput& output, show::Feed& into, show_out::gift_powers::GiftLists& gifts,
                const ShowEventIn& event);
// The same for the show output, the show feed and the gift clip lists of `app`.
bool show_event(shell::App& app, const ShowEventIn& event);

}  // namespace show_input
