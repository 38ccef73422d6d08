#pragma once
// Starting the Stream Deck service in the running studio, and the key
// actions its hooks and trigger firing run.
#include <memory>
#include <string>

#include "base/clock.hpp"
#include "streamdeck/hid.hpp"
#include "streamdeck/service.hpp"

namespace shell {
class App;
}

namespace streamdeck::service {

inline constexpr char kStatusEvent[] = "deck://status";
inline constexpr char kPageEvent[] = "deck://page";

// Makes the shared deck state, fills it with the camera sources, listens to
// "setup://sources", "trigger://changed" and "player://state", registers the
// deck's trigger actions and starts the runner on `backend`. Set-up registers
// the result; the clock is the runner's and the `ticks` hook's.
std::shared_ptr<DeckService> start(shell::App& app, std::unique_ptr<streamdeck::hid::HidBackend> backend,
                                   std::shared_ptr<base::Clock> clock = base::system_clock());

// Readies the video (a sample for a guest, else a library clip) and plays it
// on the remote layer or the camera, as one task; returns at once. A video
// that cannot be readied is reported as "player://error".
void play_video(shell::App& app, std::string video, bool guest);
// Stops the clip on the camera, or the remote layer, as one task.
void stop_video(shell::App& app);
// Makes the source live; false (and a line on standard error) when refused.
bool switch_source(shell::App& app, const std::string& source);

}  // namespace streamdeck::service
