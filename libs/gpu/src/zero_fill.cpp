// New buffers and textures start zeroed. Vulkan leaves new memory undefined
// (a software device happens to hand out zeros; a real GPU hands out whatever
// was there before), and callers read counters, histories, accumulation
// targets and untouched texels before they write them. Host-visible buffers
// are zeroed through their mapping at creation; device-local resources are
// zeroed by commands put in front of the next submission, so making many
// resources costs one batch of fills and no extra submission.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "vk.hpp"

namespace gpu::detail {
namespace {

// Locks the resources still alive; those already gone need no zeroing.
template <typename Impl>
std::vector<std::shared_ptr<Impl>> take_alive(std::vector<std::weak_ptr<Impl>>& fresh) {
  std::vector<std::shared_ptr<Impl>> alive;
  alive.reserve(fresh.size());
  for (auto& weak : fresh)
    if (auto impl = weak.lock()) alive.push_back(std::move(impl));
  fresh.clear();
  return alive;
}

// Compressed images take no clear command: every mip and layer is copied from
// one buffer of zeros as large as the biggest of them.
void zero_compressed(VkCommandBuffer cb, const std::shared_ptr<DeviceCore>& core, TextureImpl& texture,
                     InFlight& flight) {
  const auto& d = texture.descriptor;
  const auto& info = format_info(d.format);
  const std::uint64_t blocks_wide = (d.size.width + info.block_width - 1) / info.block_width;
  const std::uint64_t blocks_high = (d.size.height + info.block_height - 1) / info.block_height;
  const std::uint32_t depth = d.dimension == TextureDimension::D3 ? d.size.depth_or_array_layers : 1;
  std::vector<std::byte> zeros(blocks_wide * blocks_high * info.block_bytes * depth * texture.array_layers);
  auto source = make_staging(core, zeros);
  if (!source) {
    base::log_error(fmt::format("gpu: texture \"{}\" left unzeroed: {}", texture.label, source.error().message));
    return;
  }
  std::vector<VkBufferImageCopy> regions;
  for (std::uint32_t mip = 0; mip < d.mip_level_count; ++mip) {
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, 0, texture.array_layers};
    region.imageExtent = {std::max(d.size.width >> mip, 1u), std::max(d.size.height >> mip, 1u),
                          std::max(depth >> mip, 1u)};
    regions.push_back(region);
  }
  vkCmdCopyBufferToImage(cb, (*source)->buffer, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                         static_cast<std::uint32_t>(regions.size()), regions.data());
  flight.keep_alive.push_back(*source);
}

VkImageSubresourceRange whole(const TextureImpl& texture) {
  return {aspect_mask(texture.descriptor.format, TextureAspect::All), 0, texture.descriptor.mip_level_count, 0,
          texture.array_layers};
}

// One barrier takes every new texture from its undefined contents to a copy
// destination, however many there are.
void make_copy_destinations(VkCommandBuffer cb, const std::vector<std::shared_ptr<TextureImpl>>& textures) {
  std::vector<VkImageMemoryBarrier2> barriers;
  for (const auto& texture : textures) {
    VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
    b.srcStageMask = VK_PIPELINE_STAGE_2_NONE;
    b.dstStageMask = VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT;
    b.dstAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
    b.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    b.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = texture->image;
    b.subresourceRange = whole(*texture);
    barriers.push_back(b);
    std::fill(texture->layouts.begin(), texture->layouts.end(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  }
  VkDependencyInfo info{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
  info.imageMemoryBarrierCount = static_cast<std::uint32_t>(barriers.size());
  info.pImageMemoryBarriers = barriers.data();
  vkCmdPipelineBarrier2(cb, &info);
}

void zero_texture(VkCommandBuffer cb, const std::shared_ptr<DeviceCore>& core, TextureImpl& texture,
                  InFlight& flight) {
  const auto& info = format_info(texture.descriptor.format);
  const auto range = whole(texture);
  if (info.compressed) {
    zero_compressed(cb, core, texture, flight);
  } else if (info.depth) {
    const VkClearDepthStencilValue zero{0.0f, 0};
    vkCmdClearDepthStencilImage(cb, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
  } else {
    const VkClearColorValue zero{};
    vkCmdClearColorImage(cb, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &range);
  }
}

// Keeps a resource for the next submission's fills. A device that makes many
// resources before it submits anything drops those already gone now and then.
template <typename Impl>
void keep_fresh(std::vector<std::weak_ptr<Impl>>& fresh, const std::shared_ptr<Impl>& impl) {
  if (fresh.size() >= 256 && fresh.size() % 256 == 0) std::erase_if(fresh, [](const auto& weak) { return weak.expired(); });
  fresh.push_back(impl);
}

}  // namespace

void zero_host_buffer(BufferImpl& buffer) {
  std::memset(buffer.host, 0, buffer.size);
  if (buffer.coherent) return;
  VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, buffer.memory, 0, VK_WHOLE_SIZE};
  vkFlushMappedMemoryRanges(buffer.core->device, 1, &range);
}

void DeviceImpl::zero_before_first_use(const std::shared_ptr<BufferImpl>& buffer) {
  std::lock_guard lock(fresh_mutex);
  keep_fresh(fresh_buffers, buffer);
}

void DeviceImpl::zero_before_first_use(const std::shared_ptr<TextureImpl>& texture) {
  std::lock_guard lock(fresh_mutex);
  keep_fresh(fresh_textures, texture);
}

void DeviceImpl::record_zero_fills_locked(VkCommandBuffer cb, InFlight& flight) {
  std::vector<std::shared_ptr<BufferImpl>> buffers;
  std::vector<std::shared_ptr<TextureImpl>> textures;
  {
    std::lock_guard lock(fresh_mutex);
    buffers = take_alive(fresh_buffers);
    textures = take_alive(fresh_textures);
  }
  if (buffers.empty() && textures.empty()) return;
  for (const auto& buffer : buffers) vkCmdFillBuffer(cb, buffer->buffer, 0, VK_WHOLE_SIZE, 0);
  if (!textures.empty()) make_copy_destinations(cb, textures);
  for (const auto& texture : textures) zero_texture(cb, core, *texture, flight);
  // What the submission records next sees the zeros.
  full_barrier(cb);
  flight.keep_alive.insert(flight.keep_alive.end(), buffers.begin(), buffers.end());
  flight.keep_alive.insert(flight.keep_alive.end(), textures.begin(), textures.end());
}

}  // namespace gpu::detail
