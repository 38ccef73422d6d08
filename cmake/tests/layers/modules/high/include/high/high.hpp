#pragma once
// The fixture's highest module, over the two others.
#include <vector>

#include "low/low.hpp"
#include "mid/mid.hpp"

// Another module's namespace is opened only to declare or specialise its own templates.
namespace low {
template <> struct Describe<mid::Shape> { static constexpr const char* name = "shape"; };
}  // namespace low
namespace mid { struct Later; }
namespace high::detail { inline int level() { return mid::level() + 1; } }
