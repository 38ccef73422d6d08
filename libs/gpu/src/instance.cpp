// Instance, adapter choice and device opening.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/log.hpp"
#include "vk.hpp"

namespace gpu {
namespace detail {
namespace {

// `user` is the raw InstanceImpl pointer stored by `Instance::create`. Messages can arrive while
// the instance is still being created, so the handler must be in place before then.
VKAPI_ATTR VkBool32 VKAPI_CALL on_debug_message(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                VkDebugUtilsMessageTypeFlagsEXT,
                                                const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  const auto* instance = static_cast<const InstanceImpl*>(user);
  // Building a string from a null pointer is undefined, hence the substitute text.
  std::string text = data && data->pMessage ? data->pMessage : "(no text)";
  if (instance->on_validation_message) {
    instance->on_validation_message(text);
  } else {
    base::log_error("gpu validation: " + text);
  }
  // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would ask for it to be
  // aborted.
  return VK_FALSE;
}

// The first call gets the count and the second fills the array. Entries left unfilled are zeroed,
// so their empty names match no real layer.
bool has_layer(const char* name) {
  std::uint32_t count = 0;
  vkEnumerateInstanceLayerProperties(&count, nullptr);
  std::vector<VkLayerProperties> layers(count);
  vkEnumerateInstanceLayerProperties(&count, layers.data());
  return std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return std::strcmp(l.layerName, name) == 0; });
}

bool has_device_extension(VkPhysicalDevice physical, const char* name) {
  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const auto& e) { return std::strcmp(e.extensionName, name) == 0; });
}

// Virtual GPUs fall under Unknown here, although `rank` gives them a place of their own.
AdapterType adapter_type(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return AdapterType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return AdapterType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return AdapterType::Cpu;
    default: return AdapterType::Unknown;
  }
}

// Lower ranks are preferred.
int rank(VkPhysicalDeviceType type, PowerPreference preference) {
  // The preference only swaps the first two places. Under HighPerformance a discrete GPU ranks 0
  // and an integrated one 1; under LowPower it is the other way round. Virtual GPUs, CPU devices
  // and the rest follow in both cases.
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return preference == PowerPreference::LowPower ? 1 : 0;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return preference == PowerPreference::LowPower ? 0 : 1;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 3;
    default: return 4;
  }
}

// Keeps the rank beside the adapter, so that sorting needs neither the device type nor the
// preference again.
struct Candidate {
  std::shared_ptr<AdapterImpl> adapter;
  int rank = 0;
};

// The alignment of imported host memory, or 0 without the extension.
std::uint64_t host_import_alignment(VkPhysicalDevice physical) {
  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> extensions(count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, extensions.data());
  const bool offered = std::ranges::any_of(extensions, [](const VkExtensionProperties& e) {
    return std::string_view(e.extensionName) == VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME;
  });
  // The properties structure below may only be chained for a device that offers the extension. The
  // 0 also serves as the "not available" mark by which `request_device` leaves the extension off.
  if (!offered) return 0;
  VkPhysicalDeviceExternalMemoryHostPropertiesEXT host{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT};
  VkPhysicalDeviceProperties2 properties{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, &host};
  vkGetPhysicalDeviceProperties2(physical, &properties);
  return host.minImportedHostPointerAlignment;
}

// An adapter is usable when it speaks Vulkan 1.3 with dynamic rendering and
// synchronization2 and has a queue for graphics and compute.
std::shared_ptr<AdapterImpl> usable(const std::shared_ptr<InstanceImpl>& instance, VkPhysicalDevice physical) {
  // The adapter shares ownership of the instance, because its physical device handle is valid only
  // while the instance exists.
  auto adapter = std::make_shared<AdapterImpl>();
  adapter->instance = instance;
  adapter->physical = physical;
  vkGetPhysicalDeviceProperties(physical, &adapter->properties);
  // This test comes before the feature query, since the Vulkan 1.3 structure chained there means
  // nothing to an older device.
  if (adapter->properties.apiVersion < VK_API_VERSION_1_3) return nullptr;
  VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  VkPhysicalDeviceFeatures2 f2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &f13, {}};
  VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  // The chain runs f2, f13, f12, so one query fills all three structures. It must be complete
  // before the call.
  f13.pNext = &f12;
  vkGetPhysicalDeviceFeatures2(physical, &f2);
  // Maintenance4 and timeline semaphores are required as well. `request_device` turns all four
  // features on without asking again, so a feature added there needs a test here too.
  if (!f13.dynamicRendering || !f13.synchronization2 || !f13.maintenance4 || !f12.timelineSemaphore) return nullptr;
  adapter->features = f2.features;

  std::uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
  // One family must have both bits, as a single queue does all the work. If family 0 offers only
  // transfer and family 1 both graphics and compute, family 1 is taken; the first match wins.
  const VkQueueFlags wanted = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
  for (std::uint32_t i = 0; i < count; ++i) {
    if ((families[i].queueFlags & wanted) == wanted) {
      adapter->queue_family = i;
      // Both conditions are needed: the family must write timestamps with at least one valid bit,
      // and the device must support them on its graphics and compute queues.
      adapter->timestamps = families[i].timestampValidBits > 0 && adapter->properties.limits.timestampComputeAndGraphics;
      adapter->bc = adapter->features.textureCompressionBC == VK_TRUE;
      adapter->host_import_alignment = host_import_alignment(physical);
      adapter->swapchain = has_device_extension(physical, VK_KHR_SWAPCHAIN_EXTENSION_NAME);
      return adapter;
    }
  }
  return nullptr;
}

}  // namespace

// The messenger is a child of the instance and must go first. Its destroy function belongs to an
// extension, so it is looked up through the instance, which is still alive at this point. Both
// handles may be null when `Instance::create` gave up early.
InstanceImpl::~InstanceImpl() {
  if (messenger) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, nullptr);
  }
  if (instance) vkDestroyInstance(instance, nullptr);
}

// The handle is null when vkCreateDevice failed, because `request_device` resets it in that case.
DeviceCore::~DeviceCore() {
  if (device) vkDestroyDevice(device, nullptr);
}

// Takes the first memory type that the resource accepts and that has all the wanted properties.
// Vulkan orders its types so that this search finds the best fit. The caller owns the returned
// memory.
std::expected<VkDeviceMemory, Error> DeviceCore::allocate(const VkMemoryRequirements& requirements,
                                                          VkMemoryPropertyFlags wanted,
                                                          VkMemoryPropertyFlags* got) const {
  for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
    // Bit i of memoryTypeBits stands for type i. With bits 0b1010, types 0 and 2 are skipped and
    // type 1 is looked at before type 3. The second test demands every wanted flag but tolerates
    // extra ones.
    if (!(requirements.memoryTypeBits & (1u << i)) || (flags & wanted) != wanted) continue;
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, nullptr, requirements.size, i};
    VkDeviceMemory result = VK_NULL_HANDLE;
    VkResult r = vkAllocateMemory(device, &info, nullptr, &result);
    if (r != VK_SUCCESS) return std::unexpected(vk_error("memory", r));
    // Reports the full flags of the chosen type, which may go beyond those wanted; a caller that
    // asked only for host-visible memory can learn here whether it is coherent too.
    if (got) *got = flags;
    return result;
  }
  // Reached when no type matched, so no allocation was tried. The error type is the same as for
  // exhausted memory, and only the text tells them apart.
  return std::unexpected(Error{ErrorType::OutOfMemory, "no memory type fits"});
}

// Answers for the features requested when the device was opened, not for everything the adapter
// offers.
bool DeviceImpl::has(FeatureName feature) const {
  return std::find(features.begin(), features.end(), feature) != features.end();
}

}  // namespace detail

using namespace detail;

std::expected<Instance, Error> Instance::create(const InstanceDescriptor& descriptor) {
  auto impl = std::make_shared<InstanceImpl>();
  // Set before vkCreateInstance, which may already report messages through `on_debug_message`.
  impl->on_validation_message = descriptor.on_validation_message;
  impl->least_wait = descriptor.least_wait;

  const char* kValidation = "VK_LAYER_KHRONOS_validation";
  std::vector<const char*> layers;
  std::vector<const char*> extensions;
  // The loop must go by reference: the pointers stored here point into the descriptor's own
  // strings and are read by vkCreateInstance below. A copy would leave them dangling.
  for (const auto& e : descriptor.extra_extensions) {
    extensions.push_back(e.c_str());
    // Remembered for `request_device`, which enables the swapchain extension only when the
    // instance has surfaces.
    impl->surfaces |= e == VK_KHR_SURFACE_EXTENSION_NAME;
  }
  // Checking first gives a message that says what is missing, where vkCreateInstance would report
  // just a result code. The debug extension supplies the messenger entry points used further down.
  if (descriptor.validation) {
    if (!has_layer(kValidation)) return std::unexpected(Error{ErrorType::Unavailable, "validation layer not installed"});
    layers.push_back(kValidation);
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "zarnell";
  app.pEngineName = "zz-gpu";
  app.apiVersion = VK_API_VERSION_1_3;
  VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
  messenger.messageSeverity =
      VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
  messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                          VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                          VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
  messenger.pfnUserCallback = on_debug_message;
  // A raw pointer is enough: moving the shared pointer into the returned Instance does not move
  // the object, and the destructor removes the messenger before the object is gone.
  messenger.pUserData = impl.get();

  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  info.pApplicationInfo = &app;
  info.enabledLayerCount = static_cast<std::uint32_t>(layers.size());
  info.ppEnabledLayerNames = layers.data();
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  // A messenger made with vkCreateDebugUtilsMessengerEXT cannot see the creation and destruction
  // of the instance itself. Chaining the same settings here covers those two calls.
  if (descriptor.validation) info.pNext = &messenger;
  VkResult r = vkCreateInstance(&info, nullptr, &impl->instance);
  if (r != VK_SUCCESS) {
    // The handle must be null before `impl` is released on return, or the destructor would destroy
    // an instance that was never made.
    impl->instance = VK_NULL_HANDLE;
    return std::unexpected(vk_error("Vulkan instance", r));
  }
  if (descriptor.validation) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(impl->instance, "vkCreateDebugUtilsMessengerEXT"));
    // Without the entry point the instance is still returned, and the messenger handle is not
    // written.
    if (create) create(impl->instance, &messenger, nullptr, &impl->messenger);
  }
  return Instance(std::move(impl));
}

std::expected<Adapter, Error> Instance::request_adapter(const RequestAdapterOptions& options) const {
  // An empty surface is treated like none, so the presentation test is skipped.
  const Surface* surface = options.compatible_surface && *options.compatible_surface ? options.compatible_surface : nullptr;
  std::uint32_t count = 0;
  // Having no devices is not an error for this call: the count is 0, the loop does nothing and the
  // empty candidate list is reported below.
  VkResult r = vkEnumeratePhysicalDevices(impl_->instance, &count, nullptr);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("no adapters", r));
  std::vector<VkPhysicalDevice> physicals(count);
  vkEnumeratePhysicalDevices(impl_->instance, &count, physicals.data());

  std::vector<Candidate> candidates;
  for (auto physical : physicals) {
    auto adapter = usable(impl_, physical);
    if (!adapter) continue;
    // A forced fallback keeps software devices only, whatever their rank.
    if (options.force_fallback_adapter && adapter->properties.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU) continue;
    if (surface && !can_present(*adapter, *surface->impl())) continue;
    candidates.push_back({adapter, rank(adapter->properties.deviceType, options.power_preference)});
  }
  if (candidates.empty()) {
    return std::unexpected(Error{ErrorType::Unavailable,
                                 count == 0 ? "no Vulkan device found"
                                 : surface  ? fmt::format("none of {} Vulkan devices can present to the window", count)
                                            : fmt::format("none of {} Vulkan devices offers Vulkan 1.3", count)});
  }
  // The stable sort keeps Vulkan's own order among equals, so of two discrete GPUs the one listed
  // first is chosen.
  std::stable_sort(candidates.begin(), candidates.end(), [](auto& a, auto& b) { return a.rank < b.rank; });
  return Adapter(candidates.front().adapter);
}

AdapterInfo Adapter::info() const {
  // The API version is packed in a standard way and can be split into its parts, such as 1.3.0.
  // Vendors pack the driver version as they like, so it is shown raw in hexadecimal.
  const auto& p = impl_->properties;
  return AdapterInfo{p.deviceName,
                     fmt::format("Vulkan {}.{}.{} driver {:#x}", VK_API_VERSION_MAJOR(p.apiVersion),
                                 VK_API_VERSION_MINOR(p.apiVersion), VK_API_VERSION_PATCH(p.apiVersion),
                                 p.driverVersion),
                     adapter_type(p.deviceType), p.vendorID, p.deviceID};
}

// The first two answers were worked out when `usable` accepted the adapter. The third asks the
// driver on each call whether R32_SFLOAT images with optimal tiling can be sampled with linear
// filtering.
bool Adapter::has_feature(FeatureName feature) const {
  switch (feature) {
    case FeatureName::TextureCompressionBc: return impl_->bc;
    case FeatureName::TimestampQuery: return impl_->timestamps;
    case FeatureName::Float32Filterable: {
      VkFormatProperties props;
      vkGetPhysicalDeviceFormatProperties(impl_->physical, VK_FORMAT_R32_SFLOAT, &props);
      return props.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    }
  }
  return false;
}

// Translates the Vulkan limits recorded by `usable`; a field not assigned here keeps its default.
// `request_device` compares against this result, so a value set too high here would let through a
// request the hardware cannot meet.
Limits Adapter::limits() const {
  const auto& l = impl_->properties.limits;
  Limits out;
  out.max_texture_dimension_1d = l.maxImageDimension1D;
  out.max_texture_dimension_2d = l.maxImageDimension2D;
  out.max_texture_dimension_3d = l.maxImageDimension3D;
  out.max_texture_array_layers = l.maxImageArrayLayers;
  out.max_bind_groups = l.maxBoundDescriptorSets;
  out.max_uniform_buffer_binding_size = l.maxUniformBufferRange;
  out.max_storage_buffer_binding_size = l.maxStorageBufferRange;
  // Vulkan gives these alignments as 64-bit sizes. They are lower bounds, unlike the maximums
  // around them.
  out.min_uniform_buffer_offset_alignment = static_cast<std::uint32_t>(l.minUniformBufferOffsetAlignment);
  out.min_storage_buffer_offset_alignment = static_cast<std::uint32_t>(l.minStorageBufferOffsetAlignment);
  out.max_vertex_buffers = l.maxVertexInputBindings;
  out.max_vertex_attributes = l.maxVertexInputAttributes;
  out.max_vertex_buffer_array_stride = l.maxVertexInputBindingStride;
  out.max_color_attachments = l.maxColorAttachments;
  out.max_compute_workgroup_storage_size = l.maxComputeSharedMemorySize;
  out.max_compute_invocations_per_workgroup = l.maxComputeWorkGroupInvocations;
  out.max_compute_workgroup_size_x = l.maxComputeWorkGroupSize[0];
  out.max_compute_workgroup_size_y = l.maxComputeWorkGroupSize[1];
  out.max_compute_workgroup_size_z = l.maxComputeWorkGroupSize[2];
  out.max_compute_workgroups_per_dimension = l.maxComputeWorkGroupCount[0];
  // The result is the larger of the storage range and the default, so it does not drop below the
  // default. The explicit type widens the 32-bit range for the comparison.
  out.max_buffer_size = std::max<std::uint64_t>(l.maxStorageBufferRange, Limits{}.max_buffer_size);
  return out;
}

TextureFormatFeatures Adapter::get_texture_format_features(TextureFormat format) const {
  const auto& info = format_info(format);
  // Undefined and compressed formats are answered without asking the driver; neither is used as a
  // render target.
  if (info.vk == VK_FORMAT_UNDEFINED || info.compressed) return {};
  VkImageUsageFlags usage =
      info.depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  VkImageFormatProperties props{};
  VkResult r = vkGetPhysicalDeviceImageFormatProperties(impl_->physical, info.vk, VK_IMAGE_TYPE_2D,
                                                        VK_IMAGE_TILING_OPTIMAL, usage, 0, &props);
  // The driver refuses a format that cannot be used as an attachment in this way, and that counts
  // as no features.
  if (r != VK_SUCCESS) return {};
  // The sample counts are a bit mask: 0b0111 means 1, 2 and 4 samples and gives true, while 0b0001
  // gives false.
  return TextureFormatFeatures{(props.sampleCounts & VK_SAMPLE_COUNT_4_BIT) != 0};
}

namespace {

// The first limit of `wanted` the adapter cannot give, if any.
std::optional<std::string> limit_beyond(const Limits& wanted, const Limits& have) {
// Returns from the enclosing function with the field's own name as text, so the error message
// follows a renamed field. Each use expands to a whole statement, which is why the lines below
// have no semicolons.
#define ZZ_CHECK_MAX(field) \
  if (wanted.field > have.field) return #field;
  ZZ_CHECK_MAX(max_texture_dimension_1d)
  ZZ_CHECK_MAX(max_texture_dimension_2d)
  ZZ_CHECK_MAX(max_texture_dimension_3d)
  ZZ_CHECK_MAX(max_texture_array_layers)
  ZZ_CHECK_MAX(max_bind_groups)
  ZZ_CHECK_MAX(max_uniform_buffer_binding_size)
  ZZ_CHECK_MAX(max_storage_buffer_binding_size)
  ZZ_CHECK_MAX(max_vertex_buffers)
  ZZ_CHECK_MAX(max_vertex_attributes)
  ZZ_CHECK_MAX(max_color_attachments)
  ZZ_CHECK_MAX(max_compute_invocations_per_workgroup)
#undef ZZ_CHECK_MAX
  if (wanted.min_uniform_buffer_offset_alignment < have.min_uniform_buffer_offset_alignment)
    return "min_uniform_buffer_offset_alignment";
  // Alignments are compared the other way round from the maximums, since the adapter's value is
  // the smallest it accepts. Wanting 64 where it needs 256 fails, while wanting 256 where it needs
  // 64 passes. The uniform check above works alike.
  if (wanted.min_storage_buffer_offset_alignment < have.min_storage_buffer_offset_alignment)
    return "min_storage_buffer_offset_alignment";
  return std::nullopt;
}

}  // namespace

// Features and limits are checked before any Vulkan object is made, so a refused request leaves
// nothing to undo.
std::expected<Device, Error> Adapter::request_device(const DeviceDescriptor& descriptor) const {
  for (auto feature : descriptor.required_features) {
    if (!has_feature(feature)) return std::unexpected(Error{ErrorType::Unavailable, "a required feature is missing"});
  }
  if (auto beyond = limit_beyond(descriptor.required_limits, limits()))
    return std::unexpected(Error{ErrorType::Unavailable, fmt::format("limit {} is beyond the adapter", *beyond)});

  // Asking for a feature the device lacks makes vkCreateDevice fail, so these optional ones are
  // copied from what `usable` recorded. Anything not listed stays off.
  VkPhysicalDeviceFeatures features{};
  const auto& have = impl_->features;
  features.independentBlend = have.independentBlend;
  features.depthBiasClamp = have.depthBiasClamp;
  features.fragmentStoresAndAtomics = have.fragmentStoresAndAtomics;
  features.vertexPipelineStoresAndAtomics = have.vertexPipelineStoresAndAtomics;
  features.sampleRateShading = have.sampleRateShading;
  features.imageCubeArray = have.imageCubeArray;
  features.samplerAnisotropy = have.samplerAnisotropy;
  features.shaderStorageImageWriteWithoutFormat = have.shaderStorageImageWriteWithoutFormat;
  features.shaderStorageImageReadWithoutFormat = have.shaderStorageImageReadWithoutFormat;
  features.shaderInt16 = have.shaderInt16;
  // BC support follows the request and not the adapter. The check at the top has already made sure
  // that the adapter has it.
  bool bc = false;
  for (auto f : descriptor.required_features) bc |= f == FeatureName::TextureCompressionBc;
  features.textureCompressionBC = bc ? VK_TRUE : VK_FALSE;

  VkPhysicalDeviceVulkan13Features f13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  f13.dynamicRendering = VK_TRUE;
  f13.synchronization2 = VK_TRUE;
  f13.maintenance4 = VK_TRUE;  // build-time shaders declare workgroup sizes by id
  VkPhysicalDeviceVulkan12Features f12{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES};
  f12.pNext = &f13;
  f12.timelineSemaphore = VK_TRUE;
  // The chain runs f2, f12, f13. The core features travel inside f2, so pEnabledFeatures must stay
  // null in the create info.
  VkPhysicalDeviceFeatures2 f2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2, &f12, features};

  float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue.queueFamilyIndex = impl_->queue_family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  VkDeviceCreateInfo info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  info.pNext = &f2;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  std::vector<const char*> extensions;
  // This must agree with the entry point lookup further down, which tests the same alignment.
  if (impl_->host_import_alignment) extensions.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
  // The swapchain extension depends on the surface extension of the instance, so both conditions
  // must hold.
  if (impl_->swapchain && impl_->instance->surfaces) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();

  auto core = std::make_shared<DeviceCore>();
  core->instance = impl_->instance;
  core->physical = impl_->physical;
  VkResult r = vkCreateDevice(impl_->physical, &info, nullptr, &core->device);
  if (r != VK_SUCCESS) {
    // Keeps the destructor of the core from destroying a device that does not exist.
    core->device = VK_NULL_HANDLE;
    return std::unexpected(vk_error("Vulkan device", r));
  }
  vkGetPhysicalDeviceMemoryProperties(impl_->physical, &core->memory);
  // Flushed and invalidated ranges of non-coherent memory must be aligned to this size.
  core->non_coherent_atom = impl_->properties.limits.nonCoherentAtomSize;

  auto device = std::make_shared<DeviceImpl>();
  device->core = core;
  device->adapter = impl_;
  // What was requested is recorded, not what the adapter could give, so an adapter that offers
  // more does not change what the device reports.
  device->limits = descriptor.required_limits;
  device->features = descriptor.required_features;
  // Nanoseconds per timestamp tick: with a period of 40, a difference of 1000 ticks is 40000 ns.
  device->timestamp_period = impl_->properties.limits.timestampPeriod;
  if (impl_->host_import_alignment)
    device->host_pointer_properties = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
        vkGetDeviceProcAddr(core->device, "vkGetMemoryHostPointerPropertiesEXT"));
  // Index 0 is the single queue asked for above, from the same family that the command pool must
  // name.
  vkGetDeviceQueue(core->device, impl_->queue_family, 0, &device->queue);
  VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // The buffers are short-lived, and the reset flag lets each one be reset by itself instead of
  // with the whole pool.
  pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT | VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pool.queueFamilyIndex = impl_->queue_family;
  r = vkCreateCommandPool(core->device, &pool, nullptr, &device->pool);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("command pool", r));
  // The semaphore counts upwards from 0, and each signal must raise it, so the first submission
  // has to signal at least 1. The type structure has to be chained, as a plain semaphore would be
  // binary.
  VkSemaphoreTypeCreateInfo timeline{VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO, nullptr,
                                     VK_SEMAPHORE_TYPE_TIMELINE, 0};
  VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO, &timeline, 0};
  r = vkCreateSemaphore(core->device, &semaphore, nullptr, &device->timeline);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("timeline semaphore", r));
  return Device(std::move(device));
}

}  // namespace gpu
