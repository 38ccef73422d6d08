#pragma once
// The gear settings a model's parts move with when its mesh was split into
// pieces and nothing else names its gear.
#include <map>
#include <string>

#include "core/gear.hpp"
#include "json/value.hpp"

namespace render::gear {

// The default gear record with `behaviours` in it when that is not empty.
core::gear::Gear gear_defaults(const std::map<std::string, json::Value>& behaviours);

}  // namespace render::gear
