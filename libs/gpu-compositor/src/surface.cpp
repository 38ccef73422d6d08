/*
 * Moves pixels between shared surfaces and GPU textures in both directions. For output,
 * import_target checks the surface and makes the texture to render to, and copy_out records a copy
 * from it into the surface's imported memory or, where that import failed, into a staging buffer
 * that deliver later copies to the surface row by row. For input, wrap makes a texture of the
 * frame's size and copy_in fills it from the surface at each use; both first check that the frame
 * fits its surface.
 */
#include "gpu_compositor/surface.hpp"

#include <fmt/format.h>

#include <cstring>

#include "camcore/surface.hpp"
#include "gpu_compositor/frames.hpp"
#include "objects.hpp"

namespace gpu_compositor::surface {

namespace {

// The surface's memory as a GPU buffer, when the device can import it.
std::optional<gpu::Buffer> import_memory(const gpu::Device& device, camcore::SharedSurface& surface) {
  // Both the address and the byte size must be multiples of the device's alignment: with 4096, a
  // surface of 10000 bytes leaves 1808 over and is not imported. A nullopt is no failure here,
  // since import_target then falls back to staging.
  const auto alignment = device.host_import_alignment();
  if (!alignment || reinterpret_cast<std::uintptr_t>(surface.data()) % *alignment ||
      surface.byteSize() % *alignment)
    return std::nullopt;
  auto buffer = device.import_host_buffer(
      {"camera surface", surface.byteSize(), gpu::BufferUsageBit::CopyDst, false}, surface.data());
  if (!buffer) return std::nullopt;
  return *buffer;
}

}  // namespace

// Only records commands; the bytes arrive once the encoder's work has run. With imported memory
// they land in the surface itself, otherwise in staging, and deliver has to follow.
void Target::copy_out(gpu::CommandEncoder& encoder) const {
  const std::uint32_t width = texture.width(), height = texture.height();
  if (!imported) {
    encoder.copy_texture_to_buffer({&texture}, {&staging, {0, pitch, height}}, {width, height, 1});
    return;
  }
  const auto stride = static_cast<std::uint32_t>(surface->stride());
  // One copy can serve the whole picture only if the stride is a multiple of 256. A stride of 4352
  // (17 × 256) passes; 4320, which is 1080 pixels without padding, does not and goes row by row.
  if (stride % gpu::kCopyBytesPerRowAlignment == 0) {
    encoder.copy_texture_to_buffer({&texture}, {&*imported, {0, stride, height}}, {width, height, 1});
    return;
  }
  // Copies keep rows 256 bytes apart; a surface row at another stride is copied on its own.
  for (std::uint32_t y = 0; y < height; ++y)
    encoder.copy_texture_to_buffer({&texture, 0, {0, y, 0}}, {&*imported, {std::uint64_t{y} * stride}}, {width, 1, 1});
}

// For targets without imported memory. The caller must have mapped staging for reading after the
// recorded copy finished, since nothing here waits, maps or unmaps. Only the pixels of each row
// are copied, so padding in the surface is left alone.
void Target::deliver() const {
  const std::size_t row = std::size_t{texture.width()} * 4;
  const auto staged = staging.get_const_mapped_range(0, staging.size());
  for (std::uint32_t y = 0; y < texture.height(); ++y)
    std::memcpy(surface->data() + static_cast<std::size_t>(surface->stride()) * y,
                staged.data() + std::size_t{pitch} * y, row);
}

// The size must match exactly, because copy_out and deliver take their extent from the texture and
// apply it to the surface.
std::expected<Target, std::string> import_target(const gpu::Device& device, camcore::SharedSurface* surface,
                                                 std::uint32_t width, std::uint32_t height) {
  if (!surface) return std::unexpected(std::string("camera frame has no surface"));
  if (surface->pixelFormat() != camcore::kPixelBGRA || surface->width() != width || surface->height() != height)
    return std::unexpected(fmt::format("camera surface is {}x{} format {:x}, expected {}x{} BGRA", surface->width(),
                                       surface->height(), surface->pixelFormat(), width, height));
  const std::string not_opened = "surface did not open as a GPU texture";
  using enum gpu::TextureUsageBit;
  auto texture = device.create_texture(
      texture_descriptor("camera out", width, height, gpu::TextureFormat::Bgra8Unorm, RenderAttachment | CopySrc));
  if (!texture) return std::unexpected(not_opened);
  auto view = texture->create_view();
  if (!view) return std::unexpected(not_opened);
  Target target{surface, surface->identity(), *texture, *view, import_memory(device, *surface), {}, 0};
  if (!target.imported) {
    // Rows in staging are padded to the copy alignment: a width of 1080 gives 4320 bytes, rounded
    // up to 4352. With imported memory the pitch stays 0 and is not used.
    target.pitch = gpu::align_bytes_per_row(width * 4);
    auto staging = device.create_buffer({"camera rows", std::uint64_t{target.pitch} * height,
                                         gpu::BufferUsageBit::MapRead | gpu::BufferUsageBit::CopyDst, false});
    if (!staging) return std::unexpected(not_opened);
    target.staging = *staging;
  }
  return target;
}

namespace {
// The frame's pixels lie within its BGRA surface.
std::expected<void, std::string> readable(const PhoneFrame& frame) {
  // A surface larger than the frame is accepted, unlike in import_target, because copy_in reads
  // just the frame's part of each row.
  if (!frame.surface) return std::unexpected(std::string("frame has no surface"));
  if (frame.surface->width() < frame.width || frame.surface->height() < frame.height ||
      frame.surface->pixelFormat() != camcore::kPixelBGRA)
    return std::unexpected(std::string("surface did not open as a GPU texture"));
  return {};
}
}  // namespace

// The texture comes back without the surface's pixels; copy_in has to run before it is drawn.
std::expected<gpu::Texture, std::string> wrap(const gpu::Device& device, const PhoneFrame& frame) {
  if (auto usable = readable(frame); !usable) return std::unexpected(usable.error());
  using enum gpu::TextureUsageBit;
  auto texture = device.create_texture(texture_descriptor("phone", frame.width, frame.height,
                                                          gpu::TextureFormat::Bgra8Unorm,
                                                          CopySrc | TextureBinding | CopyDst));
  if (!texture) return std::unexpected(std::string("surface did not open as a GPU texture"));
  return *texture;
}

std::expected<void, std::string> copy_in(const gpu::Queue& queue, const PhoneFrame& frame,
                                         const gpu::Texture& texture) {
  // A texture kept from an earlier picture meets this picture's surface here.
  if (auto usable = readable(frame); !usable) return usable;
  const auto& s = *frame.surface;
  // The last row is counted without its padding, so the span ends at the final pixel. For
  // 1080x1920 at stride 4352 that is 4352 × 1919 + 4320 = 8355808 bytes. The height must be at
  // least 1.
  const std::size_t used = static_cast<std::size_t>(s.stride()) * (frame.height - 1) + std::size_t{frame.width} * 4;
  auto written = queue.write_texture({&texture}, std::as_bytes(std::span(s.data(), used)),
                                     {0, static_cast<std::uint32_t>(s.stride()), frame.height},
                                     {frame.width, frame.height, 1});
  if (!written) return std::unexpected(fmt::format("phone picture: {}", written.error().message));
  return {};
}

}  // namespace gpu_compositor::surface
