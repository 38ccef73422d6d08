#pragma once
// The eyes effect channel: its runs come from the plan and from the
// director's eye look cues, with a cooldown of at least 32 bars between
// looks; and how strongly the eyes take the stage over.
#include <cstdint>
#include <vector>

#include "core/eyes_run.hpp"
#include "core/fx_plan.hpp"
#include "core/fx_states.hpp"

namespace core::fx_channels {

// The eyes runs in start order, a run kept only from the ready beat of the
// one kept before it (a plan run wins a shared start). Empty when not
// `enabled` or when `list` leaves the eyes out.
std::vector<EyesRun> eyes_runs(const Channels& channels, PlanView plan, const std::vector<float>& cues);

// The eyes channel at `beat` from those runs and the forced record's cues:
// an "off" entry fades it out and ends its run at the entry's bar (a run that
// started after the entry stays idle); an "on" entry changes nothing.
// `damping` (0..1) turns it down wholly.
ChannelState eyes_state(const Channels& channels, PlanView plan, const Forced& forced, float beat, float damping);

struct EyesTake {
  float model_off = 0.0f;  // how far the model is switched off
  float take = 0.0f;       // how far the other channels give way
  friend bool operator==(const EyesTake&, const EyesTake&) = default;
};

// Rises over 2 beats from the run's start bar; the model comes back over the
// 8 beats from 3 before its end bar and the take falls over 16 beats from 3
// after it. Nothing for an idle or empty run.
EyesTake eyes_take(const ChannelState& eyes, float beat);

// The eye swarm's own eyes channel: the eyes alone, planned under the
// swarm's `schedule` keys.
ChannelState swarm_eyes(const ChannelKeys& schedule, std::uint64_t seed, const Forced& forced, float beat,
                        float damping);

}  // namespace core::fx_channels
