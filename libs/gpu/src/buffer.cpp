// Buffers and their mapping.
#include <fmt/format.h>

#include "vk.hpp"

namespace gpu {
namespace detail {

// The order matters: the mapping ends first, then the buffer goes, then the memory it was bound
// to. Each handle is tested because make_buffer and import_host_buffer can fail after any step,
// and imported buffers never set host.
BufferImpl::~BufferImpl() {
  if (host) vkUnmapMemory(core->device, memory);
  if (buffer) vkDestroyBuffer(core->device, buffer, nullptr);
  if (memory) vkFreeMemory(core->device, memory, nullptr);
}

namespace {

// The transfer destination bit is set in any case at the end, so the result is never zero.
VkBufferUsageFlags vk_buffer_usage(BufferUsage usage) {
  VkBufferUsageFlags out = 0;
  // A buffer written through a mapping serves as the source of copies, so MapWrite implies the
  // transfer source bit even without CopySrc.
  if (usage.any(BufferUsageBit::CopySrc) || usage.any(BufferUsageBit::MapWrite)) out |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  if (usage.any(BufferUsageBit::CopyDst) || usage.any(BufferUsageBit::MapRead) ||
      usage.any(BufferUsageBit::QueryResolve))
    out |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (usage.any(BufferUsageBit::Index)) out |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (usage.any(BufferUsageBit::Vertex)) out |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (usage.any(BufferUsageBit::Uniform)) out |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (usage.any(BufferUsageBit::Storage)) out |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (usage.any(BufferUsageBit::Indirect)) out |= VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT;
  // Queue writes and clears copy into any buffer.
  out |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  return out;
}

}  // namespace

// Creates the buffer, its memory and, where needed, its mapping. Each handle is stored in impl as
// soon as it exists, so the destructor releases whatever was made when a later step fails.
std::expected<std::shared_ptr<BufferImpl>, Error> make_buffer(const std::shared_ptr<DeviceImpl>& device,
                                                              const BufferDescriptor& descriptor) {
  const auto& limits = device->limits;
  if (descriptor.usage.empty()) return std::unexpected(validation_error(fmt::format("buffer \"{}\": no usage", descriptor.label)));
  if (descriptor.size > limits.max_buffer_size)
    return std::unexpected(validation_error(fmt::format("buffer \"{}\": {} bytes exceed the limit of {}",
                                                        descriptor.label, descriptor.size, limits.max_buffer_size)));
  if (descriptor.mapped_at_creation && descriptor.size % 4 != 0)
    return std::unexpected(validation_error(fmt::format("buffer \"{}\": mapped at creation needs a size in 4-byte steps", descriptor.label)));
  // A buffer mapped at creation needs memory the host can reach even if it has no map usage, and
  // it keeps that memory for its whole life.
  bool mappable = descriptor.usage.any(BufferUsageBit::MapRead | BufferUsageBit::MapWrite) || descriptor.mapped_at_creation;

  auto impl = std::make_shared<BufferImpl>();
  impl->core = device->core;
  // Held weakly, as the lock() in map_async shows, so a buffer does not keep its device alive.
  impl->device = device;
  impl->label = descriptor.label;
  impl->size = descriptor.size;
  impl->usage = descriptor.usage;
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  // Vulkan does not allow buffers of size 0, so an empty one gets 4 bytes underneath, while
  // impl->size still reports 0 and range checks go by that.
  info.size = std::max<std::uint64_t>(descriptor.size, 4);
  info.usage = vk_buffer_usage(descriptor.usage);
  VkDevice vk = device->core->device;
  VkResult r = vkCreateBuffer(vk, &info, nullptr, &impl->buffer);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("buffer \"{}\"", descriptor.label), r));
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(vk, impl->buffer, &requirements);
  VkMemoryPropertyFlags got = 0;
  auto memory = device->core->allocate(
      requirements,
      mappable ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT : VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, &got);
  // Device-local memory is a preference, so a second try accepts any memory type. Mappable buffers
  // get no such retry, because vkMapMemory needs host-visible memory.
  if (!memory && !mappable) memory = device->core->allocate(requirements, 0, &got);
  if (!memory) return std::unexpected(memory.error());
  impl->memory = *memory;
  vkBindBufferMemory(vk, impl->buffer, impl->memory, 0);
  if (mappable) {
    void* host = nullptr;
    // The memory is mapped once and stays mapped until the destructor. Later map and unmap calls
    // only change the map state, and get_mapped_range adds its offset to this pointer.
    r = vkMapMemory(vk, impl->memory, 0, VK_WHOLE_SIZE, 0, &host);
    if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("buffer \"{}\" map", descriptor.label), r));
    impl->host = static_cast<std::byte*>(host);
    // Remembered for unmap, which has to flush writes to memory that is not coherent.
    impl->coherent = (got & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
  }
  // New buffers start out as zeros. Mapped memory is cleared through the host pointer, so this
  // must follow the mapping; other memory is out of the host's reach and is left to the device.
  if (mappable) {
    zero_host_buffer(*impl);
  } else {
    device->zero_before_first_use(impl);
  }
  // The buffer starts in the Mapped state over its full size, with no map_async call and no
  // callback. The mode is Write, so unmap flushes what was written if the memory needs it.
  if (descriptor.mapped_at_creation) {
    impl->map_state = BufferImpl::MapState::Mapped;
    impl->map_mode = MapModeBit::Write;
    impl->map_offset = 0;
    impl->map_size = descriptor.size;
  }
  return impl;
}

}  // namespace detail

using namespace detail;

std::expected<Buffer, Error> Device::create_buffer(const BufferDescriptor& descriptor) const {
  auto impl = make_buffer(impl_, descriptor);
  if (!impl) return std::unexpected(impl.error());
  return Buffer(std::move(*impl));
}

// Without the entry point for host pointer properties there is no import at all.
// import_host_buffer uses the empty result as its test for support.
std::optional<std::uint64_t> Device::host_import_alignment() const {
  if (!impl_->host_pointer_properties) return std::nullopt;
  return impl_->adapter->host_import_alignment;
}

// Wraps memory the caller already owns. The import does not take ownership, so the memory must
// stay valid until the buffer is destroyed.
std::expected<Buffer, Error> Device::import_host_buffer(const BufferDescriptor& descriptor, void* memory) const {
  const auto fail = [&](std::string_view why) {
    return std::unexpected(validation_error(fmt::format("buffer \"{}\": {}", descriptor.label, why)));
  };
  const auto alignment = host_import_alignment();
  if (!alignment)
    return std::unexpected(Error{ErrorType::Unavailable, "the device cannot import host memory"});
  // Mapping is refused because host is never set for an imported buffer; the caller already has
  // the pointer.
  if (descriptor.usage.empty() || descriptor.usage.any(BufferUsageBit::MapRead | BufferUsageBit::MapWrite) ||
      descriptor.mapped_at_creation)
    return fail("imported host memory is used by copies only");
  // Size 0 needs its own test, since 0 is a multiple of everything. With steps of 4096, a size of
  // 8192 at an aligned address passes and 6000 does not.
  if (descriptor.size == 0 || descriptor.size % *alignment || reinterpret_cast<std::uintptr_t>(memory) % *alignment)
    return fail(fmt::format("host memory must start and end on {}-byte steps", *alignment));

  VkDevice vk = impl_->core->device;
  // Asks which memory types can take this particular pointer. The answer limits the search for a
  // type below.
  VkMemoryHostPointerPropertiesEXT pointer{VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT};
  VkResult r = impl_->host_pointer_properties(vk, VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT, memory,
                                              &pointer);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("buffer \"{}\" host memory", descriptor.label), r));

  auto impl = std::make_shared<BufferImpl>();
  impl->core = impl_->core;
  impl->device = impl_;
  impl->label = descriptor.label;
  impl->size = descriptor.size;
  impl->usage = descriptor.usage;
  // Vulkan requires a buffer that will be bound to imported memory to name the handle type when it
  // is created.
  VkExternalMemoryBufferCreateInfo external{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO, nullptr,
                                            VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT};
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO, &external};
  info.size = descriptor.size;
  info.usage = vk_buffer_usage(descriptor.usage);
  r = vkCreateBuffer(vk, &info, nullptr, &impl->buffer);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("buffer \"{}\"", descriptor.label), r));
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(vk, impl->buffer, &requirements);
  // Host-coherent memory only, so that what the GPU wrote is seen once its work is done.
  const auto& types = impl_->core->memory;
  std::optional<std::uint32_t> type;
  // Takes the first type that the pointer allows, the buffer allows and that is coherent. Masks
  // 0110 and 1100 share only bit 2, so type 2 is chosen if it is coherent.
  for (std::uint32_t i = 0; i < types.memoryTypeCount && !type; ++i)
    if ((pointer.memoryTypeBits & requirements.memoryTypeBits & (1u << i)) &&
        (types.memoryTypes[i].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT))
      type = i;
  if (!type) return std::unexpected(Error{ErrorType::Unavailable, "no coherent memory type takes host memory"});
  VkImportMemoryHostPointerInfoEXT import{VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT, nullptr,
                                          VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT, memory};
  VkMemoryAllocateInfo allocate{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, &import, descriptor.size, *type};
  r = vkAllocateMemory(vk, &allocate, nullptr, &impl->memory);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("buffer \"{}\" host memory", descriptor.label), r));
  r = vkBindBufferMemory(vk, impl->buffer, impl->memory, 0);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("buffer \"{}\" host memory", descriptor.label), r));
  return Buffer(std::move(impl));
}

std::uint64_t Buffer::size() const { return impl_->size; }
BufferUsage Buffer::usage() const { return impl_->usage; }
const std::string& Buffer::label() const { return impl_->label; }

// Checks the request and reserves the range, then queues it. Except when the device is gone, the
// callback does not run inside this call but goes into the queue.
void Buffer::map_async(MapMode mode, std::uint64_t offset, std::uint64_t size, BufferMapCallback callback) const {
  auto device = impl_->device.lock();
  if (!device) {
    if (callback) callback(MapAsyncStatus::Aborted, "the device is gone");
    return;
  }
  // A refusal is queued with its reason like an accepted request, so the caller gets both kinds of
  // answer the same way.
  std::optional<std::string> refused;
  {
    // This lock ends with the block, before the device mutex is taken, so the two are never held
    // together here.
    std::lock_guard lock(impl_->map_mutex);
    bool can_read = impl_->usage.has(BufferUsageBit::MapRead);
    bool can_write = impl_->usage.has(BufferUsageBit::MapWrite);
    if (impl_->map_state != BufferImpl::MapState::Unmapped) {
      refused = "buffer is already mapped or a mapping is pending";
    } else if (mode.empty() || (mode.has(MapModeBit::Read) && !can_read) || (mode.has(MapModeBit::Write) && !can_write)) {
      refused = fmt::format("buffer \"{}\" lacks that map use", impl_->label);
    } else if (offset % 8 != 0 || size % 4 != 0 || offset > impl_->size || size > impl_->size - offset) {
      refused = fmt::format("map range {}+{} does not fit buffer \"{}\" of {} bytes", offset, size, impl_->label, impl_->size);
    } else {
      // Pending already blocks a second request, so at most one mapping per buffer is under way.
      impl_->map_state = BufferImpl::MapState::Pending;
      impl_->map_mode = mode;
      impl_->map_offset = offset;
      impl_->map_size = size;
    }
  }
  std::lock_guard lock(device->mutex);
  // last_use is the submission this mapping has to wait for, as set by note_buffer_uses.
  device->pending_maps.push_back({impl_->last_use, impl_, std::move(callback), std::move(refused)});
}

// Returns an empty span unless the whole range lies inside the mapped one. With 64 bytes mapped at
// 16, offset 32 and size 48 fit exactly, and 49 does not. Offsets count from the start of the
// buffer, not of the mapping.
std::span<std::byte> Buffer::get_mapped_range(std::uint64_t offset, std::uint64_t size) const {
  std::lock_guard lock(impl_->map_mutex);
  if (impl_->map_state != BufferImpl::MapState::Mapped || offset < impl_->map_offset ||
      offset - impl_->map_offset > impl_->map_size || size > impl_->map_size - (offset - impl_->map_offset))
    return {};
  return {impl_->host + offset, size};
}

std::span<const std::byte> Buffer::get_const_mapped_range(std::uint64_t offset, std::uint64_t size) const {
  return get_mapped_range(offset, size);
}

// A pending mapping counts as not mapped.
bool Buffer::is_mapped() const {
  std::lock_guard lock(impl_->map_mutex);
  return impl_->map_state == BufferImpl::MapState::Mapped;
}

void Buffer::unmap() const {
  std::lock_guard lock(impl_->map_mutex);
  // Host writes to memory that is not coherent reach the GPU only after a flush. Flushing the
  // whole allocation avoids having to align the range to the device's atom size.
  if (impl_->map_state == BufferImpl::MapState::Mapped && impl_->map_mode.has(MapModeBit::Write) && !impl_->coherent) {
    VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, impl_->memory, 0, VK_WHOLE_SIZE};
    vkFlushMappedMemoryRanges(impl_->core->device, 1, &range);
  }
  impl_->map_state = BufferImpl::MapState::Unmapped;
}

}  // namespace gpu
