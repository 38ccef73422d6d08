// The light budget: a stable ranking, so equal lights keep scene order.
#include "render/detail/cine/elements/lightfit.hpp"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include <fmt/format.h>

namespace render::cine::elements::lightfit {

// Ranks positions rather than candidates, so both result lists index the caller's span, and each
// position lands in exactly one of them.
Selection select(std::span<const Candidate> candidates, std::size_t budget) {
  auto key = [&](std::size_t i) {
    const core::visuals::Light& light = candidates[i].light;
    // Summed in 64 bits to leave headroom for the bonus. A shadowed light of priority 5 scores
    // 1005 and outranks a plain one of 1000.
    return static_cast<std::int64_t>(light.priority) + (light.shadow ? 1000 : 0);
  };
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return key(a) > key(b); });
  // A budget above the light count keeps them all: budget 5 with 3 lights gives 3, and the dropped
  // list stays empty.
  const auto keep = static_cast<std::ptrdiff_t>(std::min(budget, order.size()));
  Selection out{{order.begin(), order.begin() + keep}, {order.begin() + keep, order.end()}};
  // Sorting the positions restores scene order; the ranking is not visible in the result.
  std::ranges::sort(out.kept);
  std::ranges::sort(out.dropped);
  return out;
}

std::string dropped_label(const Candidate& candidate) {
  const char* frame = candidate.light.follow ? "follow" : "world";
  // An unnamed light is told apart by its element number, as in "elements[4] (world)".
  if (!candidate.light.name.empty()) return fmt::format("{} ({})", candidate.light.name, frame);
  return fmt::format("elements[{}] ({})", candidate.element, frame);
}

std::optional<std::string> budget_warning(std::span<const Candidate> candidates, std::size_t budget,
                                          std::span<const std::size_t> dropped) {
  if (dropped.empty()) return std::nullopt;
  std::string labels;
  // The positions must come from a selection over this same span, since they index it unchecked.
  for (std::size_t position : dropped) {
    if (!labels.empty()) labels += ", ";
    labels += dropped_label(candidates[position]);
  }
  return fmt::format("lights over budget {}/{}, dropped: {}", candidates.size(), budget, labels);
}

}  // namespace render::cine::elements::lightfit
