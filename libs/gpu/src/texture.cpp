// Textures, views and samplers.
#include <fmt/format.h>

#include <algorithm>

#include "vk.hpp"

namespace gpu {
namespace detail {

// The image goes before the memory bound to it. A borrowed image belongs to a swapchain and is
// left alone. The null tests let create_texture drop a half-built object on an error, for example
// one with an image but no memory yet.
TextureImpl::~TextureImpl() {
  if (image && !borrowed) vkDestroyImage(core->device, image, nullptr);
  if (memory) vkFreeMemory(core->device, memory, nullptr);
}
// Reaches the device through the texture it holds. That reference is released only after this
// body, so the image outlives its view.
TextureViewImpl::~TextureViewImpl() {
  if (view) vkDestroyImageView(texture->core->device, view, nullptr);
}
SamplerImpl::~SamplerImpl() {
  if (sampler) vkDestroySampler(core->device, sampler, nullptr);
}

namespace {

// Counts the halvings down to 1, rounding down: 300 by 200 goes 300, 150, 75, 37, 18, 9, 4, 2, 1,
// which is 9 levels. Depth counts for 3-D textures only, because array layers do not shrink from
// level to level: 64 by 64 by 256 has 9 levels as a 3-D texture but 7 as an array.
std::uint32_t max_mips(const Extent3d& size, TextureDimension dimension) {
  std::uint32_t largest = std::max(size.width, size.height);
  if (dimension == TextureDimension::D3) largest = std::max(largest, size.depth_or_array_layers);
  std::uint32_t mips = 1;
  while (largest > 1) {
    largest /= 2;
    ++mips;
  }
  return mips;
}

// Returns the reason for the first rule broken, or nullopt when the descriptor passes;
// create_texture puts the label in front of it. Later tests lean on earlier ones: the format is
// known to be defined before its block size is used as a divisor.
std::optional<std::string> check_texture(const DeviceImpl& device, const TextureDescriptor& d) {
  const auto& limits = device.limits;
  const auto& info = format_info(d.format);
  if (info.vk == VK_FORMAT_UNDEFINED) return "undefined format";
  if (info.compressed && !device.has(FeatureName::TextureCompressionBc)) return "BC formats need the BC feature";
  if (d.usage.empty()) return "no usage";
  if (d.size.width == 0 || d.size.height == 0 || d.size.depth_or_array_layers == 0) return "zero size";
  std::uint32_t max_dim = d.dimension == TextureDimension::D1   ? limits.max_texture_dimension_1d
                          : d.dimension == TextureDimension::D2 ? limits.max_texture_dimension_2d
                                                                : limits.max_texture_dimension_3d;
  if (d.size.width > max_dim || d.size.height > max_dim) return fmt::format("larger than {}", max_dim);
  // depth_or_array_layers has two meanings, so it has two limits: the 3-D dimension limit when it
  // is a depth, the layer limit otherwise.
  if (d.dimension == TextureDimension::D3 && d.size.depth_or_array_layers > max_dim) return fmt::format("deeper than {}", max_dim);
  if (d.dimension != TextureDimension::D3 && d.size.depth_or_array_layers > limits.max_texture_array_layers)
    return fmt::format("more than {} layers", limits.max_texture_array_layers);
  if (d.dimension == TextureDimension::D1 && (d.size.height != 1 || d.mip_level_count != 1)) return "1-D textures have one row and one mip";
  if (d.mip_level_count == 0 || d.mip_level_count > max_mips(d.size, d.dimension)) return "bad mip level count";
  if (d.sample_count != 1 && d.sample_count != 4) return "sample count must be 1 or 4";
  if (d.sample_count == 4 && (d.mip_level_count != 1 || d.dimension != TextureDimension::D2 ||
                              d.size.depth_or_array_layers != 1 || !d.usage.has(TextureUsageBit::RenderAttachment)))
    return "a 4x texture is a single 2-D render attachment";
  // BC formats store blocks of 4 by 4 texels, so a width of 12 passes and a width of 10 is
  // refused. This concerns the top level; smaller mips may end in a partial block.
  if (info.compressed && (d.size.width % info.block_width || d.size.height % info.block_height))
    return "a compressed texture's size must be whole blocks";
  if (info.compressed && d.usage.any(TextureUsageBit::RenderAttachment | TextureUsageBit::StorageBinding))
    return "compressed textures cannot be drawn into";
  if (info.depth && d.dimension != TextureDimension::D2) return "depth textures are 2-D";
  for (auto view_format : d.view_formats) {
    const auto& vi = format_info(view_format);
    if (vi.vk == VK_FORMAT_UNDEFINED || vi.block_bytes != info.block_bytes || vi.compressed != info.compressed ||
        vi.depth != info.depth)
      return "a view format must differ only in its sRGB-ness";
  }
  return std::nullopt;
}

// Used by create_view when the descriptor leaves the dimension Undefined. A 2-D texture with six
// layers becomes a D2Array and not a Cube, so a cube view has to be asked for by name.
TextureViewDimension default_view_dimension(const TextureImpl& t) {
  switch (t.descriptor.dimension) {
    case TextureDimension::D1: return TextureViewDimension::D1;
    case TextureDimension::D3: return TextureViewDimension::D3;
    case TextureDimension::D2: return t.descriptor.size.depth_or_array_layers > 1 ? TextureViewDimension::D2Array
                                                                                  : TextureViewDimension::D2;
  }
  return TextureViewDimension::D2;
}

// The default case serves D2. Undefined would land there too, but create_view has replaced it by
// the time it calls this.
VkImageViewType vk_view_type(TextureViewDimension d) {
  switch (d) {
    case TextureViewDimension::D1: return VK_IMAGE_VIEW_TYPE_1D;
    case TextureViewDimension::D2Array: return VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    case TextureViewDimension::Cube: return VK_IMAGE_VIEW_TYPE_CUBE;
    case TextureViewDimension::CubeArray: return VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
    case TextureViewDimension::D3: return VK_IMAGE_VIEW_TYPE_3D;
    default: return VK_IMAGE_VIEW_TYPE_2D;
  }
}

VkSamplerAddressMode vk_address(AddressMode m) {
  switch (m) {
    case AddressMode::Repeat: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case AddressMode::MirrorRepeat: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  }
}

VkFilter vk_filter(FilterMode m) { return m == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; }

}  // namespace

// Serves both create_texture and make_swapchain. CopyDst needs no test of its own, because its
// Vulkan bit is set from the start. `depth` decides what RenderAttachment means, since Vulkan has
// separate attachment bits for colour and depth: a colour texture with TextureBinding and
// RenderAttachment gets TRANSFER_DST, SAMPLED and COLOR_ATTACHMENT.
VkImageUsageFlags vk_usage(TextureUsage usage, bool depth) {
  VkImageUsageFlags out = VK_IMAGE_USAGE_TRANSFER_DST_BIT;  // queue writes
  if (usage.any(TextureUsageBit::CopySrc)) out |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if (usage.any(TextureUsageBit::TextureBinding)) out |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (usage.any(TextureUsageBit::StorageBinding)) out |= VK_IMAGE_USAGE_STORAGE_BIT;
  if (usage.any(TextureUsageBit::RenderAttachment))
    out |= depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  return out;
}

// Always and Undefined both end in the default case. For a sampler, Undefined also turns
// comparison off in create_sampler, so the operator returned for it has no effect.
VkCompareOp vk_compare(CompareFunction f) {
  switch (f) {
    case CompareFunction::Never: return VK_COMPARE_OP_NEVER;
    case CompareFunction::Less: return VK_COMPARE_OP_LESS;
    case CompareFunction::Equal: return VK_COMPARE_OP_EQUAL;
    case CompareFunction::LessEqual: return VK_COMPARE_OP_LESS_OR_EQUAL;
    case CompareFunction::Greater: return VK_COMPARE_OP_GREATER;
    case CompareFunction::NotEqual: return VK_COMPARE_OP_NOT_EQUAL;
    case CompareFunction::GreaterEqual: return VK_COMPARE_OP_GREATER_OR_EQUAL;
    default: return VK_COMPARE_OP_ALWAYS;
  }
}

}  // namespace detail

using namespace detail;

// Validates the descriptor, asks the device whether it can make such an image, then creates the
// image, gives it memory and binds the two. Errors after the image exists need no cleanup here,
// because dropping `impl` runs ~TextureImpl.
std::expected<Texture, Error> Device::create_texture(const TextureDescriptor& d) const {
  if (auto fault = check_texture(*impl_, d))
    return std::unexpected(validation_error(fmt::format("texture \"{}\": {}", d.label, *fault)));
  const auto& info = format_info(d.format);
  auto impl = std::make_shared<TextureImpl>();
  impl->core = impl_->core;
  impl->label = d.label;
  impl->descriptor = d;
  // A 3-D texture has one array layer and puts its depth in ci.extent; for the others the number
  // is the layer count and the extent's depth is 1.
  impl->array_layers = d.dimension == TextureDimension::D3 ? 1 : d.size.depth_or_array_layers;
  // One layout for each mip of each layer: 9 mips and 6 layers make 54 entries. The cast makes the
  // product 64 bits wide on 64-bit platforms, so it does not wrap at 32 bits.
  impl->layouts.assign(static_cast<std::size_t>(d.mip_level_count) * impl->array_layers, VK_IMAGE_LAYOUT_UNDEFINED);

  // The list starts with the texture's own format, because views in that format stay allowed.
  // `list` points into this vector and `ci` points to `list`, so the vector must not grow after
  // this and both must live until vkCreateImage returns.
  std::vector<VkFormat> view_formats{info.vk};
  for (auto f : d.view_formats) view_formats.push_back(format_info(f).vk);
  VkImageFormatListCreateInfo list{VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO, nullptr,
                                   static_cast<std::uint32_t>(view_formats.size()), view_formats.data()};
  VkImageCreateInfo ci{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  if (!d.view_formats.empty()) {
    ci.pNext = &list;
    // Vulkan permits views in another format only on an image made with this flag. It is left off
    // when no other format is asked for, since it can cost the driver its image compression; the
    // format list limits that cost.
    ci.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
  }
  // Cube views need a flag that can be set only when the image is made, so it goes on whenever
  // Vulkan allows it: square, single-sampled, layers in sixes. Zero layers would pass the
  // remainder test, but check_texture has refused them already.
  if (d.dimension == TextureDimension::D2 && d.size.width == d.size.height && d.size.depth_or_array_layers % 6 == 0 &&
      d.sample_count == 1)
    ci.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
  ci.imageType = d.dimension == TextureDimension::D1   ? VK_IMAGE_TYPE_1D
                 : d.dimension == TextureDimension::D2 ? VK_IMAGE_TYPE_2D
                                                       : VK_IMAGE_TYPE_3D;
  ci.format = info.vk;
  ci.extent = {d.size.width, d.size.height, d.dimension == TextureDimension::D3 ? d.size.depth_or_array_layers : 1};
  ci.mipLevels = d.mip_level_count;
  ci.arrayLayers = impl->array_layers;
  ci.samples = d.sample_count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
  ci.tiling = VK_IMAGE_TILING_OPTIMAL;
  ci.usage = vk_usage(d.usage, info.depth);
  ci.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

  VkImageFormatProperties props;
  // Asked with the same format, type, tiling, usage and flags as the creation below, so `ci` must
  // be complete in those before this call. A refusal is Unavailable and not a validation error:
  // the descriptor is well formed, but this device cannot serve it.
  VkResult r = vkGetPhysicalDeviceImageFormatProperties(impl_->core->physical, ci.format, ci.imageType, ci.tiling,
                                                        ci.usage, ci.flags, &props);
  if (r != VK_SUCCESS)
    return std::unexpected(Error{ErrorType::Unavailable, fmt::format("texture \"{}\": the device cannot make this format with these uses", d.label)});
  if (!(props.sampleCounts & ci.samples))
    return std::unexpected(Error{ErrorType::Unavailable, fmt::format("texture \"{}\": no 4x sampling for this format", d.label)});

  VkDevice vk = impl_->core->device;
  r = vkCreateImage(vk, &ci, nullptr, &impl->image);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("texture \"{}\"", d.label), r));
  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(vk, impl->image, &requirements);
  auto memory = impl_->core->allocate(requirements, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, nullptr);
  // Device-local memory is preferred, not required. The second try passes no property flags, so a
  // texture can still be made in slower memory when the first fails.
  if (!memory) memory = impl_->core->allocate(requirements, 0, nullptr);
  if (!memory) return std::unexpected(memory.error());
  impl->memory = *memory;
  vkBindImageMemory(vk, impl->image, impl->memory, 0);
  // New Vulkan memory has undefined contents. This call comes after the bind, as an image cannot
  // be written before it has memory, and before the move below, which empties `impl`.
  impl_->zero_before_first_use(impl);
  return Texture(std::move(impl));
}

// For a texture acquired from a surface this is the clamped swapchain extent, which can differ
// from the configured width.
std::uint32_t Texture::width() const { return impl_->descriptor.size.width; }
std::uint32_t Texture::height() const { return impl_->descriptor.size.height; }
// Returns the number as described, so a 3-D texture reports its depth here although its
// `array_layers` is 1.
std::uint32_t Texture::depth_or_array_layers() const { return impl_->descriptor.size.depth_or_array_layers; }
std::uint32_t Texture::mip_level_count() const { return impl_->descriptor.mip_level_count; }
std::uint32_t Texture::sample_count() const { return impl_->descriptor.sample_count; }
TextureDimension Texture::dimension() const { return impl_->descriptor.dimension; }
TextureFormat Texture::format() const { return impl_->descriptor.format; }
TextureUsage Texture::usage() const { return impl_->descriptor.usage; }
const std::string& Texture::label() const { return impl_->label; }
TextureFormat TextureView::format() const { return impl_->format; }

std::expected<TextureView, Error> Texture::create_view(const TextureViewDescriptor& d) const {
  const auto& t = *impl_;
  auto fail = [&](std::string_view why) {
    return std::unexpected(validation_error(fmt::format("view of \"{}\": {}", t.label, why)));
  };
  // Undefined stands for the texture's own format, which needs no entry in view_formats; a
  // different one must have been listed when the texture was created.
  TextureFormat format = d.format == TextureFormat::Undefined ? t.descriptor.format : d.format;
  if (format != t.descriptor.format &&
      std::find(t.descriptor.view_formats.begin(), t.descriptor.view_formats.end(), format) == t.descriptor.view_formats.end())
    return fail("format not among the texture's view formats");
  TextureViewDimension dimension = d.dimension == TextureViewDimension::Undefined ? default_view_dimension(t) : d.dimension;
  // Without a count the view takes the levels from the base to the end: base 2 of 9 gives 7. The
  // min stops the unsigned subtraction from wrapping: base 12 of 9 gives 0, which the test below
  // refuses. Layers work the same way.
  std::uint32_t mips = d.mip_level_count.value_or(t.descriptor.mip_level_count - std::min(d.base_mip_level, t.descriptor.mip_level_count));
  std::uint32_t layers = d.array_layer_count.value_or(t.array_layers - std::min(d.base_array_layer, t.array_layers));
  if (mips == 0 || d.base_mip_level + mips > t.descriptor.mip_level_count) return fail("mip range outside the texture");
  if (layers == 0 || d.base_array_layer + layers > t.array_layers) return fail("layer range outside the texture");
  bool is3d = t.descriptor.dimension == TextureDimension::D3;
  // Comparing the two flags refuses both mistakes at once: a 3-D view of another texture and
  // another view of a 3-D texture.
  if ((dimension == TextureViewDimension::D3) != is3d) return fail("3-D views are of 3-D textures only");
  // The default layer count is the rest of the texture, so a D2 view of a texture with 3 layers
  // has to give a count of 1, unless its base is the last layer.
  if ((dimension == TextureViewDimension::D2 || dimension == TextureViewDimension::D1) && layers != 1) return fail("a single view has one layer");
  if (dimension == TextureViewDimension::Cube && layers != 6) return fail("a cube view has six layers");
  if (dimension == TextureViewDimension::CubeArray && layers % 6 != 0) return fail("a cube array view has layers in sixes");

  auto impl = std::make_shared<TextureViewImpl>();
  // Shared ownership keeps the image alive while the view exists, even if the caller drops the
  // Texture.
  impl->texture = impl_;
  impl->format = format;
  impl->range = {aspect_mask(format, d.aspect), d.base_mip_level, mips, d.base_array_layer, layers};
  VkImageViewCreateInfo ci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  ci.image = t.image;
  ci.viewType = vk_view_type(dimension);
  ci.format = format_info(format).vk;
  ci.subresourceRange = impl->range;
  VkResult r = vkCreateImageView(t.core->device, &ci, nullptr, &impl->view);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("view of \"{}\"", t.label), r));
  return TextureView(std::move(impl));
}

std::expected<Sampler, Error> Device::create_sampler(const SamplerDescriptor& d) const {
  // Equal clamps are accepted and pin sampling to one level of detail. An anisotropy of 1 means
  // off; 0 is refused.
  if (d.max_anisotropy == 0 || d.lod_min_clamp < 0 || d.lod_max_clamp < d.lod_min_clamp)
    return std::unexpected(validation_error(fmt::format("sampler \"{}\": bad level-of-detail clamp or anisotropy", d.label)));
  auto impl = std::make_shared<SamplerImpl>();
  impl->core = impl_->core;
  VkSamplerCreateInfo ci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  ci.magFilter = vk_filter(d.mag_filter);
  ci.minFilter = vk_filter(d.min_filter);
  ci.mipmapMode = d.mipmap_filter == FilterMode::Linear ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  ci.addressModeU = vk_address(d.address_mode_u);
  ci.addressModeV = vk_address(d.address_mode_v);
  ci.addressModeW = vk_address(d.address_mode_w);
  ci.minLod = d.lod_min_clamp;
  ci.maxLod = d.lod_max_clamp;
  // Anisotropy may be enabled only where the device has the feature. Without it the request is
  // dropped and the sampler is still made, so callers get plain filtering and no error.
  bool anisotropy = d.max_anisotropy > 1 && impl_->adapter->features.samplerAnisotropy;
  ci.anisotropyEnable = anisotropy ? VK_TRUE : VK_FALSE;
  // Capped to the device's limit: 16 asked of a device that allows 8 gives 8.
  ci.maxAnisotropy = anisotropy ? std::min<float>(d.max_anisotropy, impl_->adapter->properties.limits.maxSamplerAnisotropy) : 1.0f;
  ci.compareEnable = d.compare != CompareFunction::Undefined ? VK_TRUE : VK_FALSE;
  ci.compareOp = vk_compare(d.compare);
  VkResult r = vkCreateSampler(impl_->core->device, &ci, nullptr, &impl->sampler);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("sampler \"{}\"", d.label), r));
  return Sampler(std::move(impl));
}

}  // namespace gpu
