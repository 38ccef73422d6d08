/*
 * Copies a CPU-painted RGBA picture into the GPU texture that feeds one composite slot. The
 * texture is reused while its size matches the picture; otherwise a new one is made and its view
 * bound to the slot before the pixels are written.
 */
#include "renderer/layer_upload.hpp"

#include <fmt/format.h>

namespace renderer {

std::expected<void, std::string> upload_picture(const gpu::Gpu& gpu, Composite& composite, LayerSlot slot,
                                                const char* label, const overlay::OverlayPicture& picture,
                                                gpu::Texture& texture) {
  auto failed = [label](const gpu::Error& error) { return std::unexpected(fmt::format("{}: {}", label, error.message)); };
  // An empty texture, as on the first call, takes the same path as a size change.
  if (!texture || texture.width() != picture.width || texture.height() != picture.height) {
    auto made = gpu.device.create_texture({label,
                                           {picture.width, picture.height, 1},
                                           1,
                                           1,
                                           gpu::TextureDimension::D2,
                                           gpu::TextureFormat::Rgba8Unorm,
                                           gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding});
    if (!made) return failed(made.error());
    auto view = made->create_view({label});
    if (!view) return failed(view.error());
    if (auto bound = composite.bind(gpu.device, slot, *view); !bound) return bound;
    // Stored only after the bind succeeded: on an earlier failure the caller keeps the old
    // texture, so the next call sees the mismatch again and retries.
    texture = *made;
  }
  if (auto written = gpu.queue.write_texture({&texture}, std::as_bytes(std::span(picture.rgba)),
                                             {0, picture.width * 4, picture.height},
                                             {picture.width, picture.height, 1});
      !written)
    return failed(written.error());
  return {};
}

}  // namespace renderer
