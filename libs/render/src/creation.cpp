/*
 * Creates filled buffers and single-view render targets for the rest of the renderer, passing each
 * creation result through made with the label.
 */
#include "render/detail/creation.hpp"

#include <algorithm>
#include <cstring>

namespace render::detail {

gpu::Buffer buffer_with(const gpu::Device& device, const std::string& label, gpu::BufferUsage usage,
                        std::span<const std::byte> contents) {
  // Buffers mapped at creation need a size that is a multiple of 4, and an empty one still gets 4
  // bytes: 5 bytes become 8.
  std::uint64_t size = std::max<std::uint64_t>((contents.size() + 3) / 4 * 4, 4);
  auto buffer = made(device.create_buffer({label, size, usage, true}), label);
  auto mapped = buffer.get_mapped_range(0, size);
  // Zeroes the padding after the contents too.
  std::memset(mapped.data(), 0, mapped.size());
  if (!contents.empty()) std::memcpy(mapped.data(), contents.data(), contents.size());
  // The GPU cannot use the buffer while it is mapped.
  buffer.unmap();
  return buffer;
}

GpuImage make_target(const gpu::Device& device, const std::string& label, std::uint32_t width,
                     std::uint32_t height, std::uint32_t samples, gpu::TextureFormat format, gpu::TextureUsage usage) {
  gpu::TextureDescriptor descriptor;
  descriptor.label = label;
  descriptor.size = {width, height, 1};
  descriptor.sample_count = samples;
  descriptor.format = format;
  descriptor.usage = usage;
  auto texture = made(device.create_texture(descriptor), label);
  auto view = made(texture.create_view(), label);
  return GpuImage{std::move(texture), std::move(view), 0};
}

}  // namespace render::detail
