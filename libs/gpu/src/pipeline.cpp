// Shader modules, render and compute pipelines, query sets.
#include <fmt/format.h>
#include <spirv-tools/libspirv.hpp>

#include <algorithm>
#include <cstring>

#include "vk.hpp"

namespace gpu {
namespace detail {

// The object is made before its Vulkan handle, so when the create call fails it is destroyed with
// nothing to free. The check covers that case, here and in the two destructors below.
ShaderModuleImpl::~ShaderModuleImpl() {
  if (module) vkDestroyShaderModule(core->device, module, nullptr);
}
PipelineImpl::~PipelineImpl() {
  if (pipeline) vkDestroyPipeline(core->device, pipeline, nullptr);
}
QuerySetImpl::~QuerySetImpl() {
  if (pool) vkDestroyQueryPool(core->device, pool, nullptr);
}

namespace {

// SPIR-V's execution model numbers for the three stages. They are compared with the model word
// that entry_points takes from the module.
constexpr std::uint32_t kModelVertex = 0, kModelFragment = 4, kModelCompute = 5;

// The entry points a valid module declares (OpEntryPoint, opcode 15).
std::vector<ShaderModuleImpl::EntryPoint> entry_points(std::span<const std::uint32_t> words) {
  std::vector<ShaderModuleImpl::EntryPoint> out;
  // The first five words are the SPIR-V header. After it, the first word of an instruction holds
  // its length in words in the high half and its opcode in the low half: 0x0005000F is opcode 15,
  // five words long.
  for (std::size_t i = 5; i < words.size();) {
    std::uint32_t count = words[i] >> 16, opcode = words[i] & 0xFFFF;
    // A zero length would loop forever and one past the end would read outside the span, so the
    // walk stops and keeps what it has found.
    if (count == 0 || i + count > words.size()) break;
    if (opcode == 15 && count >= 4) {
      // Word 1 is the execution model, word 2 the function's id, and the name starts at word 3,
      // null-terminated and padded to whole words. strnlen keeps the read inside the instruction:
      // with five words, at most (5 - 3) * 4 = 8 bytes.
      const char* name = reinterpret_cast<const char*>(&words[i + 3]);
      out.push_back({words[i + 1], std::string(name, strnlen(name, (count - 3) * 4))});
    }
    i += count;
  }
  return out;
}

// There is no default case, so a compiler can warn when a format is added to the enum without a
// line here. A value outside the list becomes VK_FORMAT_UNDEFINED.
VkFormat vk_vertex_format(VertexFormat f) {
  switch (f) {
    case VertexFormat::Uint8x4: return VK_FORMAT_R8G8B8A8_UINT;
    case VertexFormat::Unorm8x4: return VK_FORMAT_R8G8B8A8_UNORM;
    case VertexFormat::Uint16x2: return VK_FORMAT_R16G16_UINT;
    case VertexFormat::Uint16x4: return VK_FORMAT_R16G16B16A16_UINT;
    case VertexFormat::Unorm16x2: return VK_FORMAT_R16G16_UNORM;
    case VertexFormat::Unorm16x4: return VK_FORMAT_R16G16B16A16_UNORM;
    case VertexFormat::Float16x2: return VK_FORMAT_R16G16_SFLOAT;
    case VertexFormat::Float16x4: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case VertexFormat::Float32: return VK_FORMAT_R32_SFLOAT;
    case VertexFormat::Float32x2: return VK_FORMAT_R32G32_SFLOAT;
    case VertexFormat::Float32x3: return VK_FORMAT_R32G32B32_SFLOAT;
    case VertexFormat::Float32x4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case VertexFormat::Uint32: return VK_FORMAT_R32_UINT;
    case VertexFormat::Uint32x2: return VK_FORMAT_R32G32_UINT;
    case VertexFormat::Uint32x3: return VK_FORMAT_R32G32B32_UINT;
    case VertexFormat::Uint32x4: return VK_FORMAT_R32G32B32A32_UINT;
    case VertexFormat::Sint32: return VK_FORMAT_R32_SINT;
    case VertexFormat::Sint32x4: return VK_FORMAT_R32G32B32A32_SINT;
  }
  return VK_FORMAT_UNDEFINED;
}

// One table serves both the colour and the alpha equation, because Vulkan uses the alpha component
// when a colour factor stands in the alpha equation.
VkBlendFactor vk_factor(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
    case BlendFactor::Src: return VK_BLEND_FACTOR_SRC_COLOR;
    case BlendFactor::OneMinusSrc: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::Dst: return VK_BLEND_FACTOR_DST_COLOR;
    case BlendFactor::OneMinusDst: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturated: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case BlendFactor::Constant: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case BlendFactor::OneMinusConstant: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
  }
  return VK_BLEND_FACTOR_ONE;
}

// Add has no case of its own and comes out of the default, as does a value not listed.
VkBlendOp vk_blend_op(BlendOperation op) {
  switch (op) {
    case BlendOperation::Subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOperation::ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOperation::Min: return VK_BLEND_OP_MIN;
    case BlendOperation::Max: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
  }
}

// Triangle lists come out of the default.
VkPrimitiveTopology vk_topology(PrimitiveTopology t) {
  switch (t) {
    case PrimitiveTopology::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case PrimitiveTopology::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case PrimitiveTopology::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case PrimitiveTopology::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  }
}

// Returns why a stage cannot be used, or nullopt if it can. Name and model must match in the same
// entry, since a SPIR-V module may use one name for several stages. Vulkan promises no error
// result for a wrong entry name, so it has to be caught before the pipeline is created.
std::optional<std::string> check_stage(const ShaderModule* module, const std::string& entry, std::uint32_t model,
                                       std::string_view stage) {
  if (!module || !*module) return fmt::format("no {} module", stage);
  const auto& entries = module->impl()->entry_points;
  bool found = std::any_of(entries.begin(), entries.end(), [&](auto& e) { return e.model == model && e.name == entry; });
  if (!found) return fmt::format("module \"{}\" has no {} entry point \"{}\"", module->impl()->label, stage, entry);
  return std::nullopt;
}

// pName points into the caller's string, so `entry` must stay alive and unchanged until the
// pipeline is created. The callers pass strings held by the descriptor; a temporary would leave
// the pointer dangling.
VkPipelineShaderStageCreateInfo stage_info(VkShaderStageFlagBits stage, const ShaderModule& module, const std::string& entry) {
  VkPipelineShaderStageCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
  info.stage = stage;
  info.module = module.impl()->module;
  info.pName = entry.c_str();
  return info;
}

}  // namespace
}  // namespace detail

using namespace detail;

// Validation comes first, so malformed words are refused with a readable reason before the driver
// gets them, and entry_points can count on well-formed instructions.
std::expected<ShaderModule, Error> Device::create_shader_module(const ShaderModuleDescriptor& d) const {
  spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_3);
  std::string problems;
  tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t& at, const char* message) {
    // The first message is kept and later ones are dropped. The index is the word where the
    // validator stopped.
    if (problems.empty()) problems = fmt::format("{} (word {})", message, at.index);
  });
  if (d.spirv.empty() || !tools.Validate(d.spirv.data(), d.spirv.size())) {
    return std::unexpected(validation_error(fmt::format("shader module \"{}\": invalid SPIR-V: {}", d.label,
                                                        problems.empty() ? "empty" : problems)));
  }
  auto impl = std::make_shared<ShaderModuleImpl>();
  impl->core = impl_->core;
  impl->label = d.label;
  // Recorded now because a VkShaderModule cannot be asked for its entry points later, when
  // check_stage needs them.
  impl->entry_points = entry_points(d.spirv);
  VkShaderModuleCreateInfo ci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  // Vulkan wants the size in bytes while the span counts words: 100 words are 400 bytes.
  ci.codeSize = d.spirv.size() * sizeof(std::uint32_t);
  ci.pCode = d.spirv.data();
  VkResult r = vkCreateShaderModule(impl_->core->device, &ci, nullptr, &impl->module);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("shader module \"{}\"", d.label), r));
  return ShaderModule(std::move(impl));
}

// Checks the descriptor while filling Vulkan's state structs, then creates the pipeline in a
// single call at the end. The structs point into local vectors and variables, so these must stay
// alive and in place until that call returns. A failed check returns before a Vulkan object has
// been made.
std::expected<RenderPipeline, Error> Device::create_render_pipeline(const RenderPipelineDescriptor& d) const {
  auto fail = [&](std::string why) {
    return std::unexpected(validation_error(fmt::format("render pipeline \"{}\": {}", d.label, why)));
  };
  if (!d.layout || !*d.layout) return fail("no layout");
  if (auto fault = check_stage(d.vertex.module, d.vertex.entry_point, kModelVertex, "vertex")) return fail(*fault);
  // Without a fragment stage the colour target lists below stay empty, which leaves a pipeline
  // that can write depth alone.
  if (d.fragment) {
    if (auto fault = check_stage(d.fragment->module, d.fragment->entry_point, kModelFragment, "fragment")) return fail(*fault);
    if (d.fragment->targets.size() > limits().max_color_attachments) return fail("too many colour targets");
  }
  if (d.multisample.count != 1 && d.multisample.count != 4) return fail("sample count must be 1 or 4");
  const auto& adapter = *impl_->adapter;

  std::vector<VkPipelineShaderStageCreateInfo> stages{stage_info(VK_SHADER_STAGE_VERTEX_BIT, *d.vertex.module, d.vertex.entry_point)};
  if (d.fragment) stages.push_back(stage_info(VK_SHADER_STAGE_FRAGMENT_BIT, *d.fragment->module, d.fragment->entry_point));

  std::vector<VkVertexInputBindingDescription> bindings;
  std::vector<VkVertexInputAttributeDescription> attributes;
  for (std::uint32_t slot = 0; slot < d.vertex.buffers.size(); ++slot) {
    const auto& b = d.vertex.buffers[slot];
    // Strides must be multiples of 4, as in WebGPU: 12 and 16 pass, 10 fails. A stride of 0 also
    // passes, and the same element is then read for each vertex or instance.
    if (b.array_stride > limits().max_vertex_buffer_array_stride || b.array_stride % 4 != 0) return fail("bad array stride");
    // A buffer's position in the list is its binding number, and its attributes refer back to it
    // through the same slot.
    bindings.push_back({slot, static_cast<std::uint32_t>(b.array_stride),
                        b.step_mode == VertexStepMode::Instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
    for (const auto& a : b.attributes)
      attributes.push_back({a.shader_location, slot, vk_vertex_format(a.format), static_cast<std::uint32_t>(a.offset)});
  }
  VkPipelineVertexInputStateCreateInfo vertex_input{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
  vertex_input.vertexBindingDescriptionCount = static_cast<std::uint32_t>(bindings.size());
  // The pointers are taken once the vectors are full, because a later push_back could move the
  // elements.
  vertex_input.pVertexBindingDescriptions = bindings.data();
  vertex_input.vertexAttributeDescriptionCount = static_cast<std::uint32_t>(attributes.size());
  vertex_input.pVertexAttributeDescriptions = attributes.data();

  VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
  assembly.topology = vk_topology(d.primitive.topology);
  VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
  // Just the counts are fixed here. The rectangles themselves are dynamic state, so no pointers to
  // them are needed.
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;

  VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  raster.lineWidth = 1.0f;
  raster.cullMode = d.primitive.cull_mode == CullMode::Front  ? VK_CULL_MODE_FRONT_BIT
                    : d.primitive.cull_mode == CullMode::Back ? VK_CULL_MODE_BACK_BIT
                                                              : VK_CULL_MODE_NONE;
  // The viewport is flipped to keep WebGPU's y-up clip space, which flips
  // winding as seen in framebuffer space; the face rule flips with it.
  raster.frontFace = d.primitive.front_face == FrontFace::Ccw ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;

  VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
  // With no depth state this stays Undefined and the struct above stays zeroed, which turns depth
  // test and depth write off.
  TextureFormat depth_format = TextureFormat::Undefined;
  if (d.depth) {
    if (!format_info(d.depth->format).depth) return fail("depth state needs a depth format");
    depth_format = d.depth->format;
    // The test is on even for a pipeline that just wants to write, because Vulkan writes no depth
    // while the test is off. Such a pipeline uses a compare function that passes everything.
    depth.depthTestEnable = VK_TRUE;
    depth.depthWriteEnable = d.depth->depth_write_enabled ? VK_TRUE : VK_FALSE;
    depth.depthCompareOp = vk_compare(d.depth->depth_compare);
    // A clamp with neither a constant nor a slope bias has nothing to limit, so bias stays off and
    // the clamp feature is not asked for.
    if (d.depth->depth_bias != 0 || d.depth->depth_bias_slope_scale != 0.0f) {
      if (d.depth->depth_bias_clamp != 0.0f && !adapter.features.depthBiasClamp) return fail("depth bias clamp unsupported");
      raster.depthBiasEnable = VK_TRUE;
      raster.depthBiasConstantFactor = static_cast<float>(d.depth->depth_bias);
      raster.depthBiasSlopeFactor = d.depth->depth_bias_slope_scale;
      raster.depthBiasClamp = d.depth->depth_bias_clamp;
    }
  }

  VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
  multisample.rasterizationSamples = d.multisample.count == 4 ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
  // Vulkan takes the mask by pointer, so this copy must live until the create call. One 32-bit
  // word is enough for up to 32 samples.
  VkSampleMask mask = d.multisample.mask;
  multisample.pSampleMask = &mask;
  multisample.alphaToCoverageEnable = d.multisample.alpha_to_coverage_enabled ? VK_TRUE : VK_FALSE;

  std::vector<VkPipelineColorBlendAttachmentState> blends;
  std::vector<VkFormat> color_formats;
  std::vector<TextureFormat> targets;
  if (d.fragment) {
    for (const auto& t : d.fragment->targets) {
      const auto& info = format_info(t.format);
      if (info.vk == VK_FORMAT_UNDEFINED || info.depth || info.compressed) return fail("target format cannot be drawn into");
      VkFormatProperties props;
      // A known colour format may still not be drawable on this GPU, so the device is asked.
      // Blending has its own feature bit, which matters just for targets that blend: a format
      // without it can still be a plain target.
      vkGetPhysicalDeviceFormatProperties(adapter.physical, info.vk, &props);
      if (!(props.optimalTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT)) return fail("target format cannot be drawn into");
      VkPipelineColorBlendAttachmentState b{};
      // The bits go in unconverted, so they have to use Vulkan's values: red 1, green 2, blue 4,
      // alpha 8.
      b.colorWriteMask = t.write_mask.bits;
      if (t.blend) {
        if (!(props.optimalTilingFeatures & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT)) return fail("target format cannot blend");
        b.blendEnable = VK_TRUE;
        b.srcColorBlendFactor = vk_factor(t.blend->color.src_factor);
        b.dstColorBlendFactor = vk_factor(t.blend->color.dst_factor);
        b.colorBlendOp = vk_blend_op(t.blend->color.operation);
        b.srcAlphaBlendFactor = vk_factor(t.blend->alpha.src_factor);
        b.dstAlphaBlendFactor = vk_factor(t.blend->alpha.dst_factor);
        b.alphaBlendOp = vk_blend_op(t.blend->alpha.operation);
      }
      // Without independentBlend, Vulkan requires the same state for all attachments, and
      // comparing each with the first proves that. Comparing bytes works because b starts zeroed
      // and the struct holds 32-bit fields with no padding. The write mask is part of it, so two
      // targets that differ just in their masks are refused as well.
      if (!blends.empty() && !adapter.features.independentBlend &&
          std::memcmp(&blends.front(), &b, sizeof b) != 0)
        return fail("per-target blending unsupported");
      blends.push_back(b);
      color_formats.push_back(info.vk);
      targets.push_back(t.format);
    }
  }
  VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
  blend.attachmentCount = static_cast<std::uint32_t>(blends.size());
  blend.pAttachments = blends.data();

  // These values are not baked in, so one pipeline can serve targets of different sizes. In
  // return, the viewport and scissor must be set in the command buffer before a draw, and the
  // blend constants too if a blend factor uses them.
  VkDynamicState dynamic_states[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_BLEND_CONSTANTS};
  VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
  dynamic.dynamicStateCount = 3;
  dynamic.pDynamicStates = dynamic_states;

  // With dynamic rendering there is no render pass object. These formats, chained in through
  // pNext, take its place and must agree with the attachments in use when the pipeline draws.
  VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(color_formats.size());
  rendering.pColorAttachmentFormats = color_formats.data();
  rendering.depthAttachmentFormat = format_info(depth_format).vk;

  VkGraphicsPipelineCreateInfo ci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
  ci.pNext = &rendering;
  ci.stageCount = static_cast<std::uint32_t>(stages.size());
  ci.pStages = stages.data();
  ci.pVertexInputState = &vertex_input;
  ci.pInputAssemblyState = &assembly;
  ci.pViewportState = &viewport;
  ci.pRasterizationState = &raster;
  ci.pMultisampleState = &multisample;
  ci.pDepthStencilState = &depth;
  ci.pColorBlendState = &blend;
  ci.pDynamicState = &dynamic;
  ci.layout = d.layout->impl()->layout;

  auto impl = std::make_shared<RenderPipelineImpl>();
  impl->core = impl_->core;
  // Vulkan cannot report a pipeline's layout, formats or sample count afterwards, so they are
  // recorded beside the handle.
  impl->layout = d.layout->impl();
  impl->vertex_buffer_count = static_cast<std::uint32_t>(d.vertex.buffers.size());
  impl->color_formats = targets;
  impl->depth_format = depth_format;
  impl->sample_count = d.multisample.count;
  // The local shared pointer keeps the cache alive through the call, even if PipelineCache::open
  // installs another one on a different thread. With no cache open, the null handle makes the
  // driver build the pipeline without one.
  const auto cache = impl_->current_pipeline_cache();
  VkResult r = vkCreateGraphicsPipelines(impl_->core->device, cache ? cache->cache : VK_NULL_HANDLE, 1, &ci, nullptr,
                                         &impl->pipeline);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("render pipeline \"{}\"", d.label), r));
  return RenderPipeline(std::move(impl));
}

// Follows the same steps as a render pipeline, but with one stage and no fixed-function state to
// fill in.
std::expected<ComputePipeline, Error> Device::create_compute_pipeline(const ComputePipelineDescriptor& d) const {
  auto fail = [&](std::string why) {
    return std::unexpected(validation_error(fmt::format("compute pipeline \"{}\": {}", d.label, why)));
  };
  if (!d.layout || !*d.layout) return fail("no layout");
  // This also makes sure that d.module is neither null nor empty, which stage_info relies on when
  // it dereferences the module.
  if (auto fault = check_stage(d.module, d.entry_point, kModelCompute, "compute")) return fail(*fault);
  VkComputePipelineCreateInfo ci{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
  ci.stage = stage_info(VK_SHADER_STAGE_COMPUTE_BIT, *d.module, d.entry_point);
  ci.layout = d.layout->impl()->layout;
  auto impl = std::make_shared<ComputePipelineImpl>();
  impl->core = impl_->core;
  impl->layout = d.layout->impl();
  const auto cache = impl_->current_pipeline_cache();
  VkResult r = vkCreateComputePipelines(impl_->core->device, cache ? cache->cache : VK_NULL_HANDLE, 1, &ci, nullptr,
                                        &impl->pipeline);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("compute pipeline \"{}\"", d.label), r));
  return ComputePipeline(std::move(impl));
}

std::expected<QuerySet, Error> Device::create_query_set(const QuerySetDescriptor& d) const {
  // The feature must have been enabled when this device was opened; a GPU that could support it is
  // not enough. PassTimer::create tests for the feature first and so does not run into this error.
  if (!impl_->has(FeatureName::TimestampQuery))
    return std::unexpected(validation_error(fmt::format("query set \"{}\": the device was opened without timestamp queries", d.label)));
  // Vulkan does not allow an empty pool. The 30 queries that PassTimer needs for five passes are
  // far below the upper bound.
  if (d.count == 0 || d.count > 4096)
    return std::unexpected(validation_error(fmt::format("query set \"{}\": count must be 1 to 4096", d.label)));
  auto impl = std::make_shared<QuerySetImpl>();
  impl->core = impl_->core;
  impl->type = d.type;
  impl->count = d.count;
  VkQueryPoolCreateInfo ci{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
  ci.queryType = VK_QUERY_TYPE_TIMESTAMP;
  ci.queryCount = d.count;
  VkResult r = vkCreateQueryPool(impl_->core->device, &ci, nullptr, &impl->pool);
  if (r != VK_SUCCESS) return std::unexpected(vk_error(fmt::format("query set \"{}\"", d.label), r));
  return QuerySet(std::move(impl));
}

// Both getters answer from values stored at creation, because a VkQueryPool cannot be asked for
// its type or size.
QueryType QuerySet::type() const { return impl_->type; }
std::uint32_t QuerySet::count() const { return impl_->count; }

}  // namespace gpu
