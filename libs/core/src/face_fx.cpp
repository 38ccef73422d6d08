/*
 * Hands out two fixed lists: four bar lengths, and five moment kinds, Explode to Sweep.
 */
#include "core/face_fx.hpp"

namespace core::face_fx {

std::vector<std::uint32_t> bars() { return {4, 8, 16, 32}; }

std::vector<MomentKind> moments() {
  return {MomentKind::Explode, MomentKind::Implode, MomentKind::Extrude, MomentKind::Deconstruct, MomentKind::Sweep};
}

}  // namespace core::face_fx
