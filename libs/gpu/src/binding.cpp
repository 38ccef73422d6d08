// Bind group layouts, bind groups and pipeline layouts. Group N is
// descriptor set N; binding numbers are kept as given.
#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "vk.hpp"

namespace gpu {
namespace detail {

// The object is made before its Vulkan handle, so an early return from create_bind_group_layout,
// for a bad entry say, destroys it with nothing to release yet. The null check covers that case.
BindGroupLayoutImpl::~BindGroupLayoutImpl() {
  if (layout) vkDestroyDescriptorSetLayout(core->device, layout, nullptr);
}
// Destroying the pool also frees the set allocated from it, so the set needs no call of its own.
BindGroupImpl::~BindGroupImpl() {
  if (pool) vkDestroyDescriptorPool(core->device, pool, nullptr);
}
PipelineLayoutImpl::~PipelineLayoutImpl() {
  if (layout) vkDestroyPipelineLayout(core->device, layout, nullptr);
}

namespace {

// Each stage bit is translated on its own and the results are combined. An empty mask would give
// 0, which create_bind_group_layout rules out by refusing entries visible to no stage.
VkShaderStageFlags vk_stages(ShaderStage s) {
  VkShaderStageFlags out = 0;
  if (s.any(ShaderStageBit::Vertex)) out |= VK_SHADER_STAGE_VERTEX_BIT;
  if (s.any(ShaderStageBit::Fragment)) out |= VK_SHADER_STAGE_FRAGMENT_BIT;
  if (s.any(ShaderStageBit::Compute)) out |= VK_SHADER_STAGE_COMPUTE_BIT;
  return out;
}

// Visitor with one overload per kind of binding. A new alternative in the entry's variant has to
// get its overload here, or std::visit has nothing to call for it.
struct DescriptorKind {
  VkDescriptorType operator()(const BufferBindingLayout& b) const {
    // Whatever is not Uniform ends up as a storage buffer below, so a further buffer type would
    // silently be treated as storage.
    if (b.type == BufferBindingType::Uniform)
      return b.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    return b.has_dynamic_offset ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER_DYNAMIC : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
  }
  VkDescriptorType operator()(const SamplerBindingLayout&) const { return VK_DESCRIPTOR_TYPE_SAMPLER; }
  VkDescriptorType operator()(const TextureBindingLayout&) const { return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE; }
  VkDescriptorType operator()(const StorageTextureBindingLayout&) const { return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE; }
};

// The layout, the pool sizes and the descriptor writes all take their type from here. Vulkan needs
// a write to have the same type as the layout binding it fills, so the mapping must stay in one
// place.
VkDescriptorType descriptor_type(const BindGroupLayoutEntry& e) { return std::visit(DescriptorKind{}, e.type); }

}  // namespace
}  // namespace detail

using namespace detail;

std::expected<BindGroupLayout, Error> Device::create_bind_group_layout(const BindGroupLayoutDescriptor& d) const {
  auto impl = std::make_shared<BindGroupLayoutImpl>();
  impl->core = impl_->core;
  impl->entries = d.entries;
  // Sorting puts equal binding numbers side by side, so the loop finds duplicates by comparing
  // neighbours: 3, 0, 3 becomes 0, 3, 3 and the last entry is refused. The sort works on the
  // stored copy, and the caller's descriptor keeps its order.
  std::sort(impl->entries.begin(), impl->entries.end(), [](auto& a, auto& b) { return a.binding < b.binding; });
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (std::size_t i = 0; i < impl->entries.size(); ++i) {
    const auto& e = impl->entries[i];
    if (i > 0 && impl->entries[i - 1].binding == e.binding)
      return std::unexpected(validation_error(fmt::format("bind group layout \"{}\": binding {} twice", d.label, e.binding)));
    if (e.visibility.empty())
      return std::unexpected(validation_error(fmt::format("bind group layout \"{}\": binding {} visible to no stage", d.label, e.binding)));
    if (const auto* st = std::get_if<StorageTextureBindingLayout>(&e.type);
        st && format_info(st->format).compressed)
      return std::unexpected(validation_error(fmt::format("bind group layout \"{}\": compressed storage texture", d.label)));
    // Counts the buffer bindings whose offset is supplied when the group is bound rather than when
    // it is created.
    if (const auto* b = std::get_if<BufferBindingLayout>(&e.type); b && b->has_dynamic_offset) ++impl->dynamic_count;
    // One descriptor per binding, so there are no arrays, and the null pointer means no immutable
    // samplers: samplers come from the bind group.
    bindings.push_back({e.binding, descriptor_type(e), 1, vk_stages(e.visibility), nullptr});
  }
  VkDescriptorSetLayoutCreateInfo ci{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  ci.bindingCount = static_cast<std::uint32_t>(bindings.size());
  ci.pBindings = bindings.data();
  VkResult r = vkCreateDescriptorSetLayout(impl_->core->device, &ci, nullptr, &impl->layout);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("bind group layout \"{}\"", d.label), r));
  return BindGroupLayout(std::move(impl));
}

// Builds a descriptor set in a pool of its own, checks each entry against the layout and writes
// all descriptors at the end. On a failure the half-built impl goes out of scope and its
// destructor frees the pool, so the early returns need no cleanup.
std::expected<BindGroup, Error> Device::create_bind_group(const BindGroupDescriptor& d) const {
  auto fail = [&](std::string why) {
    return std::unexpected(validation_error(fmt::format("bind group \"{}\": {}", d.label, why)));
  };
  // Both the pointer and the handle behind it are tested before impl() is used.
  if (!d.layout || !*d.layout) return fail("no layout");
  auto layout = d.layout->impl();
  if (d.entries.size() != layout->entries.size()) return fail("entries do not match the layout");
  auto impl = std::make_shared<BindGroupImpl>();
  impl->core = impl_->core;
  impl->layout = layout;

  // The pool is sized for exactly this one set. A layout with two uniform buffers and one sampler
  // gives the sizes sampler 1 and uniform buffer 2.
  std::map<VkDescriptorType, std::uint32_t> counts;
  for (const auto& e : layout->entries) ++counts[descriptor_type(e)];
  std::vector<VkDescriptorPoolSize> sizes;
  for (auto [type, count] : counts) sizes.push_back({type, count});
  VkDescriptorPoolCreateInfo pci{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  pci.maxSets = 1;
  pci.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
  pci.pPoolSizes = sizes.data();
  VkDevice vk = impl_->core->device;
  VkResult r = vkCreateDescriptorPool(vk, &pci, nullptr, &impl->pool);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("bind group \"{}\"", d.label), r));
  VkDescriptorSetAllocateInfo ai{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO, nullptr, impl->pool, 1, &layout->layout};
  r = vkAllocateDescriptorSets(vk, &ai, &impl->set);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("bind group \"{}\"", d.label), r));

  // Stable storage for the descriptor infos the writes point at.
  std::vector<VkDescriptorBufferInfo> buffer_infos;
  std::vector<VkDescriptorImageInfo> image_infos;
  // The writes keep pointers to elements of these vectors, so the vectors must never reallocate
  // while they are filled. An entry adds one element to one of the two, so the entry count is
  // enough room for either.
  buffer_infos.reserve(d.entries.size());
  image_infos.reserve(d.entries.size());
  std::vector<VkWriteDescriptorSet> writes;
  const auto& limits = impl_->limits;
  for (const auto& entry : d.entries) {
    // Entries are matched by binding number, so the caller may list them in another order than the
    // layout does.
    auto it = std::find_if(layout->entries.begin(), layout->entries.end(),
                           [&](auto& e) { return e.binding == entry.binding; });
    if (it == layout->entries.end()) return fail(fmt::format("binding {} is not in the layout", entry.binding));
    VkWriteDescriptorSet w{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    w.dstSet = impl->set;
    w.dstBinding = entry.binding;
    w.descriptorCount = 1;
    w.descriptorType = descriptor_type(*it);
    if (const auto* bl = std::get_if<BufferBindingLayout>(&it->type)) {
      const auto* bb = std::get_if<BufferBinding>(&entry.resource);
      if (!bb || !bb->buffer || !*bb->buffer) return fail(fmt::format("binding {} needs a buffer", entry.binding));
      auto buffer = bb->buffer->impl();
      bool uniform = bl->type == BufferBindingType::Uniform;
      if (!buffer->usage.has(uniform ? BufferUsageBit::Uniform : BufferUsageBit::Storage))
        return fail(fmt::format("buffer \"{}\" lacks {} use", buffer->label, uniform ? "uniform" : "storage"));
      std::uint64_t align = uniform ? limits.min_uniform_buffer_offset_alignment : limits.min_storage_buffer_offset_alignment;
      // With an alignment of 256, offset 512 passes and 300 is refused.
      if (bb->offset % align != 0) return fail(fmt::format("binding {}: offset not a multiple of {}", entry.binding, align));
      // Must come before the subtractions below: they are unsigned, and an offset beyond the
      // buffer would wrap to a huge size. An offset equal to the buffer size gets through here but
      // leaves no bytes, so the range check refuses it.
      if (bb->offset > buffer->size) return fail(fmt::format("binding {}: offset past the buffer", entry.binding));
      // Without a size the binding covers the rest of the buffer: 1024 bytes at offset 768 leave
      // 256. An explicit size of 300 there is refused by the next test, which compares with the
      // remainder because offset plus size could overflow.
      std::uint64_t size = bb->size.value_or(buffer->size - bb->offset);
      if (size == 0 || size > buffer->size - bb->offset || size < bl->min_binding_size)
        return fail(fmt::format("binding {}: bad range size {}", entry.binding, size));
      if (uniform && size > limits.max_uniform_buffer_binding_size)
        return fail(fmt::format("binding {}: uniform range larger than {}", entry.binding, limits.max_uniform_buffer_binding_size));
      buffer_infos.push_back({buffer->buffer, bb->offset, size});
      w.pBufferInfo = &buffer_infos.back();
      // note_pass walks this list to mark the buffers as used when the group is bound in a pass. A
      // buffer bound twice is simply listed twice.
      impl->buffers.push_back(buffer);
    } else if (std::holds_alternative<SamplerBindingLayout>(it->type)) {
      const auto* const* sampler = std::get_if<const Sampler*>(&entry.resource);
      if (!sampler || !*sampler || !**sampler) return fail(fmt::format("binding {} needs a sampler", entry.binding));
      // A plain sampler descriptor reads only the sampler field, so the view and the image layout
      // are placeholders.
      image_infos.push_back({(*sampler)->impl()->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED});
      w.pImageInfo = &image_infos.back();
      impl->samplers.push_back((*sampler)->impl());
    } else {
      // Sampled and storage textures share this branch. They differ in the usage they need and in
      // the image layout.
      const auto* const* view = std::get_if<const TextureView*>(&entry.resource);
      if (!view || !*view || !**view) return fail(fmt::format("binding {} needs a texture view", entry.binding));
      auto v = (*view)->impl();
      bool storage = std::holds_alternative<StorageTextureBindingLayout>(it->type);
      if (!v->texture->descriptor.usage.has(storage ? TextureUsageBit::StorageBinding : TextureUsageBit::TextureBinding))
        return fail(fmt::format("texture \"{}\" lacks {} use", v->texture->label, storage ? "storage" : "binding"));
      // The pointer is null for storage textures, so only sampled ones are compared. A texture
      // with 4 samples needs a layout entry marked multisampled, and one with a single sample
      // needs an unmarked entry.
      if (const auto* tl = std::get_if<TextureBindingLayout>(&it->type);
          tl && tl->multisampled != (v->texture->descriptor.sample_count > 1))
        return fail(fmt::format("binding {}: multisampling does not match", entry.binding));
      // The descriptor names the layout the image must be in when a shader reads it. The same
      // value is stored with the view below, so the two cannot disagree.
      VkImageLayout image_layout = storage ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
      image_infos.push_back({VK_NULL_HANDLE, v->view, image_layout});
      w.pImageInfo = &image_infos.back();
      impl->views.push_back({v, image_layout});
    }
    writes.push_back(w);
  }
  // Runs once all entries have passed, so a refused entry never leaves a partly written set. The
  // info vectors must live until this call returns.
  vkUpdateDescriptorSets(vk, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
  return BindGroup(std::move(impl));
}

std::expected<PipelineLayout, Error> Device::create_pipeline_layout(const PipelineLayoutDescriptor& d) const {
  if (d.bind_group_layouts.size() > impl_->limits.max_bind_groups)
    return std::unexpected(validation_error(fmt::format("pipeline layout \"{}\": more than {} groups", d.label, impl_->limits.max_bind_groups)));
  auto impl = std::make_shared<PipelineLayoutImpl>();
  impl->core = impl_->core;
  std::vector<VkDescriptorSetLayout> sets;
  // The position in the list becomes the set number. An empty group is therefore an error and not
  // skipped, since skipping it would shift the groups after it to lower numbers.
  for (const auto* group : d.bind_group_layouts) {
    if (!group || !*group) return std::unexpected(validation_error(fmt::format("pipeline layout \"{}\": empty group", d.label)));
    impl->groups.push_back(group->impl());
    sets.push_back(group->impl()->layout);
  }
  VkPipelineLayoutCreateInfo ci{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  ci.setLayoutCount = static_cast<std::uint32_t>(sets.size());
  ci.pSetLayouts = sets.data();
  VkResult r = vkCreatePipelineLayout(impl_->core->device, &ci, nullptr, &impl->layout);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("pipeline layout \"{}\"", d.label), r));
  return PipelineLayout(std::move(impl));
}

}  // namespace gpu
