#pragma once
// The flyers' live parts by the director's verb: the seeded slot walk of
// "on" and "burst", the runs that hold a bar, and the palette entries the
// flyers take their colours from.
#include <cstddef>
#include <span>
#include <vector>

#include "core/color.hpp"
#include "render/detail/cine/elements/run.hpp"

namespace render::cine::elements::flyers {

// Walks the slots (offset + m) mod `slots` for m = 0, 1, ..., skipping those
// in `taken`, until `limit` are picked; each becomes a run from `start` to
// `end`, in walk order. `slots` must not be 0.
std::vector<elements::Run> flyer_pick_slots(std::size_t offset, std::size_t slots, std::span<const std::size_t> taken,
                                            std::size_t limit, float start, float end);

// Appends the runs of `runs` that hold bar `bar` and whose part is below `parts`.
void ranges_at(std::span<const elements::Run> runs, float bar, std::size_t parts, std::vector<elements::Run>& out);

// table[i mod its length] for every index i; `table` must not be empty.
std::vector<core::scene::LinearRgb> map_through_table(std::span<const std::size_t> indices,
                                                      std::span<const core::scene::LinearRgb> table);

// The weight of a beat snap at `progress` (0..1): out to 1 over the first
// half and back, passing 1 by an overshoot that grows with `overshoot`.
float snap_weight(float progress, float overshoot);

}  // namespace render::cine::elements::flyers
