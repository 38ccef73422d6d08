#pragma once
// A face slot as the character skinning reads it.
#include <cstddef>
#include <cstdint>

#include "core/model.hpp"

namespace render::anim {

inline constexpr std::uint8_t kEmptySlotKind = 2;

// A face slot as the skinning reads it: its kind, whether it names a model,
// the loaded mesh it shows, its model element and the model item that draws it.
struct SkinSlot {
  std::uint8_t kind = kEmptySlotKind;
  bool names_model = false;
  std::size_t mesh = 0;
  const core::scene::Model* element = nullptr;
  std::size_t item = 0;
};

}  // namespace render::anim
