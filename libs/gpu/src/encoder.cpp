// Command recording. Commands are kept as values and checked as they come;
// Vulkan commands are written only at submission (see translate.cpp), when
// the layouts every texture is really in are known.
#include <fmt/format.h>

#include <algorithm>

#include "vk.hpp"

namespace gpu {
namespace detail {
namespace {

// Each mip level halves the size, rounding down but not below 1: 100x60 at mip 3 is 12x7, and at
// mip 7 both sides are 1. Depth shrinks just for 3D textures; array layers keep their count at
// each level.
Extent3d mip_extent(const TextureImpl& t, std::uint32_t mip) {
  const auto& s = t.descriptor.size;
  bool is3d = t.descriptor.dimension == TextureDimension::D3;
  return {std::max(1u, s.width >> mip), std::max(1u, s.height >> mip),
          is3d ? std::max(1u, s.depth_or_array_layers >> mip) : s.depth_or_array_layers};
}

// Layouts made separately count as equal when their entries match position by position. Comparing
// the variant index first is what makes the std::get on the other entry valid, as it would throw
// on a different alternative.
bool same_layout(const BindGroupLayoutImpl& a, const BindGroupLayoutImpl& b) {
  if (&a == &b) return true;
  if (a.entries.size() != b.entries.size()) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    const auto &x = a.entries[i], &y = b.entries[i];
    if (x.binding != y.binding || x.visibility != y.visibility || x.type.index() != y.type.index()) return false;
    if (const auto* bx = std::get_if<BufferBindingLayout>(&x.type)) {
      const auto& by = std::get<BufferBindingLayout>(y.type);
      if (bx->type != by.type || bx->has_dynamic_offset != by.has_dynamic_offset) return false;
    }
  }
  return true;
}

// An open pass is the last element of commands, because copies are refused while a pass is open.
// The pointer goes into that vector, so it must not be kept across a push to e.commands.
template <typename Pass>
Pass* open_pass(EncoderImpl& e) {
  if (e.commands.empty()) return nullptr;
  return std::get_if<Pass>(&e.commands.back());
}

// Returns nothing if no writes were asked for or the query set is empty. An index out of range is
// reported through fail but still copied into the result; finish then refuses the encoder.
std::optional<Timestamps> timestamps(EncoderImpl& e, const std::optional<PassTimestampWrites>& writes) {
  if (!writes) return std::nullopt;
  if (!writes->query_set || !*writes->query_set) {
    e.fail("timestamp writes without a query set");
    return std::nullopt;
  }
  auto set = writes->query_set->impl();
  for (auto index : {writes->beginning_of_pass_write_index, writes->end_of_pass_write_index}) {
    // Both indices are optional, and one that is absent is skipped. A set of 4 queries accepts 0
    // to 3.
    if (index && *index >= set->count) e.fail(fmt::format("timestamp index {} outside the query set", *index));
  }
  return Timestamps{set, writes->beginning_of_pass_write_index, writes->end_of_pass_write_index};
}

// Checks the bound groups against the pipeline's layout before a draw or dispatch.
void check_groups(EncoderImpl& e, std::string_view what) {
  // Stops at the first problem, and must, since the lines below read the pipeline's layout.
  if (!e.pipeline) return e.fail(fmt::format("{} without a pipeline", what));
  const auto& wanted = e.pipeline->layout->groups;
  // The loop runs over the groups the pipeline wants, so extra groups bound beyond them are
  // ignored. A slot that set_group created just to fill a gap is null and is reported as missing.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i >= e.groups.size() || !e.groups[i]) return e.fail(fmt::format("{}: no bind group at group {}", what, i));
    if (!same_layout(*e.groups[i]->layout, *wanted[i]))
      return e.fail(fmt::format("{}: the bind group at group {} does not match the pipeline", what, i));
  }
}

// Shared by render and compute passes. The group is kept twice: in e.groups, for check_groups to
// compare at the next draw or dispatch, and as a command in the pass, for translation at
// submission. A refused call changes neither.
void set_group(EncoderImpl& e, std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> offsets,
               std::vector<PassCommand>& commands) {
  if (!group) return e.fail("set_bind_group: empty bind group");
  if (index >= e.device->limits.max_bind_groups) return e.fail(fmt::format("set_bind_group: group {} beyond the limit", index));
  auto impl = group.impl();
  // The offsets are given without binding numbers, so there has to be exactly one for each dynamic
  // binding in the layout.
  if (offsets.size() != impl->layout->dynamic_count)
    return e.fail(fmt::format("set_bind_group: {} dynamic offsets for {} dynamic bindings", offsets.size(), impl->layout->dynamic_count));
  for (auto offset : offsets) {
    if (offset % 256 != 0) return e.fail("set_bind_group: dynamic offsets must be multiples of 256");
  }
  // Groups may be set in any order. Setting group 2 first grows the list to 3 entries and leaves 0
  // and 1 null.
  if (e.groups.size() <= index) e.groups.resize(index + 1);
  e.groups[index] = impl;
  commands.push_back(SetBindGroup{index, impl, {offsets.begin(), offsets.end()}});
}

}  // namespace

// Checks a copy between a texture and linear memory and turns it into Vulkan's form. It serves
// both directions, as well as write_texture and texture-to-texture copies. The texture must be
// non-null, which callers check beforehand. Empty extents pass if their other values are valid, so
// callers must skip the copy themselves when a side is 0.
std::expected<VkBufferImageCopy, std::string> buffer_image_region(const TexelCopyTextureInfo& info,
                                                                   const TexelCopyBufferLayout& layout,
                                                                   const Extent3d& size, std::uint64_t buffer_size,
                                                                   bool encoder_rules) {
  const auto& t = *info.texture->impl();
  const auto& f = format_info(t.descriptor.format);
  if (t.descriptor.sample_count != 1) return std::unexpected<std::string>("multisampled textures cannot be copied");
  if (info.mip_level >= t.descriptor.mip_level_count) return std::unexpected<std::string>("no such mip level");
  Extent3d mip = mip_extent(t, info.mip_level);
  auto round_up = [](std::uint32_t v, std::uint32_t step) { return (v + step - 1) / step * step; };
  // The limit is rounded up to whole blocks because small mips of compressed textures end in a
  // partly used block: a mip 6 texels wide with 4-texel blocks accepts copies up to 8. The sums
  // are done in 64 bits so that a large origin cannot wrap into range.
  if (std::uint64_t{info.origin.x} + size.width > round_up(mip.width, f.block_width) ||
      std::uint64_t{info.origin.y} + size.height > round_up(mip.height, f.block_height) ||
      std::uint64_t{info.origin.z} + size.depth_or_array_layers > mip.depth_or_array_layers)
    return std::unexpected(fmt::format("{}x{}x{} at ({}, {}, {}) outside the {}x{}x{} texture", size.width, size.height,
                       size.depth_or_array_layers, info.origin.x, info.origin.y, info.origin.z, mip.width, mip.height,
                       mip.depth_or_array_layers));
  if (info.origin.x % f.block_width || info.origin.y % f.block_height || size.width % f.block_width ||
      size.height % f.block_height)
    return std::unexpected<std::string>("compressed copies must cover whole blocks");
  // From here on sizes count blocks, not texels. A 16x8 copy with 4x4 blocks of 8 bytes is 4
  // blocks wide and 2 rows high, with row_bytes of 32. For uncompressed formats a block is one
  // texel.
  std::uint64_t blocks_wide = size.width / f.block_width, rows = size.height / f.block_height;
  std::uint64_t row_bytes = blocks_wide * f.block_bytes;
  std::uint64_t layers = size.depth_or_array_layers;
  // A pitch may be left out when there is no second row or layer for it to locate; it then falls
  // back to the tight value below.
  if ((rows > 1 || layers > 1) && !layout.bytes_per_row) return std::unexpected<std::string>("bytes_per_row is needed for more than one row");
  if (layers > 1 && !layout.rows_per_image) return std::unexpected<std::string>("rows_per_image is needed for more than one layer");
  std::uint64_t bytes_per_row = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row_bytes));
  std::uint64_t rows_per_image = layout.rows_per_image.value_or(static_cast<std::uint32_t>(rows));
  if (layout.bytes_per_row) {
    // Applies to copies recorded by an encoder. Direct writes and the texture-to-texture check
    // pass false.
    if (encoder_rules && bytes_per_row % kCopyBytesPerRowAlignment != 0)
      return std::unexpected(fmt::format("bytes_per_row {} is not a multiple of {}", bytes_per_row, kCopyBytesPerRowAlignment));
    // Whole blocks per row are required because bufferRowLength below divides by block_bytes; a
    // remainder would be lost and the rows would drift.
    if (bytes_per_row % f.block_bytes != 0) return std::unexpected<std::string>("bytes_per_row is not whole texels");
    if (bytes_per_row < row_bytes) return std::unexpected(fmt::format("bytes_per_row {} shorter than a row of {}", bytes_per_row, row_bytes));
  }
  if (rows_per_image < rows) return std::unexpected<std::string>("rows_per_image shorter than the copy");
  std::uint64_t alignment = f.depth ? 4 : f.block_bytes;
  if (layout.offset % alignment != 0) return std::unexpected(fmt::format("offset {} is not a multiple of {}", layout.offset, alignment));
  // Counts full layers up to the last, full rows up to the last, then just the used part of the
  // final row. With bytes_per_row 256, rows_per_image 10, 2 layers of 8 rows and 200 bytes used
  // per row, that is 2560 + 1792 + 200 = 4552. The guard keeps the subtractions of 1 from wrapping
  // when a count is 0.
  std::uint64_t needed = 0;
  if (rows > 0 && layers > 0 && row_bytes > 0)
    needed = bytes_per_row * rows_per_image * (layers - 1) + bytes_per_row * (rows - 1) + row_bytes;
  // The offset is tested first, so the subtraction cannot go below 0.
  if (layout.offset > buffer_size || needed > buffer_size - layout.offset)
    return std::unexpected(fmt::format("{} bytes at {} overrun the buffer of {}", needed, layout.offset, buffer_size));

  bool is3d = t.descriptor.dimension == TextureDimension::D3;
  VkBufferImageCopy region{};
  region.bufferOffset = layout.offset;
  // Vulkan wants the row length in texels, not bytes. A pitch of 256 gives 64 for 4-byte texels,
  // but 256 / 8 * 4 = 128 for 4x4 blocks of 8 bytes. The image height is likewise turned from
  // block rows into texel rows.
  region.bufferRowLength = static_cast<std::uint32_t>(bytes_per_row / f.block_bytes * f.block_width);
  region.bufferImageHeight = static_cast<std::uint32_t>(rows_per_image * f.block_height);
  // The z origin and the third size mean different things by dimension. For a 3D texture they
  // become the depth offset and depth of a single layer; otherwise they are the first array layer
  // and the layer count, with a depth of 1.
  region.imageSubresource = {aspect_mask(t.descriptor.format, info.aspect), info.mip_level, is3d ? 0 : info.origin.z,
                             is3d ? 1 : size.depth_or_array_layers};
  region.imageOffset = {static_cast<std::int32_t>(info.origin.x), static_cast<std::int32_t>(info.origin.y),
                        is3d ? static_cast<std::int32_t>(info.origin.z) : 0};
  region.imageExtent = {size.width, size.height, is3d ? size.depth_or_array_layers : 1};
  return region;
}

// Widens the layers of a copy into the range form that layout transitions take, covering the one
// mip level the copy touches.
VkImageSubresourceRange region_range(const VkImageSubresourceLayers& layers) {
  return {layers.aspectMask, layers.mipLevel, 1, layers.baseArrayLayer, layers.layerCount};
}

}  // namespace detail

using namespace detail;

// Validates the attachments and opens a render pass as the last entry of e.commands. Problems go
// to e.fail and the pass is opened all the same, so later calls on the returned encoder still find
// a pass; finish is where the caller gets the error.
RenderPassEncoder CommandEncoder::begin_render_pass(const RenderPassDescriptor& d) {
  auto& e = *impl_;
  RenderPass pass;
  if (e.open != EncoderImpl::Open::None) e.fail("begin_render_pass: a pass is still open");
  if (e.finished) e.fail("begin_render_pass: the encoder is finished");
  if (d.color_attachments.empty() && !d.depth_attachment) e.fail("begin_render_pass: no attachments");
  std::optional<std::pair<std::uint32_t, std::uint32_t>> extent;
  // Used for colour, resolve and depth attachments alike, so they all share one extent. The first
  // sets it and the others must equal it. The size compared is that of the viewed mip: mip 1 of a
  // 512x512 texture fits beside mip 0 of a 256x256 one.
  auto attachment_size = [&](const TextureView& view, const char* what) {
    const auto& v = *view.impl();
    if (!v.texture->descriptor.usage.has(TextureUsageBit::RenderAttachment))
      e.fail(fmt::format("{} \"{}\" lacks render-attachment use", what, v.texture->label));
    if (v.range.levelCount != 1 || v.range.layerCount != 1) e.fail(fmt::format("{} view must be one mip and one layer", what));
    Extent3d mip = mip_extent(*v.texture, v.range.baseMipLevel);
    if (extent && (*extent != std::pair{mip.width, mip.height})) e.fail("begin_render_pass: attachments differ in size");
    extent = {mip.width, mip.height};
  };
  for (const auto& c : d.color_attachments) {
    if (!c.view || !*c.view) {
      e.fail("begin_render_pass: colour attachment without a view");
      // The attachment is left out because what follows would dereference its view.
      continue;
    }
    attachment_size(*c.view, "colour attachment");
    ColorAttachment out{c.view->impl(), nullptr, c.load_op, c.store_op, c.clear_value};
    if (c.resolve_target && *c.resolve_target) {
      const auto& src = *c.view->impl();
      const auto& dst = *c.resolve_target->impl();
      // Resolving averages several samples into one, so the source must be multisampled, the
      // target single-sampled, and the view formats equal.
      if (src.texture->descriptor.sample_count == 1 || dst.texture->descriptor.sample_count != 1 || src.format != dst.format)
        e.fail("begin_render_pass: a resolve target is a 1-sample texture of the same format as its 4x attachment");
      attachment_size(*c.resolve_target, "resolve target");
      out.resolve = c.resolve_target->impl();
    }
    pass.colors.push_back(std::move(out));
  }
  if (d.depth_attachment) {
    const auto& a = *d.depth_attachment;
    // It is the view's format that must be a depth format. The null tests come first because the
    // last one reads through the view.
    if (!a.view || !*a.view || !format_info(a.view->impl()->format).depth) {
      e.fail("begin_render_pass: depth attachment needs a depth view");
    } else {
      attachment_size(*a.view, "depth attachment");
      pass.depth = DepthAttachment{a.view->impl(), a.depth_load_op, a.depth_store_op, a.depth_clear_value, a.depth_read_only};
    }
  }
  pass.timestamps = timestamps(e, d.timestamp_writes);
  // The size is kept in the pass for set_scissor_rect to check against. With no usable attachment,
  // width and height keep their initial values.
  if (extent) std::tie(pass.width, pass.height) = *extent;
  e.commands.push_back(std::move(pass));
  e.open = EncoderImpl::Open::Render;
  // Bindings do not carry over from one pass to the next. Clearing the pipeline also ensures that
  // a compute pipeline left from an earlier pass cannot reach draw, which casts it to a render
  // pipeline.
  e.pipeline.reset();
  e.groups.clear();
  e.vertex_slots = 0;
  e.index_set = false;
  return RenderPassEncoder(impl_);
}

// Opens a compute pass in the same way as a render pass, even after an error. Vertex and index
// state is left alone, since begin_render_pass resets it before a draw can use it.
ComputePassEncoder CommandEncoder::begin_compute_pass(const ComputePassDescriptor& d) {
  auto& e = *impl_;
  if (e.open != EncoderImpl::Open::None) e.fail("begin_compute_pass: a pass is still open");
  if (e.finished) e.fail("begin_compute_pass: the encoder is finished");
  ComputePass pass;
  pass.timestamps = timestamps(e, d.timestamp_writes);
  e.commands.push_back(std::move(pass));
  e.open = EncoderImpl::Open::Compute;
  e.pipeline.reset();
  e.groups.clear();
  return ComputePassEncoder(impl_);
}

namespace {
// Copies are recorded between passes only.
bool outside_pass(EncoderImpl& e, std::string_view what) {
  // After finish the command list has been handed over, so a late copy is refused just like one
  // inside a pass.
  if (e.open != EncoderImpl::Open::None || e.finished) {
    e.fail(fmt::format("{}: not allowed inside a pass or after finish", what));
    return false;
  }
  return true;
}
}  // namespace

void CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset, const Buffer& destination,
                                           std::uint64_t destination_offset, std::uint64_t size) {
  auto& e = *impl_;
  if (!outside_pass(e, "copy_buffer_to_buffer")) return;
  if (!source || !destination) return e.fail("copy_buffer_to_buffer: empty buffer");
  auto src = source.impl(), dst = destination.impl();
  if (!src->usage.has(BufferUsageBit::CopySrc) || !dst->usage.has(BufferUsageBit::CopyDst))
    return e.fail("copy_buffer_to_buffer: buffers lack copy uses");
  if (source_offset % 4 || destination_offset % 4 || size % 4) return e.fail("copy_buffer_to_buffer: not in 4-byte steps");
  // Each range is tested as offset first, then size against what remains, so the sum of the two is
  // never formed and cannot overflow.
  if (source_offset > src->size || size > src->size - source_offset || destination_offset > dst->size ||
      size > dst->size - destination_offset)
    return e.fail("copy_buffer_to_buffer: range outside a buffer");
  if (src == dst) return e.fail("copy_buffer_to_buffer: source and destination are one buffer");
  // A copy of 0 bytes is valid once the checks have passed, but it is not recorded, as Vulkan
  // requires a copy size above 0.
  if (size > 0) e.commands.push_back(CopyBufferToBuffer{src, dst, source_offset, destination_offset, size});
}

void CommandEncoder::copy_buffer_to_texture(const TexelCopyBufferInfo& source, const TexelCopyTextureInfo& destination,
                                            const Extent3d& size) {
  auto& e = *impl_;
  if (!outside_pass(e, "copy_buffer_to_texture")) return;
  if (!source.buffer || !*source.buffer || !destination.texture || !*destination.texture)
    return e.fail("copy_buffer_to_texture: empty buffer or texture");
  auto buffer = source.buffer->impl();
  auto texture = destination.texture->impl();
  if (!buffer->usage.has(BufferUsageBit::CopySrc) || !texture->descriptor.usage.has(TextureUsageBit::CopyDst))
    return e.fail("copy_buffer_to_texture: missing copy uses");
  // The region comes from the texture side and the layout from the buffer side. True turns on the
  // row-pitch alignment rule for encoder copies.
  auto region = buffer_image_region(destination, source.layout, size, buffer->size, true);
  if (!region) return e.fail("copy_buffer_to_texture: " + region.error());
  // The leading true in the command marks the direction from buffer to texture;
  // copy_texture_to_buffer records the same command with false.
  if (size.width && size.height && size.depth_or_array_layers)
    e.commands.push_back(CopyBufferTexture{true, buffer, texture, *region});
}

void CommandEncoder::copy_texture_to_buffer(const TexelCopyTextureInfo& source, const TexelCopyBufferInfo& destination,
                                            const Extent3d& size) {
  auto& e = *impl_;
  if (!outside_pass(e, "copy_texture_to_buffer")) return;
  if (!destination.buffer || !*destination.buffer || !source.texture || !*source.texture)
    return e.fail("copy_texture_to_buffer: empty buffer or texture");
  auto buffer = destination.buffer->impl();
  auto texture = source.texture->impl();
  if (!buffer->usage.has(BufferUsageBit::CopyDst) || !texture->descriptor.usage.has(TextureUsageBit::CopySrc))
    return e.fail("copy_texture_to_buffer: missing copy uses");
  auto region = buffer_image_region(source, destination.layout, size, buffer->size, true);
  if (!region) return e.fail("copy_texture_to_buffer: " + region.error());
  if (size.width && size.height && size.depth_or_array_layers)
    e.commands.push_back(CopyBufferTexture{false, buffer, texture, *region});
}

// Formats need not be identical, but their block size in bytes, compression and depth kind must
// agree, because the copy moves raw blocks without converting them.
void CommandEncoder::copy_texture_to_texture(const TexelCopyTextureInfo& source, const TexelCopyTextureInfo& destination,
                                             const Extent3d& size) {
  auto& e = *impl_;
  if (!outside_pass(e, "copy_texture_to_texture")) return;
  if (!source.texture || !*source.texture || !destination.texture || !*destination.texture)
    return e.fail("copy_texture_to_texture: empty texture");
  auto src = source.texture->impl(), dst = destination.texture->impl();
  if (!src->descriptor.usage.has(TextureUsageBit::CopySrc) || !dst->descriptor.usage.has(TextureUsageBit::CopyDst))
    return e.fail("copy_texture_to_texture: missing copy uses");
  const auto &fs = format_info(src->descriptor.format), &fd = format_info(dst->descriptor.format);
  if (fs.block_bytes != fd.block_bytes || fs.compressed != fd.compressed || fs.depth != fd.depth ||
      src->descriptor.sample_count != dst->descriptor.sample_count)
    return e.fail("copy_texture_to_texture: formats or sample counts differ");
  // Both regions are checked as if copied through a buffer of tight rows; only the texture side matters.
  std::uint32_t blocks = (size.width + fs.block_width - 1) / fs.block_width;
  TexelCopyBufferLayout tight{0, align_bytes_per_row(blocks * fs.block_bytes), (size.height + fs.block_height - 1) / fs.block_height};
  // UINT64_MAX as the buffer size keeps the overrun test from tripping, as there is no real
  // buffer.
  auto sr = buffer_image_region(source, tight, size, UINT64_MAX, false);
  auto dr = buffer_image_region(destination, tight, size, UINT64_MAX, false);
  // If both sides fail, the source's message is the one reported.
  if (!sr || !dr) return e.fail("copy_texture_to_texture: " + (sr ? dr.error() : sr.error()));
  if (src == dst) return e.fail("copy_texture_to_texture: source and destination are one texture");
  VkImageCopy region{sr->imageSubresource, sr->imageOffset, dr->imageSubresource, dr->imageOffset, sr->imageExtent};
  if (size.width && size.height && size.depth_or_array_layers) e.commands.push_back(CopyTextureToTexture{src, dst, region});
}

void CommandEncoder::clear_buffer(const Buffer& buffer, std::uint64_t offset, std::optional<std::uint64_t> size) {
  auto& e = *impl_;
  if (!outside_pass(e, "clear_buffer")) return;
  if (!buffer) return e.fail("clear_buffer: empty buffer");
  auto b = buffer.impl();
  // Without a size the clear runs to the end of the buffer: offset 16 of 64 bytes gives 48. An
  // offset past the end gives 0 instead of wrapping, and the range test below then reports it.
  std::uint64_t length = size.value_or(offset <= b->size ? b->size - offset : 0);
  if (offset % 4 || length % 4 || offset > b->size || length > b->size - offset) return e.fail("clear_buffer: bad range");
  if (length > 0) e.commands.push_back(ClearBuffer{b, offset, length});
}

// Records copying query results into a buffer at 8 bytes per query. First_query must name an
// existing query even when the count is 0: in a set of 4, starting at 4 is refused.
void CommandEncoder::resolve_query_set(const QuerySet& query_set, std::uint32_t first_query, std::uint32_t query_count,
                                       const Buffer& destination, std::uint64_t destination_offset) {
  auto& e = *impl_;
  if (!outside_pass(e, "resolve_query_set")) return;
  if (!query_set || !destination) return e.fail("resolve_query_set: empty query set or buffer");
  auto set = query_set.impl();
  auto dst = destination.impl();
  if (first_query >= set->count || query_count > set->count - first_query) return e.fail("resolve_query_set: queries outside the set");
  if (!dst->usage.has(BufferUsageBit::QueryResolve)) return e.fail("resolve_query_set: buffer lacks query-resolve use");
  if (destination_offset % kQueryResolveBufferAlignment != 0)
    return e.fail("resolve_query_set: destination offset not a multiple of 256");
  // The count is widened before multiplying so the byte size cannot overflow 32 bits. Three
  // queries need 24 bytes after the offset.
  if (destination_offset > dst->size || std::uint64_t{query_count} * 8 > dst->size - destination_offset)
    return e.fail("resolve_query_set: results overrun the buffer");
  if (query_count > 0) e.commands.push_back(ResolveQuerySet{set, first_query, query_count, dst, destination_offset});
}

// Hands the recorded commands to a CommandBuffer, or returns the error kept in the encoder. This
// is where a caller learns of mistakes made while recording, since the recording methods return no
// status.
std::expected<CommandBuffer, Error> CommandEncoder::finish() {
  auto& e = *impl_;
  if (e.open != EncoderImpl::Open::None) e.fail("finish: a pass is still open");
  if (e.finished) e.fail("finish: the encoder was finished already");
  // Set even when the call is about to fail, so an encoder gets a single finish and cannot be
  // corrected and tried again.
  e.finished = true;
  if (e.error) return std::unexpected(*e.error);
  auto impl = std::make_shared<CommandBufferImpl>();
  impl->commands = std::move(e.commands);
  e.commands.clear();
  return CommandBuffer(std::move(impl));
}

// ---- render pass --------------------------------------------------------

namespace {
// Finds the open render pass, or reports the call by name and returns null. The open flag is
// needed besides open_pass, because after end the pass is still the last command and would
// otherwise accept more work.
RenderPass* render_pass(EncoderImpl& e, std::string_view what) {
  auto* pass = e.open == EncoderImpl::Open::Render ? open_pass<RenderPass>(e) : nullptr;
  if (!pass) e.fail(fmt::format("{}: no render pass is open", what));
  return pass;
}
ComputePass* compute_pass(EncoderImpl& e, std::string_view what) {
  auto* pass = e.open == EncoderImpl::Open::Compute ? open_pass<ComputePass>(e) : nullptr;
  if (!pass) e.fail(fmt::format("{}: no compute pass is open", what));
  return pass;
}
}  // namespace

// A pipeline is accepted when its targets agree with the pass, since Vulkan requires them to match
// when drawing. A refused pipeline leaves the previous one in place. Bind groups are not looked at
// until a draw, so they may be set before or after the pipeline.
void RenderPassEncoder::set_pipeline(const RenderPipeline& pipeline) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "set_pipeline");
  if (!pass) return;
  if (!pipeline) return e.fail("set_pipeline: empty pipeline");
  auto p = pipeline.impl();
  // A pass without depth stands for the Undefined format, so a pipeline with a depth format does
  // not match it, nor the other way round.
  bool match = p->color_formats.size() == pass->colors.size() && (pass->depth ? pass->depth->view->format : TextureFormat::Undefined) == p->depth_format;
  // Testing match in the condition does more than stop early: when the counts differ it keeps the
  // loop from reading past the end of color_formats.
  for (std::size_t i = 0; match && i < pass->colors.size(); ++i) {
    match = pass->colors[i].view->format == p->color_formats[i] &&
            pass->colors[i].view->texture->descriptor.sample_count == p->sample_count;
  }
  // With no colour attachments the loop above compares nothing, so the sample count is taken from
  // the depth attachment.
  if (pass->colors.empty() && pass->depth) match = match && pass->depth->view->texture->descriptor.sample_count == p->sample_count;
  if (!match) return e.fail("set_pipeline: the pipeline's targets do not match the pass's attachments");
  e.pipeline = p;
  pass->commands.push_back(SetRenderPipeline{p});
}

void RenderPassEncoder::set_bind_group(std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> offsets) {
  if (auto* pass = render_pass(*encoder_, "set_bind_group")) set_group(*encoder_, index, group, offsets, pass->commands);
}

void RenderPassEncoder::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset,
                                          std::optional<std::uint64_t>) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "set_vertex_buffer");
  if (!pass) return;
  if (!buffer || !buffer.impl()->usage.has(BufferUsageBit::Vertex)) return e.fail("set_vertex_buffer: buffer lacks vertex use");
  if (slot >= e.device->limits.max_vertex_buffers || offset > buffer.size()) return e.fail("set_vertex_buffer: bad slot or offset");
  // Each slot has one bit, which draw compares with what the pipeline reads. Slots 0 and 2 give
  // the value 5. The bits last until the next render pass begins, across pipeline changes.
  e.vertex_slots |= 1u << slot;
  pass->commands.push_back(SetVertexBuffer{slot, buffer.impl(), offset});
}

void RenderPassEncoder::set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset,
                                         std::optional<std::uint64_t>) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "set_index_buffer");
  if (!pass) return;
  if (!buffer || !buffer.impl()->usage.has(BufferUsageBit::Index)) return e.fail("set_index_buffer: buffer lacks index use");
  // The offset must fall on a whole index: 6 is fine for 16-bit indices but not for 32-bit ones.
  if (offset > buffer.size() || offset % (format == IndexFormat::Uint16 ? 2 : 4)) return e.fail("set_index_buffer: bad offset");
  e.index_set = true;
  pass->commands.push_back(SetIndexBuffer{buffer.impl(), format, offset});
}

void RenderPassEncoder::set_viewport(float x, float y, float width, float height, float min_depth, float max_depth) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "set_viewport");
  if (!pass) return;
  // Equal depth bounds are allowed, and the rectangle is not compared with the attachments, unlike
  // the scissor.
  if (width <= 0 || height <= 0 || min_depth < 0 || max_depth > 1 || min_depth > max_depth)
    return e.fail("set_viewport: bad viewport");
  pass->commands.push_back(SetViewport{x, y, width, height, min_depth, max_depth});
}

void RenderPassEncoder::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "set_scissor_rect");
  if (!pass) return;
  // The sums are widened to 64 bits, so x near the 32-bit limit cannot wrap back inside. A
  // rectangle that ends exactly at the edge is accepted.
  if (std::uint64_t{x} + width > pass->width || std::uint64_t{y} + height > pass->height)
    return e.fail("set_scissor_rect: outside the attachments");
  pass->commands.push_back(SetScissor{x, y, width, height});
}

void RenderPassEncoder::set_blend_constant(const Color& color) {
  if (auto* pass = render_pass(*encoder_, "set_blend_constant")) pass->commands.push_back(SetBlendConstant{color});
}

// Checks that the bindings are complete at the time of the draw, since they may be set in any
// order before it. A failed check still records the draw, but finish then refuses the whole
// encoder.
void RenderPassEncoder::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                             std::uint32_t first_instance) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "draw");
  if (!pass) return;
  check_groups(e, "draw");
  if (e.pipeline) {
    // The cast relies on e.pipeline holding a render pipeline while a render pass is open: each
    // begin clears it, and RenderPassEncoder::set_pipeline sets it.
    auto count = static_cast<const RenderPipelineImpl&>(*e.pipeline).vertex_buffer_count;
    // Builds a mask of the lowest count bits. For 3 buffers it is 7, so slots 0 and 2 alone, with
    // the value 5, fail. Shifting a 32-bit value by 32 is undefined, hence the separate case.
    std::uint32_t wanted = count >= 32 ? ~0u : (1u << count) - 1;
    if ((e.vertex_slots & wanted) != wanted) e.fail("draw: a vertex buffer the pipeline reads is not set");
  }
  pass->commands.push_back(Draw{vertex_count, instance_count, first_vertex, first_instance});
}

void RenderPassEncoder::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count, std::uint32_t first_index,
                                     std::int32_t base_vertex, std::uint32_t first_instance) {
  auto& e = *encoder_;
  auto* pass = render_pass(e, "draw_indexed");
  if (!pass) return;
  check_groups(e, "draw_indexed");
  // The flag is cleared by begin_render_pass, so each pass must set its own index buffer before
  // drawing with indices.
  if (!e.index_set) e.fail("draw_indexed: no index buffer");
  pass->commands.push_back(DrawIndexed{index_count, instance_count, first_index, base_vertex, first_instance});
}

// Closes the pass by resetting the flag; the pass itself stays in e.commands. Ending twice, or
// ending while another kind of pass is open, is an error and leaves the state as it was.
void RenderPassEncoder::end() {
  auto& e = *encoder_;
  if (render_pass(e, "end")) e.open = EncoderImpl::Open::None;
}

// There are no attachments to match, so a non-empty pipeline is enough. Its layout is compared
// with the bound groups at dispatch.
void ComputePassEncoder::set_pipeline(const ComputePipeline& pipeline) {
  auto& e = *encoder_;
  auto* pass = compute_pass(e, "set_pipeline");
  if (!pass) return;
  if (!pipeline) return e.fail("set_pipeline: empty pipeline");
  e.pipeline = pipeline.impl();
  pass->commands.push_back(SetComputePipeline{pipeline.impl()});
}

void ComputePassEncoder::set_bind_group(std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> offsets) {
  if (auto* pass = compute_pass(*encoder_, "set_bind_group")) set_group(*encoder_, index, group, offsets, pass->commands);
}

void ComputePassEncoder::dispatch_workgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  auto& e = *encoder_;
  auto* pass = compute_pass(e, "dispatch_workgroups");
  if (!pass) return;
  check_groups(e, "dispatch_workgroups");
  auto most = e.device->limits.max_compute_workgroups_per_dimension;
  // The limit applies to each dimension by itself and is inclusive. Counts of 0 pass and are
  // recorded.
  if (x > most || y > most || z > most) e.fail("dispatch_workgroups: too many workgroups");
  pass->commands.push_back(Dispatch{x, y, z});
}

void ComputePassEncoder::end() {
  auto& e = *encoder_;
  if (compute_pass(e, "end")) e.open = EncoderImpl::Open::None;
}

}  // namespace gpu
