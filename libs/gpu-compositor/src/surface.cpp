#include "gpu_compositor/surface.hpp"

#include <fmt/format.h>

#include <cstring>

#include "camcore/surface.hpp"
#include "gpu_compositor/frames.hpp"

namespace gpu_compositor::surface {

void Target::copy_out(gpu::CommandEncoder& encoder) const {
  encoder.copy_texture_to_buffer({&texture}, {&rows, {0, pitch, texture.height()}},
                                 {texture.width(), texture.height(), 1});
}

void Target::deliver() const {
  const std::size_t row = std::size_t{texture.width()} * 4;
  const auto staged = rows.get_const_mapped_range(0, rows.size());
  for (std::uint32_t y = 0; y < texture.height(); ++y)
    std::memcpy(surface->data() + static_cast<std::size_t>(surface->stride()) * y,
                staged.data() + std::size_t{pitch} * y, row);
}

std::expected<Target, std::string> import_target(const gpu::Device& device, camcore::SharedSurface* surface,
                                                 std::uint32_t width, std::uint32_t height) {
  if (!surface) return std::unexpected(std::string("camera frame has no surface"));
  if (surface->pixelFormat() != camcore::kPixelBGRA || surface->width() != width || surface->height() != height)
    return std::unexpected(fmt::format("camera surface is {}x{} format {:x}, expected {}x{} BGRA", surface->width(),
                                       surface->height(), surface->pixelFormat(), width, height));
  using enum gpu::TextureUsageBit;
  gpu::TextureDescriptor d;
  d.label = "camera out";
  d.size = {width, height, 1};
  d.format = gpu::TextureFormat::Bgra8Unorm;
  d.usage = RenderAttachment | CopySrc;
  auto texture = device.create_texture(d);
  if (!texture) return std::unexpected(std::string("surface did not open as a GPU texture"));
  auto view = texture->create_view();
  if (!view) return std::unexpected(std::string("surface did not open as a GPU texture"));
  const std::uint32_t pitch = gpu::align_bytes_per_row(width * 4);
  auto rows = device.create_buffer({"camera rows", std::uint64_t{pitch} * height,
                                    gpu::BufferUsageBit::MapRead | gpu::BufferUsageBit::CopyDst, false});
  if (!rows) return std::unexpected(std::string("surface did not open as a GPU texture"));
  return Target{surface, surface->identity(), *texture, *view, *rows, pitch};
}

std::expected<gpu::Texture, std::string> wrap(const gpu::Device& device, const PhoneFrame& frame) {
  if (!frame.surface) return std::unexpected(std::string("frame has no surface"));
  if (frame.surface->width() < frame.width || frame.surface->height() < frame.height ||
      frame.surface->pixelFormat() != camcore::kPixelBGRA)
    return std::unexpected(std::string("surface did not open as a GPU texture"));
  using enum gpu::TextureUsageBit;
  gpu::TextureDescriptor d;
  d.label = "phone";
  d.size = {frame.width, frame.height, 1};
  d.format = gpu::TextureFormat::Bgra8Unorm;
  d.usage = CopySrc | TextureBinding;
  d.usage = d.usage | CopyDst;
  auto texture = device.create_texture(d);
  if (!texture) return std::unexpected(std::string("surface did not open as a GPU texture"));
  return *texture;
}

std::expected<void, std::string> copy_in(const gpu::Queue& queue, const PhoneFrame& frame,
                                         const gpu::Texture& texture) {
  if (!frame.surface) return std::unexpected(std::string("frame has no surface"));
  const auto& s = *frame.surface;
  const std::size_t used = static_cast<std::size_t>(s.stride()) * (frame.height - 1) + std::size_t{frame.width} * 4;
  auto written = queue.write_texture({&texture}, std::as_bytes(std::span(s.data(), used)),
                                     {0, static_cast<std::uint32_t>(s.stride()), frame.height},
                                     {frame.width, frame.height, 1});
  if (!written) return std::unexpected(fmt::format("phone picture: {}", written.error().message));
  return {};
}

}  // namespace gpu_compositor::surface
