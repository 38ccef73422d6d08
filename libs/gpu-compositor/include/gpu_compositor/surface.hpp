#pragma once
// Textures made from shared surfaces: the sink's surfaces the output is drawn
// into, and phone pictures drawn from. A surface's memory is shared between
// processes, a texture is not: pixels are copied between them at each use.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "gpu/gpu.hpp"

namespace camcore {
class SharedSurface;
}

namespace gpu_compositor {
struct PhoneFrame;
}

namespace gpu_compositor::surface {

// A sink surface ready to be drawn into: a BGRA target of the surface's size
// and the way its rows reach the surface's memory: imported as host memory
// where the device allows it, else through a staging buffer.
struct Target {
  camcore::SharedSurface* surface = nullptr;
  std::uint64_t identity = 0;
  gpu::Texture texture;  // "camera out"
  gpu::TextureView view;
  std::optional<gpu::Buffer> imported;  // the surface's memory, rows at its stride
  gpu::Buffer staging;                  // otherwise: "camera rows", `pitch` apart
  std::uint32_t pitch = 0;

  // Records the copy of the texture towards the surface.
  void copy_out(gpu::CommandEncoder& encoder) const;
  // Once the staging buffer is mapped: moves its rows into the surface.
  void deliver() const;
};

// A BGRA surface of exactly width x height, else "camera surface is {}x{}
// format {}, expected {}x{} BGRA"; no surface: "camera frame has no surface".
std::expected<Target, std::string> import_target(const gpu::Device& device, camcore::SharedSurface* surface,
                                                 std::uint32_t width, std::uint32_t height);

// A texture ("phone") of the frame's size to draw a phone picture from;
// `copy_in` fills it. No surface: "frame has no surface".
std::expected<gpu::Texture, std::string> wrap(const gpu::Device& device, const PhoneFrame& frame);
// Copies the surface's current pixels into a texture made by `wrap`.
std::expected<void, std::string> copy_in(const gpu::Queue& queue, const PhoneFrame& frame,
                                         const gpu::Texture& texture);

}  // namespace gpu_compositor::surface
