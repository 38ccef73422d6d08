#pragma once
// Draws one BGRA picture into a BGRA canvas at a placement, with
// nearest-pixel sampling: opaque, or over the canvas with its own alpha.
#include <cstdint>
#include <span>

#include "gpu_compositor/transform.hpp"

namespace player::scene {

struct BgraPixels {
  std::span<const std::uint8_t> bytes;
  std::uint32_t w = 0, h = 0, stride = 0;
};

// Draws nothing when the picture is empty or its rows run past its bytes, or
// when the canvas is shorter than w x h x 4. The placement's source crop is
// not used: the picture is stretched over the drawn box.
void blit(std::span<std::uint8_t> canvas, std::uint32_t w, std::uint32_t h, const BgraPixels& picture,
          const gpu_compositor::Transform& place, bool alpha);

// Whether the picture's rows all lie within its bytes.
bool rows_fit(const BgraPixels& picture);

}  // namespace player::scene
