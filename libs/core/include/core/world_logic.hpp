#pragma once
// The world logic: what the scene logic asks of each of the three world
// elements without knowing its kind. Besides their look and effect names
// (core/world_looks.hpp), the palette slots a world paints with and the
// check it passes before its scene is accepted.
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "core/world_looks.hpp"

namespace show_core::worlds {

// The palette indexes a world uses: the three `colors` of a tunnel or a
// prism field; the four `colors` then the four `colors_b` of a march world.
std::vector<std::size_t> slots(const tunnel::FractalTunnel& tunnel);
std::vector<std::size_t> slots(const prism::PrismField& field);
std::vector<std::size_t> slots(const march::MarchWorld& world);

// The first failing check of the world's record, as one message. A NaN
// fails every range it meets.
// Tunnel: the look, spacing and radius, then a held tunnel's look and start
// and quiet.
std::expected<void, std::string> validate(const tunnel::FractalTunnel& tunnel);
// Prism field: the look, the shard geometry, the glitch's amount, slices and
// band gains, then its other ranges.
std::expected<void, std::string> validate(const prism::PrismField& field);
// March world: the form, every parameter name (of the world, then of each
// preset), then each drive in order (its target, its clock, that it fires on
// something, its moves on the cube the "grid" parameter gives, its preset
// names), then the size.
std::expected<void, std::string> validate(const march::MarchWorld& world);

}  // namespace show_core::worlds
