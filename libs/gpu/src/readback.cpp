// Synchronous texture read-back.
#include "gpu/readback.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstring>

#include "base/panic.hpp"
#include "vk.hpp"

namespace gpu {

namespace {

constexpr std::chrono::minutes kOfflineWait{5};

std::expected<std::vector<std::byte>, Error> download(const Device& device, const Texture& texture,
                                                      std::uint32_t mip_level, bool* mapping_failed) {
  const auto& info = detail::format_info(texture.format());
  if (info.compressed || texture.dimension() != TextureDimension::D2)
    return std::unexpected(detail::validation_error("download_texture: 2-D textures of uncompressed formats only"));
  if (mip_level >= texture.mip_level_count()) return std::unexpected(detail::validation_error("download_texture: no such mip level"));
  std::uint32_t width = std::max(1u, texture.width() >> mip_level);
  std::uint32_t height = std::max(1u, texture.height() >> mip_level);
  std::uint32_t row = width * info.block_bytes;
  std::uint32_t padded = align_bytes_per_row(row);

  auto staging = device.create_buffer({"compositor readback", std::uint64_t{padded} * height,
                                       BufferUsageBit::MapRead | BufferUsageBit::CopyDst, false});
  if (!staging) return std::unexpected(staging.error());
  auto encoder = device.create_command_encoder();
  encoder.copy_texture_to_buffer({&texture, mip_level, {}, TextureAspect::All},
                                 {&*staging, {0, padded, height}}, {width, height, 1});
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(commands.error());
  auto submitted = device.get_queue().submit(*commands);
  if (!submitted) return std::unexpected(submitted.error());

  staging->map_async(MapModeBit::Read, 0, staging->size(), nullptr);
  // Offline read-backs wait for the work however long a software device takes
  // on a busy machine; the limit only keeps a hung device from blocking forever.
  auto waited = device.wait(std::nullopt, kOfflineWait);  // its own result is not what decides; the mapping is
  auto mapped = staging->get_const_mapped_range(0, staging->size());
  if (mapped.empty()) {
    // A wait that timed out or lost the device says so; only a finished wait
    // whose buffer is still unmapped is a failed mapping.
    if (mapping_failed) *mapping_failed = waited.has_value();
    return std::unexpected(waited ? Error{ErrorType::Internal, "readback mapped"} : waited.error());
  }
  std::vector<std::byte> pixels;
  pixels.reserve(std::size_t{row} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::byte* start = mapped.data() + std::size_t{y} * padded;
    pixels.insert(pixels.end(), start, start + row);
  }
  staging->unmap();
  return pixels;
}

}  // namespace

std::expected<std::vector<std::byte>, Error> download_texture(const Device& device, const Texture& texture,
                                                              std::uint32_t mip_level) {
  return download(device, texture, mip_level, nullptr);
}

Readback read_texture(const Device& device, const Texture& texture) {
  if (detail::format_info(texture.format()).block_bytes != 4 || detail::format_info(texture.format()).compressed)
    base::panic("read_texture: the texture is not 4 bytes per pixel");
  bool mapping_failed = false;
  auto pixels = download(device, texture, 0, &mapping_failed);
  if (!pixels) base::panic(mapping_failed ? "readback mapped" : fmt::format("read_texture: {}", pixels.error().message));
  return Readback{texture.width(), texture.height(), std::move(*pixels)};
}

}  // namespace gpu
