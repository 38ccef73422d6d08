#pragma once
// The page's mixer commands over the mixer service. Each resolves nothing
// itself: the caller hands over the application data folder (or why it cannot
// be had). Failures are `ApiError`s of status 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mic_list/endpoint.hpp"
#include "mixer/service.hpp"
#include "mixer/snapshot.hpp"
#include "vmic/state.hpp"

namespace shell {
class App;
}

namespace mixer::commands {

// Never on here: "on" true answers "mixer_unsupported" before anything is
// loaded; false switches it off, stops a full mix and answers the state.
Answer<MixerState> set_on(Mixer& mixer, const Folder& folder, bool on);

Answer<MixerState> state(Mixer& mixer, const Folder& folder);

// Adds a plugged-in input device to the extra microphones (at most three) or
// removes an id, ignoring ASCII case.
Answer<MixerState> more_mic(Mixer& mixer, const Folder& folder, const std::string& id, bool on);

// Each stores the change and hands the faders and switches to the engine,
// after the lock is released, even when nothing changed.
Answer<void> set_level(Mixer& mixer, const Folder& folder, Channel channel, std::uint8_t level);
Answer<void> set_muted(Mixer& mixer, const Folder& folder, Channel channel, bool muted);
Answer<void> set_ducking(Mixer& mixer, const Folder& folder, duck::Rule rule, bool on);

// No app is ever listed as playing sound here: a name is refused, and only
// clearing the choice succeeds.
Answer<MixerState> pick_music(Mixer& mixer, const Folder& folder, const std::optional<std::string>& app);

// No output device is ever listed here: every id is unknown.
Answer<MixerState> pick_output(Mixer& mixer, const Folder& folder, const std::string& id);
std::vector<mic_list::Endpoint> outputs();

vmic::VmicState vmic_state();

// Starts the saved settings' pass on a thread of its own, with the
// application's data folder (see `Mixer::start_saved`).
void start_saved(shell::App& app);

}  // namespace mixer::commands
