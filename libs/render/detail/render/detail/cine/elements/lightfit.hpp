#pragma once
// Which of a scene's lights take the frame's twelve light places, and the
// warning that names the ones left out. Chosen once per scene build.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/light.hpp"

namespace render::cine::elements::lightfit {

// A "light" element of the scene: its index in the element list and its record.
struct Candidate {
  std::size_t element = 0;
  core::visuals::Light light;
};

// Positions in the candidate list, both ascending.
struct Selection {
  std::vector<std::size_t> kept;
  std::vector<std::size_t> dropped;
  friend bool operator==(const Selection&, const Selection&) = default;
};

// Ranks by priority, a shadow adding 1000, earlier lights first among equals,
// and keeps the first `budget`.
Selection select(std::span<const Candidate> candidates, std::size_t budget);

// "rim (follow)", or "elements[4] (world)" for an unnamed light.
std::string dropped_label(const Candidate& candidate);

// "lights over budget {}/{}, dropped: {}" naming every dropped light; none
// when nothing was dropped.
std::optional<std::string> budget_warning(std::span<const Candidate> candidates, std::size_t budget,
                                          std::span<const std::size_t> dropped);

}  // namespace render::cine::elements::lightfit
