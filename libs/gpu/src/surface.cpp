// Window surfaces and their swapchains. Acquiring waits on a fence, so the
// image is free before any work that draws into it is recorded; presenting
// submits the image's move to the present layout with a semaphore that the
// present waits on.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "vk.hpp"

namespace gpu {

// Gives back a string literal, so the pointer stays valid for the whole run and nobody frees it. A
// value outside the enum falls past the switch to "Validation".
const char* status_name(SurfaceTextureStatus status) {
  switch (status) {
    case SurfaceTextureStatus::Success: return "Success";
    case SurfaceTextureStatus::Suboptimal: return "Suboptimal";
    case SurfaceTextureStatus::Timeout: return "Timeout";
    case SurfaceTextureStatus::Occluded: return "Occluded";
    case SurfaceTextureStatus::Outdated: return "Outdated";
    case SurfaceTextureStatus::Lost: return "Lost";
    case SurfaceTextureStatus::Validation: return "Validation";
  }
  return "Validation";
}

// Bgra8UnormSrgb gives Bgra8Unorm, but Bgra8Unorm gives nullopt and not itself, so a caller that
// wants a linear format either way has to fall back to its input.
std::optional<TextureFormat> without_srgb(TextureFormat format) {
  switch (format) {
    case TextureFormat::Rgba8UnormSrgb: return TextureFormat::Rgba8Unorm;
    case TextureFormat::Bgra8UnormSrgb: return TextureFormat::Bgra8Unorm;
    case TextureFormat::Bc1RgbaUnormSrgb: return TextureFormat::Bc1RgbaUnorm;
    case TextureFormat::Bc3RgbaUnormSrgb: return TextureFormat::Bc3RgbaUnorm;
    default: return std::nullopt;
  }
}

namespace detail {
namespace {

// How long acquiring waits for a free image before it answers Timeout.
constexpr std::uint64_t kAcquireTimeoutNs = 1'000'000'000;

// Searches format_info in reverse by trying the enum values from 1 up to Bc3RgbaUnormSrgb. This
// relies on the enumerators being consecutive and on that one being the last; a format added after
// it would not be found. A Vulkan format with no counterpart gives nullopt, and get_default_config
// then tries the next one offered.
std::optional<TextureFormat> texture_format(VkFormat vk) {
  for (int f = 1; f <= static_cast<int>(TextureFormat::Bc3RgbaUnormSrgb); ++f) {
    if (format_info(static_cast<TextureFormat>(f)).vk == vk) return static_cast<TextureFormat>(f);
  }
  return std::nullopt;
}

// Modes with no counterpart here give nullopt and are passed over by get_default_config. The
// automatic modes are never results: choose_mode resolves them in the other direction.
std::optional<PresentMode> present_mode(VkPresentModeKHR mode) {
  switch (mode) {
    case VK_PRESENT_MODE_FIFO_KHR: return PresentMode::Fifo;
    case VK_PRESENT_MODE_FIFO_RELAXED_KHR: return PresentMode::FifoRelaxed;
    case VK_PRESENT_MODE_IMMEDIATE_KHR: return PresentMode::Immediate;
    case VK_PRESENT_MODE_MAILBOX_KHR: return PresentMode::Mailbox;
    default: return std::nullopt;
  }
}

// Vulkan's two-call enumeration: with a null array `get` reports how many entries there are, then
// it fills an array of that size. T cannot be deduced from `get`, so callers name it.
template <typename T, typename Get>
std::vector<T> query(Get get) {
  std::uint32_t count = 0;
  get(&count, nullptr);
  std::vector<T> out(count);
  get(&count, out.data());
  // The second call rewrites count with the number it wrote, which can be lower than the first
  // answer; cutting the vector keeps blank entries out of the result.
  out.resize(count);
  return out;
}

// Keeps the surface's own order, which matters to both users: get_default_config takes the first
// format it can translate, and make_swapchain takes the first entry with the wanted format, along
// with that entry's colour space.
std::vector<VkSurfaceFormatKHR> surface_formats(VkPhysicalDevice physical, VkSurfaceKHR surface) {
  return query<VkSurfaceFormatKHR>(
      [&](std::uint32_t* n, VkSurfaceFormatKHR* out) { vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, n, out); });
}

std::vector<VkPresentModeKHR> present_modes(VkPhysicalDevice physical, VkSurfaceKHR surface) {
  return query<VkPresentModeKHR>([&](std::uint32_t* n, VkPresentModeKHR* out) {
    vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, n, out);
  });
}

// The Vulkan mode for a configured one: the automatic modes take the best
// the surface has of their kind; FIFO is always there.
std::optional<VkPresentModeKHR> choose_mode(PresentMode wanted, const std::vector<VkPresentModeKHR>& offered) {
  auto has = [&](VkPresentModeKHR m) { return std::find(offered.begin(), offered.end(), m) != offered.end(); };
  switch (wanted) {
    case PresentMode::AutoVsync:
    case PresentMode::Fifo: return VK_PRESENT_MODE_FIFO_KHR;
    // With FIFO and MAILBOX offered the answer is MAILBOX; with FIFO alone it is FIFO, so this
    // mode can still end up synchronised.
    case PresentMode::AutoNoVsync:
      if (has(VK_PRESENT_MODE_IMMEDIATE_KHR)) return VK_PRESENT_MODE_IMMEDIATE_KHR;
      if (has(VK_PRESENT_MODE_MAILBOX_KHR)) return VK_PRESENT_MODE_MAILBOX_KHR;
      return VK_PRESENT_MODE_FIFO_KHR;
    // A mode asked for by name gets no substitute: if it is not offered the answer is nullopt, and
    // make_swapchain reports a validation error.
    case PresentMode::FifoRelaxed: return has(VK_PRESENT_MODE_FIFO_RELAXED_KHR) ? std::optional(VK_PRESENT_MODE_FIFO_RELAXED_KHR) : std::nullopt;
    case PresentMode::Immediate: return has(VK_PRESENT_MODE_IMMEDIATE_KHR) ? std::optional(VK_PRESENT_MODE_IMMEDIATE_KHR) : std::nullopt;
    case PresentMode::Mailbox: return has(VK_PRESENT_MODE_MAILBOX_KHR) ? std::optional(VK_PRESENT_MODE_MAILBOX_KHR) : std::nullopt;
  }
  return std::nullopt;
}

// Auto takes the first bit of kAutoOrder that is offered: with INHERIT and PRE_MULTIPLIED on offer
// it picks INHERIT. A named mode is checked against the offer and gives nullopt when it is
// missing.
std::optional<VkCompositeAlphaFlagBitsKHR> choose_alpha(CompositeAlphaMode wanted, VkCompositeAlphaFlagsKHR offered) {
  constexpr std::array kAutoOrder{VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR,
                                  VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR};
  VkCompositeAlphaFlagBitsKHR bit = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  switch (wanted) {
    case CompositeAlphaMode::Auto:
      for (auto candidate : kAutoOrder) {
        if (offered & candidate) return candidate;
      }
      return std::nullopt;
    case CompositeAlphaMode::Opaque: bit = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR; break;
    case CompositeAlphaMode::PreMultiplied: bit = VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR; break;
    case CompositeAlphaMode::PostMultiplied: bit = VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR; break;
    case CompositeAlphaMode::Inherit: bit = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR; break;
  }
  return (offered & bit) ? std::optional(bit) : std::nullopt;
}

}  // namespace

// The Vulkan surface itself, shared with the swapchains made on it so that it
// is destroyed after them.
struct SurfaceKhr {
  // Members are released in reverse order after the destructor body, so the surface goes first,
  // then the instance reference, then the window. The surface refers to the window, so this member
  // has to stay declared first.
  std::shared_ptr<void> window;
  std::shared_ptr<InstanceImpl> instance;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  ~SurfaceKhr() {
    if (surface) vkDestroySurfaceKHR(instance->instance, surface, nullptr);
  }
};

// One generation of a surface's images with the objects that pace them. make_swapchain fills it,
// get_current_texture waits on `acquired` and hands out an entry of `images`, and present uses the
// `rendered` semaphore at the same index. khr and device keep alive what the handles were made
// from until the destructor body is done.
struct Swapchain {
  std::shared_ptr<SurfaceKhr> khr;
  std::shared_ptr<DeviceImpl> device;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<TextureImpl>> images;
  // Kept per image because acquiring an index again means that the earlier present of that image
  // is finished with its semaphore, which can then be signalled anew. Indexed like `images`, so
  // the two must grow together.
  std::vector<VkSemaphore> rendered;  // per image: the work before its present is done
  VkFence acquired = VK_NULL_HANDLE;

  // Also runs for a half-built chain when make_swapchain returns early, so the fence and the
  // swapchain may still be null.
  ~Swapchain() {
    VkDevice vk = device->core->device;
    {
      // Submitted work may still use the images and semaphores, so the queue is drained before
      // they are destroyed. Vulkan wants access to a queue serialised, hence the mutex that
      // present holds too.
      std::lock_guard lock(device->mutex);
      vkQueueWaitIdle(device->queue);
    }
    for (VkSemaphore semaphore : rendered) vkDestroySemaphore(vk, semaphore, nullptr);
    if (acquired) vkDestroyFence(vk, acquired, nullptr);
    if (swapchain) vkDestroySwapchainKHR(vk, swapchain, nullptr);
  }
};

SurfaceImpl::~SurfaceImpl() {
  // The acquired texture wraps an image that the swapchain owns, so it is let go before the chain.
  current.reset();
  swapchain.reset();
}

// Presentation support belongs to a queue family, so the answer holds for adapter.queue_family.
// The instance check comes before the query because a surface cannot be used with a physical
// device of another instance. A failed query counts as no.
bool can_present(const AdapterImpl& adapter, const SurfaceImpl& surface) {
  if (!adapter.swapchain || !adapter.instance->surfaces || adapter.instance != surface.khr->instance) return false;
  VkBool32 supported = VK_FALSE;
  VkResult r = vkGetPhysicalDeviceSurfaceSupportKHR(adapter.physical, adapter.queue_family, surface.khr->surface,
                                                    &supported);
  return r == VK_SUCCESS && supported == VK_TRUE;
}

namespace {

// A new swapchain for `config`, replacing `old` (which may be empty); none
// when the window has no area to show.
std::expected<std::shared_ptr<Swapchain>, Error> make_swapchain(const std::shared_ptr<SurfaceKhr>& khr,
                                                                const std::shared_ptr<DeviceImpl>& device,
                                                                const SurfaceConfiguration& config,
                                                                const Swapchain* old) {
  VkPhysicalDevice physical = device->core->physical;
  VkSurfaceCapabilitiesKHR caps;
  VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, khr->surface, &caps);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("surface capabilities", r));
  // The null pointer here is a success value, not an error: configure stores it, and
  // get_current_texture then answers Occluded.
  if (caps.maxImageExtent.width == 0 || caps.maxImageExtent.height == 0) return nullptr;

  const auto& info = format_info(config.format);
  auto formats = surface_formats(physical, khr->surface);
  auto format = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.format == info.vk; });
  if (format == formats.end()) return std::unexpected(validation_error("configure: the surface does not offer this format"));
  for (TextureFormat view : config.view_formats) {
    if (view != config.format)
      return std::unexpected(Error{ErrorType::Unavailable, "configure: views in another format are not supported"});
  }
  auto mode = choose_mode(config.present_mode, present_modes(physical, khr->surface));
  if (!mode) return std::unexpected(validation_error("configure: the surface does not offer this present mode"));
  auto alpha = choose_alpha(config.alpha_mode, caps.supportedCompositeAlpha);
  if (!alpha) return std::unexpected(validation_error("configure: the surface does not offer this alpha mode"));
  VkImageUsageFlags usage = vk_usage(config.usage, false) & caps.supportedUsageFlags;
  // vk_usage adds TRANSFER_DST to every texture, asked for or not, so that bit is set on both
  // sides and its absence alone does not refuse the surface. Another requested use that the mask
  // removed makes the sides differ.
  if ((usage | VK_IMAGE_USAGE_TRANSFER_DST_BIT) != (vk_usage(config.usage, false) | VK_IMAGE_USAGE_TRANSFER_DST_BIT))
    return std::unexpected(validation_error("configure: the surface does not offer these uses"));

  // With minImageCount 2 and a latency of 3 this asks for max(2, 3 + 1) = 4 images; a latency of 0
  // counts as 1. A maxImageCount of 0 means no upper limit in Vulkan, so it must not reach the min
  // below.
  std::uint32_t images = std::max(caps.minImageCount, std::max(config.desired_maximum_frame_latency, 1u) + 1);
  if (caps.maxImageCount != 0) images = std::min(images, caps.maxImageCount);
  // A size outside the surface's limits is clamped, not refused: 5000 wide with a maximum of 4096
  // becomes 4096. The textures carry this extent, so code that draws should go by the acquired
  // texture's size and not by the configured one.
  VkExtent2D extent{std::clamp(config.width, caps.minImageExtent.width, caps.maxImageExtent.width),
                    std::clamp(config.height, caps.minImageExtent.height, caps.maxImageExtent.height)};

  auto chain = std::make_shared<Swapchain>();
  chain->khr = khr;
  chain->device = device;
  VkSwapchainCreateInfoKHR ci{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
  ci.surface = khr->surface;
  ci.minImageCount = images;
  ci.imageFormat = format->format;
  ci.imageColorSpace = format->colorSpace;
  ci.imageExtent = extent;
  ci.imageArrayLayers = 1;
  ci.imageUsage = usage;
  ci.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  ci.preTransform = caps.currentTransform;
  ci.compositeAlpha = *alpha;
  ci.presentMode = *mode;
  ci.clipped = VK_TRUE;
  // A window that already has a swapchain accepts a new one only if the present one is named here.
  // The old handle must still exist during the call, which is why configure replaces its pointer
  // afterwards.
  ci.oldSwapchain = old ? old->swapchain : VK_NULL_HANDLE;
  VkDevice vk = device->core->device;
  r = vkCreateSwapchainKHR(vk, &ci, nullptr, &chain->swapchain);
  if (r != VK_SUCCESS) {
    // ~Swapchain runs on this return and must not destroy a handle that was never made.
    chain->swapchain = VK_NULL_HANDLE;
    return std::unexpected(vk_error("swapchain", r));
  }
  auto handles = query<VkImage>(
      [&](std::uint32_t* n, VkImage* out) { vkGetSwapchainImagesKHR(vk, chain->swapchain, n, out); });
  TextureDescriptor descriptor{"surface", {extent.width, extent.height, 1}, 1, 1, TextureDimension::D2,
                               config.format, config.usage, config.view_formats};
  for (VkImage handle : handles) {
    auto texture = std::make_shared<TextureImpl>();
    texture->core = device->core;
    texture->label = "surface";
    texture->image = handle;
    texture->descriptor = descriptor;
    texture->layouts.assign(1, VK_IMAGE_LAYOUT_UNDEFINED);
    // The swapchain owns the image, so ~TextureImpl must leave the handle alone.
    texture->borrowed = true;
    chain->images.push_back(std::move(texture));
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    chain->rendered.push_back(VK_NULL_HANDLE);
    r = vkCreateSemaphore(vk, &semaphore, nullptr, &chain->rendered.back());
    if (r != VK_SUCCESS) return std::unexpected(vk_error("present semaphore", r));
  }
  VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  r = vkCreateFence(vk, &fence, nullptr, &chain->acquired);
  if (r != VK_SUCCESS) return std::unexpected(vk_error("acquire fence", r));
  return chain;
}

// Success and Suboptimal are the results that come with an image. Loss of the device and of the
// surface both become Lost, so get_current_texture looks at the raw code as well to mark the
// device. Codes not listed come out as Validation.
SurfaceTextureStatus acquire_status(VkResult r) {
  switch (r) {
    case VK_SUCCESS: return SurfaceTextureStatus::Success;
    case VK_SUBOPTIMAL_KHR: return SurfaceTextureStatus::Suboptimal;
    case VK_TIMEOUT:
    case VK_NOT_READY: return SurfaceTextureStatus::Timeout;
    case VK_ERROR_OUT_OF_DATE_KHR: return SurfaceTextureStatus::Outdated;
    case VK_ERROR_SURFACE_LOST_KHR:
    case VK_ERROR_DEVICE_LOST: return SurfaceTextureStatus::Lost;
    default: return SurfaceTextureStatus::Validation;
  }
}

}  // namespace
}  // namespace detail

using namespace detail;

std::expected<Surface, Error> Instance::create_surface(const SurfaceSource& source) const {
  if (!impl_->surfaces)
    return std::unexpected(Error{ErrorType::Unavailable, "the GPU instance was made without window surfaces"});
  if (!source.create) return std::unexpected(validation_error("create_surface: no way to make the surface"));
  auto made = source.create(static_cast<void*>(impl_->instance));
  if (!made) return std::unexpected(Error{ErrorType::Unavailable, made.error()});
  // From here SurfaceKhr owns the handle that source.create made, and the window and instance
  // stored beside it stay alive as long as it does. There is no swapchain until configure is
  // called.
  auto khr = std::make_shared<SurfaceKhr>();
  khr->window = source.window;
  khr->instance = impl_;
  khr->surface = reinterpret_cast<VkSurfaceKHR>(*made);
  auto impl = std::make_shared<SurfaceImpl>();
  impl->khr = std::move(khr);
  return Surface(std::move(impl));
}

std::optional<SurfaceConfiguration> Surface::get_default_config(const Adapter& adapter, std::uint32_t width,
                                                                std::uint32_t height) const {
  if (!adapter || !can_present(*adapter.impl(), *impl_)) return std::nullopt;
  VkPhysicalDevice physical = adapter.impl()->physical;
  std::optional<TextureFormat> format;
  for (const auto& offered : surface_formats(physical, impl_->khr->surface)) {
    // The assignment is intended: it stores the translation and tests whether there was one. If no
    // offered format translates, `format` ends up empty and the function answers nullopt.
    if ((format = texture_format(offered.format))) break;
  }
  std::optional<PresentMode> mode;
  for (VkPresentModeKHR offered : present_modes(physical, impl_->khr->surface)) {
    if ((mode = present_mode(offered))) break;
  }
  if (!format || !mode) return std::nullopt;
  SurfaceConfiguration config;
  config.format = *format;
  config.width = width;
  config.height = height;
  config.present_mode = *mode;
  return config;
}

std::expected<void, Error> Surface::configure(const Device& device, const SurfaceConfiguration& config) const {
  if (!device) return std::unexpected(validation_error("configure: empty device"));
  if (config.width == 0 || config.height == 0) return std::unexpected(validation_error("configure: zero size"));
  if (!can_present(*device.impl()->adapter, *impl_))
    return std::unexpected(validation_error("configure: the device cannot present to this surface"));
  // A texture still held from the old chain is given up, so present fails with a validation error
  // until a new one is acquired.
  impl_->current.reset();
  auto chain = make_swapchain(impl_->khr, device.impl(), config, impl_->swapchain.get());
  // Tests the expected and not the pointer inside it: a null chain for a window without area
  // passes and is stored.
  if (!chain) return std::unexpected(chain.error());
  impl_->swapchain = std::move(*chain);  // the old one waits for the device's work as it goes
  impl_->device = device.impl();
  impl_->config = config;
  return {};
}

SurfaceTexture Surface::get_current_texture() const {
  auto& s = *impl_;
  // One texture at a time: while `current` is set, another call answers Validation until present
  // or configure clears it. An unconfigured surface gets the same answer, since configure is what
  // sets `device`.
  if (!s.device || s.current) return {Texture(), SurfaceTextureStatus::Validation};
  if (!s.swapchain) return {Texture(), SurfaceTextureStatus::Occluded};
  Swapchain& chain = *s.swapchain;
  VkDevice vk = s.device->core->device;
  std::uint32_t index = 0;
  VkResult r = vkAcquireNextImageKHR(vk, chain.swapchain, kAcquireTimeoutNs, VK_NULL_HANDLE, chain.acquired, &index);
  auto status = acquire_status(r);
  if (r == VK_ERROR_DEVICE_LOST) s.device->mark_lost(DeviceLostReason::Unknown, "device lost while acquiring");
  if (status != SurfaceTextureStatus::Success && status != SurfaceTextureStatus::Suboptimal)
    return {Texture(), status};
  // The acquire can return before the image is really free; the fence tells when it is. These
  // calls stay below the early return because a failed acquire does not signal the fence, and this
  // wait has no limit. The reset is needed since the next acquire must be given an unsignalled
  // fence.
  vkWaitForFences(vk, 1, &chain.acquired, VK_TRUE, UINT64_MAX);
  vkResetFences(vk, 1, &chain.acquired);
  auto texture = chain.images[index];
  {
    std::lock_guard lock(s.device->mutex);
    texture->layouts.assign(1, VK_IMAGE_LAYOUT_UNDEFINED);  // what the last frame left is not kept
  }
  s.current = texture;
  s.current_index = index;
  return {Texture(texture), status};
}

std::expected<void, Error> Surface::present() const {
  auto& s = *impl_;
  if (!s.current) return std::unexpected(validation_error("present: no surface texture was acquired"));
  // Taken out before anything can fail, so an acquired texture gets a single attempt: after an
  // error, a second call reports that nothing was acquired.
  auto texture = std::move(s.current);
  s.current.reset();
  Swapchain& chain = *s.swapchain;
  DeviceImpl& device = *s.device;
  VkSemaphore rendered = chain.rendered[s.current_index];
  // Held to the end of the function, since both submit_locked and vkQueuePresentKHR use the queue.
  std::lock_guard lock(device.mutex);
  auto submitted = device.submit_locked(
      [&](VkCommandBuffer cb, InFlight& flight) {
        VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        transition(cb, *texture, whole, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
        // The GPU runs the transition after this function has returned, so the in-flight record
        // holds its own reference to the texture.
        flight.keep_alive.push_back(texture);
      },
      rendered);
  if (!submitted) return std::unexpected(submitted.error());
  VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &rendered;
  info.swapchainCount = 1;
  info.pSwapchains = &chain.swapchain;
  info.pImageIndices = &s.current_index;
  VkResult r = vkQueuePresentKHR(device.queue, &info);
  // An out-of-date swapchain shows again at the next acquire.
  if (r == VK_SUCCESS || r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR) return {};
  if (r == VK_ERROR_DEVICE_LOST) device.mark_lost(DeviceLostReason::Unknown, "device lost while presenting");
  return std::unexpected(vk_error("present", r));
}

}  // namespace gpu
