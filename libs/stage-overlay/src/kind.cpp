/*
 * Turns kind names into ids and back by their position in kNames, keeping the text of an unknown
 * name so that it survives the round trip.
 */
#include "stage_overlay/kind.hpp"

namespace stage_overlay::model {

std::optional<Kind> Kind::named(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return Kind(static_cast<Id>(i));
  return std::nullopt;
}

Kind Kind::from_name(std::string_view name) {
  if (auto kind = named(name)) return *kind;
  Kind other(Other);
  other.other_ = std::string(name);
  return other;
}

// For Other the view points into this object and must not outlive it.
std::string_view Kind::name() const { return id_ == Other ? std::string_view(other_) : kNames[id_]; }

}  // namespace stage_overlay::model
