#pragma once
// Values that the tests of several records build their cases from.
#include <string>

#include "core/fx_forced.hpp"
#include "core/react.hpp"
#include "core/signal.hpp"

namespace core_test {

// The band names, as a refused band lists them.
inline const std::string kBandNames = "one of `sub`, `bass`, `lowmid`, `mid`, `high`";

// The fields of a runway's grid, as a refused one lists them.
inline const std::string kRunwayGridKeys = "one of `cells`, `intensity`, `width`, `colors`, `meter`";

// A reaction that glows on every kick.
inline const core::scene::React kGlowOnKick{core::scene::Target::Glow, core::features::Signal::Kick, 1.0f};

// No commands forced on the channels.
inline const core::fx_channels::Forced kNoForced;

}  // namespace core_test
