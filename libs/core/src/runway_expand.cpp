/*
 * Copies a scene and adds one model for each piece of its first runway, right after that runway,
 * which itself stays in the list.
 */
#include "core/runway_expand.hpp"

#include <algorithm>
#include <iterator>
#include <variant>

namespace core::runway {

scene::Scene expand(const scene::Scene& scene) {
  scene::Scene out = scene;
  const auto first = std::ranges::find_if(
      out.elements, [](const scene::Element& element) { return std::holds_alternative<Runway>(element); });
  if (first == out.elements.end()) return out;
  std::vector<scene::Element> models;
  for (const Piece& piece : std::get<Runway>(*first).pieces) {
    scene::Model model;
    model.src = piece.deconstruct ? piece.src + "#pieces" : piece.src;
    model.transform = piece.transform;
    models.emplace_back(std::move(model));
  }
  // The models are gathered in their own vector so that `first` stays valid up to here; the insert
  // may reallocate the elements and invalidate it.
  out.elements.insert(std::next(first), std::make_move_iterator(models.begin()), std::make_move_iterator(models.end()));
  return out;
}

}  // namespace core::runway
