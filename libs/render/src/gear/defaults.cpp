// The default gear of a model split into pieces.
#include "render/detail/gear/defaults.hpp"

namespace render::gear {

core::gear::Gear gear_defaults(const std::map<std::string, json::Value>& behaviours) {
  core::gear::Gear gear = core::gear::default_gear();
  if (!behaviours.empty()) gear.behaviours = behaviours;
  return gear;
}

}  // namespace render::gear
