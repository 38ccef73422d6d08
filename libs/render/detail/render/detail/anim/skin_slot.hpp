#pragma once
// A face slot as the character skinning reads it.
#include <cstddef>
#include <cstdint>

#include "core/model.hpp"

namespace render::anim {

inline constexpr std::uint8_t kEmptySlotKind = 2;

// A face slot as the skinning reads it: its kind, whether it names a model,
// the loaded mesh it shows and its model element.
struct SkinSlot {
  std::uint8_t kind = kEmptySlotKind;
  bool names_model = false;
  std::size_t mesh = 0;
  const core::scene::Model* element = nullptr;
};

}  // namespace render::anim
