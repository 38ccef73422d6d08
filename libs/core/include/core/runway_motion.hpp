#pragma once
// The runway's per-frame values that are not a record's own: the strength of
// one of its effect channels, its channel states at a beat and the snapping
// offset of a piece. All arithmetic is in 32-bit floats; max and min ignore a
// NaN operand.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/fx_forced.hpp"
#include "core/fx_states.hpp"
#include "core/runway.hpp"

namespace core::runway {

// The eight channels a runway drives, in number order.
inline constexpr std::array<fx_channels::Channel, 8> kChannels{
    fx_channels::Channel::Moments,     fx_channels::Channel::Grid,    fx_channels::Channel::Glitch,
    fx_channels::Channel::Gear,        fx_channels::Channel::SpaceGlitch, fx_channels::Channel::HoverFx,
    fx_channels::Channel::Camera,      fx_channels::Channel::Prism};

// Level times intensity of the first state of `channel`, held to 0 .. 1.5;
// 0 when the list has none.
float gain(std::span<const fx_channels::ChannelState> states, fx_channels::Channel channel);

// The runway's eight channel states at `beat` (none while its director is
// off): the director's list trimmed to the runway channels, keyed from `key`
// and the director's seed; `forced`, `beat` and `damping` go to
// `channels_at` as they are.
std::vector<fx_channels::ChannelState> channels(const Runway& runway, std::uint64_t key,
                                                const fx_channels::Forced& forced, float beat, float damping);

// A snapping piece's (slide, lift, rotation) at `beat`: seeded steps of
// `beats` (held to 0.5 .. 2) from the stream `stream` and item `item`, each
// resting or easing with an overshoot out of the previous step's pose,
// scaled by `weight`; zero for a weight of 0 or less.
std::array<float, 3> snap_pose(const Snap& snap, std::uint64_t stream, std::uint64_t item, float beat, float weight);

}  // namespace core::runway
