// The device's queue: submissions, queue writes, completion and callbacks.
#include <fmt/format.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/log.hpp"
#include "vk.hpp"

namespace gpu {
namespace detail {

// The queue must be idle before anything is freed: Vulkan forbids freeing command buffers that are
// still executing, and clearing in_flight drops the keep_alive references to resources the GPU may
// still be reading. Callbacks still waiting in pending_maps and pending_done are dropped without
// being called.
DeviceImpl::~DeviceImpl() {
  VkDevice device = core->device;
  vkQueueWaitIdle(queue);
  for (auto& flight : in_flight) vkFreeCommandBuffers(device, pool, 1, &flight.commands);
  in_flight.clear();
  pending_maps.clear();
  pending_done.clear();
  if (timeline) vkDestroySemaphore(device, timeline, nullptr);
  if (pool) vkDestroyCommandPool(device, pool, nullptr);
}

// Records one command buffer through the given function and submits it. The caller holds the
// device mutex, which keeps serials, in_flight and the Vulkan queue in step. The returned serial
// is the value the timeline semaphore reaches when the GPU finishes this work, so wait and
// retire_locked can compare against it. On failure nothing enters in_flight, and whatever record
// put into keep_alive is released on return.
std::expected<SubmissionIndex, Error> DeviceImpl::submit_locked(
    const std::function<void(VkCommandBuffer, InFlight&)>& record, VkSemaphore signal_too) {
  if (lost) return std::unexpected(Error{ErrorType::DeviceLost, "the device is lost"});
  VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO, nullptr, pool,
                                    VK_COMMAND_BUFFER_LEVEL_PRIMARY, 1};
  InFlight flight;
  VkResult r = vkAllocateCommandBuffers(core->device, &alloc, &flight.commands);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("command buffer", r));
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO, nullptr,
                                 VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT, nullptr};
  vkBeginCommandBuffer(flight.commands, &begin);
  // The zero fills go ahead of the caller's commands in the same command buffer, so those commands
  // run after them in submission order.
  record_zero_fills_locked(flight.commands, flight);
  record(flight.commands, flight);
  r = vkEndCommandBuffer(flight.commands);
  if (r == VK_SUCCESS) {
    // The serial is provisional until the submission succeeds. With last_submitted at 7 this
    // flight gets 8; if the submission fails, last_submitted stays 7 and the next attempt uses 8
    // again. Advancing it early would leave a serial that no semaphore signal ever reaches.
    flight.serial = last_submitted + 1;
    VkCommandBufferSubmitInfo cb{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO, nullptr, flight.commands, 0};
    // The first entry signals the timeline with this flight's serial. The second is passed on only
    // when signal_too is set, through the count below; Vulkan ignores its value of 0 for a binary
    // semaphore.
    VkSemaphoreSubmitInfo signals[2] = {
        {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, timeline, flight.serial, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0},
        {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO, nullptr, signal_too, 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, 0}};
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = 1;
    submit.pCommandBufferInfos = &cb;
    submit.signalSemaphoreInfoCount = signal_too ? 2 : 1;
    submit.pSignalSemaphoreInfos = signals;
    r = vkQueueSubmit2(queue, 1, &submit, VK_NULL_HANDLE);
  }
  // This branch takes failures of both vkEndCommandBuffer and vkQueueSubmit2. In either case the
  // GPU does not own the command buffer, so it can be freed at once.
  if (r != VK_SUCCESS) {
    vkFreeCommandBuffers(core->device, pool, 1, &flight.commands);
    if (r == VK_ERROR_DEVICE_LOST) mark_lost(DeviceLostReason::Unknown, "submission failed: device lost");
    return std::unexpected(vk_error("submission", r));
  }
  last_submitted = flight.serial;
  in_flight.push_back(std::move(flight));
  return last_submitted;
}

// Reads how far the GPU has come, frees finished submissions and collects the callbacks that are
// now due. The caller holds the device mutex, so the callbacks are returned instead of run: one
// that called back into the device would lock the same mutex again. Poll runs them after
// unlocking.
std::vector<std::function<void()>> DeviceImpl::retire_locked() {
  std::uint64_t value = last_completed;
  VkResult r = vkGetSemaphoreCounterValue(core->device, timeline, &value);
  if (r == VK_ERROR_DEVICE_LOST) mark_lost(DeviceLostReason::Unknown, "device lost while waiting");
  // The value starts as last_completed and passes through max, so the completed serial cannot step
  // backwards; on a failed query it keeps its old value.
  if (r == VK_SUCCESS) last_completed = std::max(last_completed, value);
  // Flights are appended in serial order under the mutex, so checking the front is enough. With
  // serials 4, 5 and 6 in flight and 5 completed, 4 and 5 are freed and the loop stops at 6.
  // Popping a flight also drops its keep_alive references.
  while (!in_flight.empty() && in_flight.front().serial <= last_completed) {
    vkFreeCommandBuffers(core->device, pool, 1, &in_flight.front().commands);
    in_flight.pop_front();
  }

  std::vector<std::function<void()>> due;
  std::erase_if(pending_maps, [&](PendingMap& pending) {
    // A refused mapping is reported without waiting for the GPU, and a lost device flushes
    // everything, since the awaited serial may never arrive.
    if (!pending.refused && pending.serial > last_completed && !lost) return false;
    auto buffer = pending.buffer;
    auto callback = std::move(pending.callback);
    MapAsyncStatus status = MapAsyncStatus::Success;
    std::string message;
    {
      // The buffer's map_mutex is taken while the device mutex is already held. Code that needs
      // both must lock in this order to avoid a deadlock.
      std::lock_guard lock(buffer->map_mutex);
      // The order of the cases matters. A refused request leaves map_state alone, loss overrides a
      // finished serial, and a state other than Pending means the request was withdrawn before its
      // serial completed.
      if (pending.refused) {
        status = MapAsyncStatus::Error;
        message = *pending.refused;
      } else if (lost) {
        status = MapAsyncStatus::Aborted;
        message = "the device is lost";
        buffer->map_state = BufferImpl::MapState::Unmapped;
      } else if (buffer->map_state != BufferImpl::MapState::Pending) {
        status = MapAsyncStatus::Aborted;
        message = "unmapped before the mapping finished";
      } else {
        buffer->map_state = BufferImpl::MapState::Mapped;
        // On memory that is not coherent the CPU may hold stale cache lines, so the range is
        // invalidated before the callback that will read it can run. VK_WHOLE_SIZE avoids having
        // to round the range to the device's atom size.
        if (!buffer->coherent && buffer->map_mode.has(MapModeBit::Read)) {
          VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, buffer->memory, 0, VK_WHOLE_SIZE};
          vkInvalidateMappedMemoryRanges(core->device, 1, &range);
        }
      }
    }
    if (callback) due.push_back([callback = std::move(callback), status, message] { callback(status, message); });
    return true;
  });
  // Work-done callbacks are queued after the map callbacks, so one poll runs the due map callbacks
  // first. They carry no status: on a lost device they fire as well.
  std::erase_if(pending_done, [&](PendingDone& pending) {
    if (pending.serial > last_completed && !lost) return false;
    if (pending.callback) due.push_back(std::move(pending.callback));
    return true;
  });
  return due;
}

// The atomic exchange lets just the first caller through, so the first reason is the one reported
// and the callback runs at most once. Submit_locked and retire_locked call this with the device
// mutex held, so it must not lock that mutex itself.
void DeviceImpl::mark_lost(DeviceLostReason reason, const std::string& message) {
  if (lost.exchange(true)) return;
  std::function<void(DeviceLostReason, const std::string&)> callback;
  {
    // The callback is copied under callback_mutex and called after release, so it may replace
    // itself through set_device_lost_callback without deadlocking.
    std::lock_guard lock(callback_mutex);
    callback = lost_callback;
  }
  if (callback) callback(reason, message);
}

void DeviceImpl::report(const Error& error) {
  std::function<void(const Error&)> callback;
  {
    std::lock_guard lock(callback_mutex);
    callback = error_callback;
  }
  if (callback) {
    callback(error);
  } else {
    base::log_error("gpu: uncaptured error: " + error.message);
  }
}

// Builds a host-visible buffer already filled with the data, ready as a copy source. It touches no
// queue state, so callers run it before they take the device mutex. The caller must put the result
// into the flight's keep_alive, or the memory could go away while the GPU copies from it.
std::expected<std::shared_ptr<BufferImpl>, Error> make_staging(const std::shared_ptr<DeviceCore>& core,
                                                               std::span<const std::byte> data) {
  auto staging = std::make_shared<BufferImpl>();
  staging->core = core;
  staging->label = "staging";
  staging->size = data.size();
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  // Vulkan does not allow a buffer of size 0, so empty data still gets 4 bytes, while
  // staging->size stays 0.
  info.size = std::max<std::size_t>(data.size(), 4);
  info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  VkResult r = vkCreateBuffer(core->device, &info, nullptr, &staging->buffer);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("staging buffer", r));
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(core->device, staging->buffer, &requirements);
  VkMemoryPropertyFlags got = 0;
  auto memory = core->allocate(requirements, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, &got);
  if (!memory) return std::unexpected(memory.error());
  staging->memory = *memory;
  vkBindBufferMemory(core->device, staging->buffer, staging->memory, 0);
  void* host = nullptr;
  r = vkMapMemory(core->device, staging->memory, 0, VK_WHOLE_SIZE, 0, &host);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("staging map", r));
  staging->host = static_cast<std::byte*>(host);
  if (!data.empty()) std::memcpy(host, data.data(), data.size());
  // Without coherent memory the CPU's writes have to be flushed before the GPU can see them. The
  // later queue submission makes flushed writes visible to the device, so no host barrier is
  // recorded.
  if (!(got & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT)) {
    VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE, nullptr, staging->memory, 0, VK_WHOLE_SIZE};
    vkFlushMappedMemoryRanges(core->device, 1, &range);
  }
  return staging;
}

}  // namespace detail

using namespace detail;

const Limits& Device::limits() const { return impl_->limits; }
bool Device::has_feature(FeatureName feature) const { return impl_->has(feature); }

// A format with no Vulkan counterpart is unsupported whatever the features are; a compressed one
// also needs the BC feature.
bool Device::supports_format(TextureFormat format) const {
  const auto& info = format_info(format);
  if (info.vk == VK_FORMAT_UNDEFINED) return false;
  return !info.compressed || impl_->has(FeatureName::TextureCompressionBc);
}

CommandEncoder Device::create_command_encoder(const std::string&) const {
  auto encoder = std::make_shared<EncoderImpl>();
  encoder->device = impl_;
  return CommandEncoder(std::move(encoder));
}

namespace {
// Set while this thread runs device callbacks, so a wait inside one does not
// wait for itself.
thread_local bool t_in_callbacks = false;
}  // namespace

// Retires finished work and runs the due callbacks on the calling thread, outside the device
// mutex. The returned idle flag is taken before the callbacks run, so work that a callback submits
// is not reflected in it.
bool Device::poll() const {
  std::vector<std::function<void()>> due;
  bool idle = false;
  {
    std::lock_guard lock(impl_->mutex);
    due = impl_->retire_locked();
    idle = impl_->in_flight.empty();
    // Firing is raised under the same lock that removed the callbacks from the pending lists.
    // Otherwise settle_callbacks on another thread could see 0 while callbacks were taken but not
    // yet run.
    if (!due.empty()) ++impl_->firing;
  }
  if (due.empty()) return idle;
  // A callback may call poll again. The inner call finds the flag already set, gets outer as false
  // and leaves it set, so the flag is cleared when the outermost poll on this thread is done.
  const bool outer = !std::exchange(t_in_callbacks, true);
  for (auto& callback : due) callback();
  if (outer) t_in_callbacks = false;
  {
    // The count drops under the mutex so that a waiter cannot check it, miss the notification and
    // then sleep on.
    std::lock_guard lock(impl_->mutex);
    --impl_->firing;
  }
  impl_->fired.notify_all();
  return idle;
}

void Device::settle_callbacks() const {
  // Inside a callback, firing counts this thread's own poll, so waiting for 0 would never end.
  if (t_in_callbacks) return;
  std::unique_lock lock(impl_->mutex);
  impl_->fired.wait(lock, [&] { return impl_->firing == 0; });
}

// Waits for one submission, or for the latest when none is given, then runs the callbacks that
// became due. The mutex is released before the GPU wait so that other threads can go on
// submitting. Callbacks are polled even after a timeout, as earlier submissions may have finished.
std::expected<void, Error> Device::wait(std::optional<SubmissionIndex> submission,
                                        std::chrono::nanoseconds timeout) const {
  SubmissionIndex target = 0;
  {
    std::lock_guard lock(impl_->mutex);
    target = submission.value_or(impl_->last_submitted);
    // A serial that has not been handed out is refused; waiting for it would depend on some later
    // submission.
    if (target > impl_->last_submitted) return std::unexpected(validation_error("no such submission"));
  }
  VkResult r = VK_SUCCESS;
  // Target 0 means nothing has been submitted yet, so there is nothing to wait for.
  if (target > 0 && !impl_->lost) {
    VkSemaphoreWaitInfo info{VK_STRUCTURE_TYPE_SEMAPHORE_WAIT_INFO, nullptr, 0, 1, &impl_->timeline, &target};
    // The wait lasts at least least_wait. The clamp to 0 below matters because a negative count
    // cast to unsigned would turn into an enormous timeout.
    timeout = std::max(timeout, impl_->core->instance->least_wait);
    r = vkWaitSemaphores(impl_->core->device, &info, static_cast<std::uint64_t>(std::max<std::int64_t>(timeout.count(), 0)));
    if (r == VK_ERROR_DEVICE_LOST) impl_->mark_lost(DeviceLostReason::Unknown, "device lost while waiting");
  }
  poll();
  // Another thread's poll may have taken this submission's callbacks just
  // before ours; they have run once it is done.
  settle_callbacks();
  // Loss is checked ahead of the wait result, so a device lost at any point up to here is reported
  // as lost and not as a timeout.
  if (impl_->lost) return std::unexpected(Error{ErrorType::DeviceLost, "the device is lost"});
  if (r == VK_TIMEOUT) return std::unexpected(Error{ErrorType::Timeout, "timed out waiting for the GPU"});
  if (r != VK_SUCCESS) return std::unexpected(vk_error("wait", r));
  return {};
}

// Returns the stored value without asking the GPU. It moves on when retire_locked runs, so call
// poll or wait first to get a fresh answer.
SubmissionIndex Device::finished() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->last_completed;
}

void Device::set_device_lost_callback(std::function<void(DeviceLostReason, const std::string&)> callback) const {
  std::lock_guard lock(impl_->callback_mutex);
  impl_->lost_callback = std::move(callback);
}

void Device::set_uncaptured_error_callback(std::function<void(const Error&)> callback) const {
  std::lock_guard lock(impl_->callback_mutex);
  impl_->error_callback = std::move(callback);
}

bool Device::is_lost() const { return impl_->lost; }

// The mutex is held for the idle wait because Vulkan wants one thread at a time on a queue, and
// released before mark_lost so the lost callback can call methods that lock it. The final poll
// flushes what is pending: with lost set, outstanding maps that were not refused end as Aborted.
void Device::destroy() const {
  {
    std::lock_guard lock(impl_->mutex);
    vkQueueWaitIdle(impl_->queue);
  }
  impl_->mark_lost(DeviceLostReason::Destroyed, "the device was destroyed");
  poll();
}

// Moves the commands out of all the given buffers into one list and submits them as a single
// Vulkan command buffer. Buffers are marked submitted before the attempt, so they cannot be
// submitted again even if it fails.
std::expected<SubmissionIndex, Error> Queue::submit(std::span<const CommandBuffer> command_buffers) const {
  auto commands = std::make_shared<std::vector<Command>>();
  // The checks run in a loop of their own, so a bad buffer is refused before any other has been
  // marked or emptied.
  for (const auto& buffer : command_buffers) {
    if (!buffer) return std::unexpected(validation_error("submit: empty command buffer"));
    if (buffer.impl()->submitted) return std::unexpected(validation_error("submit: command buffer already submitted"));
  }
  for (const auto& buffer : command_buffers) {
    buffer.impl()->submitted = true;
    for (auto& command : buffer.impl()->commands) commands->push_back(std::move(command));
    buffer.impl()->commands.clear();
  }
  std::lock_guard lock(device_->mutex);
  auto result = device_->submit_locked([&](VkCommandBuffer cb, InFlight& flight) {
    translate(cb, *commands);
    // The flight shares ownership of the command list, so what the commands hold references to
    // stays alive until retire_locked pops the flight.
    flight.keep_alive.push_back(commands);
  });
  if (!result) {
    // A failed submission goes to the uncaptured-error callback as well as to the caller; the
    // validation errors above are just returned.
    device_->report(result.error());
    return result;
  }
  note_buffer_uses(*commands, *result);
  return result;
}

std::expected<void, Error> Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                                               std::span<const std::byte> data) const {
  if (!buffer) return std::unexpected(validation_error("write_buffer: empty buffer"));
  auto target = buffer.impl();
  if (!target->usage.has(BufferUsageBit::CopyDst))
    return std::unexpected(validation_error(fmt::format("write_buffer: \"{}\" lacks copy-destination use", target->label)));
  if (offset % 4 != 0 || data.size() % 4 != 0)
    return std::unexpected(validation_error("write_buffer: offset and size must be multiples of 4"));
  // Written as a subtraction so that a huge offset plus size cannot wrap round. For a 16-byte
  // buffer and offset 12, 4 bytes remain and a write of 8 is refused.
  if (offset > target->size || data.size() > target->size - offset)
    return std::unexpected(validation_error(fmt::format("write_buffer: {} bytes at {} overrun \"{}\" of {} bytes",
                                                        data.size(), offset, target->label, target->size)));
  // An empty write ends here, after validation, so a bad offset is still an error even with no
  // data.
  if (data.empty()) return {};
  auto staging = make_staging(device_->core, data);
  if (!staging) return std::unexpected(staging.error());
  std::lock_guard lock(device_->mutex);
  auto result = device_->submit_locked([&](VkCommandBuffer cb, InFlight& flight) {
    // Vulkan gives no memory ordering between submissions on one queue by itself, so a barrier
    // comes before the copy.
    full_barrier(cb);
    VkBufferCopy region{0, offset, data.size()};
    vkCmdCopyBuffer(cb, (*staging)->buffer, target->buffer, 1, &region);
    flight.keep_alive.push_back(*staging);
    flight.keep_alive.push_back(target);
  });
  if (!result) return std::unexpected(result.error());
  target->last_use = *result;
  return {};
}

// Uploads texels through a staging buffer in a submission of its own. The false passed to
// buffer_image_region lifts the row-pitch alignment that encoder copies must keep, so tightly
// packed rows are accepted here.
std::expected<void, Error> Queue::write_texture(const TexelCopyTextureInfo& destination,
                                                std::span<const std::byte> data, const TexelCopyBufferLayout& layout,
                                                const Extent3d& size) const {
  if (!destination.texture || !*destination.texture) return std::unexpected(validation_error("write_texture: empty texture"));
  auto texture = destination.texture->impl();
  if (!texture->descriptor.usage.has(TextureUsageBit::CopyDst))
    return std::unexpected(validation_error(fmt::format("write_texture: \"{}\" lacks copy-destination use", texture->label)));
  auto region = buffer_image_region(destination, layout, size, data.size(), false);
  if (!region) return std::unexpected(validation_error("write_texture: " + region.error()));
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
  // Stage only the bytes from the layout's offset on; the region then starts at 0.
  auto staging = make_staging(device_->core, data.subspan(layout.offset));
  if (!staging) return std::unexpected(staging.error());
  region->bufferOffset = 0;
  std::lock_guard lock(device_->mutex);
  auto result = device_->submit_locked([&](VkCommandBuffer cb, InFlight& flight) {
    full_barrier(cb);
    auto range = region_range(region->imageSubresource);
    transition(cb, *texture, range, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    vkCmdCopyBufferToImage(cb, (*staging)->buffer, texture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &*region);
    flight.keep_alive.push_back(*staging);
    flight.keep_alive.push_back(texture);
  });
  if (!result) return std::unexpected(result.error());
  return {};
}

// Ties the callback to the latest serial. Even if that work is already done, or nothing was ever
// submitted, the callback is not run here but by a later poll or wait.
void Queue::on_submitted_work_done(std::function<void()> callback) const {
  std::lock_guard lock(device_->mutex);
  device_->pending_done.push_back({device_->last_submitted, std::move(callback)});
}

float Queue::get_timestamp_period() const { return device_->timestamp_period; }

}  // namespace gpu
