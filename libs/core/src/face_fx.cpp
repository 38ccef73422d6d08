#include "core/face_fx.hpp"

namespace show_core::face_fx {

std::vector<std::uint32_t> bars() { return {4, 8, 16, 32}; }

std::vector<MomentKind> moments() {
  return {MomentKind::Explode, MomentKind::Implode, MomentKind::Extrude, MomentKind::Deconstruct, MomentKind::Sweep};
}

}  // namespace show_core::face_fx
