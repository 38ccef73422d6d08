#pragma once
// The unit in which the renderer passes GPU images around: targets, bloom
// levels, fallback textures and uploaded material textures.
#include <cstdint>

#include "gpu/objects.hpp"

namespace render {

struct GpuImage {
  gpu::Texture texture;
  gpu::TextureView view;  // the default view: all mips, all layers
  std::uint64_t bytes = 0;  // bytes uploaded; 0 for targets and fallbacks
};

}  // namespace render
