// Writes recorded commands into a Vulkan command buffer at submission. Every
// pass and copy is preceded by one barrier that makes all earlier writes
// visible, together with the layout changes of the textures it touches;
// texture layouts are tracked per mip level and layer.
#include <set>

#include "vk.hpp"

namespace gpu::detail {
namespace {

// Stages and accesses are not tracked per resource, so each barrier uses the widest scopes. The
// source side names writes alone because only writes have to be made available; waiting for
// earlier reads to finish comes from the stage mask.
constexpr VkPipelineStageFlags2 kAll = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
constexpr VkAccessFlags2 kWrites = VK_ACCESS_2_MEMORY_WRITE_BIT;
constexpr VkAccessFlags2 kReadsWrites = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;

// Gathers layout changes, then writes them in one barrier with the memory barrier.
class Barriers {
 public:
  // Queues one image barrier for each (mip, layer) of the range whose tracked layout differs from
  // the wanted one. The tracking changes here, but the GPU sees the change only at flush(), so
  // each add needs a flush into the same command buffer before the texture is used. Calls must
  // also follow recording order, or the tracked layouts no longer match the real ones.
  void add(TextureImpl& texture, const VkImageSubresourceRange& range, VkImageLayout layout) {
    for (std::uint32_t mip = range.baseMipLevel; mip < range.baseMipLevel + range.levelCount; ++mip) {
      for (std::uint32_t layer = range.baseArrayLayer; layer < range.baseArrayLayer + range.layerCount; ++layer) {
        // Layouts are stored mip by mip: with 6 array layers, mip 2 and layer 3 give 2 * 6 + 3 =
        // 15. The reference lets the assignment below update the tracked entry in place.
        auto& current = texture.layouts[static_cast<std::size_t>(mip) * texture.array_layers + layer];
        // No image barrier is needed here; the memory barrier in flush() still orders accesses to
        // a texture that keeps its layout.
        if (current == layout) continue;
        VkImageMemoryBarrier2 b{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2};
        b.srcStageMask = kAll;
        b.srcAccessMask = kWrites;
        b.dstStageMask = kAll;
        b.dstAccessMask = kReadsWrites;
        // Vulkan wants the image's actual layout here (or UNDEFINED, which may discard its
        // contents), so the tracking must stay exact.
        b.oldLayout = current;
        b.newLayout = layout;
        b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        b.image = texture.image;
        b.subresourceRange = {range.aspectMask, mip, 1, layer, 1};
        images_.push_back(b);
        current = layout;
      }
    }
  }
  void add_groups(const std::vector<std::shared_ptr<BindGroupImpl>>& groups) {
    for (const auto& group : groups) {
      // Slots may be null: PassState::set_group leaves gaps when a higher index is set first.
      if (!group) continue;
      for (const auto& use : group->views) add(*use.view->texture, use.view->range, use.layout);
    }
  }
  // Records the memory barrier even when no layout changes are queued, which is what full_barrier
  // relies on. The queue is emptied afterwards so that one object can serve several flushes, as in
  // a compute pass.
  void flush(VkCommandBuffer cb) {
    VkMemoryBarrier2 memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2, nullptr, kAll, kWrites, kAll, kReadsWrites};
    VkDependencyInfo info{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
    info.memoryBarrierCount = 1;
    info.pMemoryBarriers = &memory;
    info.imageMemoryBarrierCount = static_cast<std::uint32_t>(images_.size());
    info.pImageMemoryBarriers = images_.data();
    vkCmdPipelineBarrier2(cb, &info);
    images_.clear();
  }

 private:
  std::vector<VkImageMemoryBarrier2> images_;
};

VkAttachmentLoadOp vk_load(LoadOp op) { return op == LoadOp::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD; }
VkAttachmentStoreOp vk_store(StoreOp op) {
  return op == StoreOp::Store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
}

bool integer_format(TextureFormat f) { return f == TextureFormat::R32Uint || f == TextureFormat::R32Sint; }

using Written = std::set<std::pair<const QuerySetImpl*, std::uint32_t>>;

// Vulkan requires a query to be reset before it is written, and forbids the reset inside
// rendering, so passes call this before they begin. Either index may be absent.
void reset_queries(VkCommandBuffer cb, const std::optional<Timestamps>& t) {
  if (!t) return;
  for (auto index : {t->begin, t->end}) {
    if (index) vkCmdResetQueryPool(cb, t->set->pool, *index, 1);
  }
}

// The begin stamp does not wait for earlier commands to get through the pipeline, while the end
// stamp is taken once they have completed. Each index written is noted so that record_resolve
// knows it holds a result.
void write_timestamp(VkCommandBuffer cb, const std::optional<Timestamps>& t, bool begin, Written& written) {
  if (!t) return;
  auto index = begin ? t->begin : t->end;
  if (!index) return;
  vkCmdWriteTimestamp2(cb, begin ? VK_PIPELINE_STAGE_2_TOP_OF_PIPE_BIT : VK_PIPELINE_STAGE_2_BOTTOM_OF_PIPE_BIT,
                       t->set->pool, *index);
  // The raw pointer is a sound key because the recorded pass holds a share of the set while the
  // list is translated.
  written.insert({t->set.get(), *index});
}

// Bound pipeline and groups of a pass; groups are bound lazily before each
// draw or dispatch, with the layout of the pipeline then bound.
struct PassState {
  VkPipelineBindPoint bind_point;
  std::shared_ptr<PipelineImpl> pipeline;
  std::vector<std::shared_ptr<BindGroupImpl>> groups;
  std::vector<std::vector<std::uint32_t>> offsets;
  // True where a slot has to be bound again before the next draw or dispatch.
  std::vector<bool> dirty;

  // Only stores the group; bind() makes the Vulkan call. Setting index 2 first grows the vectors
  // to three slots and leaves slots 0 and 1 null.
  void set_group(const SetBindGroup& c) {
    if (groups.size() <= c.index) {
      groups.resize(c.index + 1);
      offsets.resize(c.index + 1);
      dirty.resize(c.index + 1, true);
    }
    groups[c.index] = c.group;
    offsets[c.index] = c.offsets;
    dirty[c.index] = true;
  }
  void bind(VkCommandBuffer cb) {
    if (!pipeline) return;
    // Slots beyond the pipeline's layout are left alone and stay dirty. With four groups set and a
    // layout of two, slots 0 and 1 are bound now, and 2 and 3 wait for a pipeline whose layout has
    // them.
    for (std::size_t i = 0; i < pipeline->layout->groups.size() && i < groups.size(); ++i) {
      if (!dirty[i] || !groups[i]) continue;
      vkCmdBindDescriptorSets(cb, bind_point, pipeline->layout->layout, static_cast<std::uint32_t>(i), 1,
                              &groups[i]->set, static_cast<std::uint32_t>(offsets[i].size()), offsets[i].data());
      dirty[i] = false;
    }
  }
  // The pipeline must not be null. Every slot becomes dirty because the new pipeline's layout may
  // be incompatible with the one the groups were bound with, which would disturb those bindings.
  void set_pipeline(VkCommandBuffer cb, std::shared_ptr<PipelineImpl> p) {
    pipeline = std::move(p);
    vkCmdBindPipeline(cb, bind_point, pipeline->pipeline);
    std::fill(dirty.begin(), dirty.end(), true);
  }
};

// WebGPU's clip space has y up; flipping the viewport keeps it.
void set_viewport(VkCommandBuffer cb, float x, float y, float width, float height, float min_depth, float max_depth) {
  // For y = 0 and height = 600 this gives an origin of 600 and a height of -600, so clip-space y =
  // +1 lands on row 0 and y = -1 on row 600.
  VkViewport viewport{x, y + height, width, -height, min_depth, max_depth};
  vkCmdSetViewport(cb, 0, 1, &viewport);
}

// Layout changes have to be recorded before vkCmdBeginRendering, so the commands are walked twice:
// first to collect the textures of every bind group, then to record the draws.
void record_render_pass(VkCommandBuffer cb, RenderPass& pass, Written& written) {
  Barriers barriers;
  for (const auto& command : pass.commands) {
    if (const auto* g = std::get_if<SetBindGroup>(&command)) barriers.add_groups({g->group});
  }
  for (const auto& c : pass.colors) {
    barriers.add(*c.view->texture, c.view->range, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    if (c.resolve) barriers.add(*c.resolve->texture, c.resolve->range, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
  }
  // The same value serves the barrier and the attachment below; the two must agree.
  VkImageLayout depth_layout =
      pass.depth && pass.depth->read_only ? VK_IMAGE_LAYOUT_DEPTH_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
  if (pass.depth) barriers.add(*pass.depth->view->texture, pass.depth->view->range, depth_layout);
  reset_queries(cb, pass.timestamps);
  barriers.flush(cb);
  write_timestamp(cb, pass.timestamps, true, written);

  std::vector<VkRenderingAttachmentInfo> colors;
  for (const auto& c : pass.colors) {
    VkRenderingAttachmentInfo a{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    a.imageView = c.view->view;
    a.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    if (c.resolve) {
      // Integer samples cannot be averaged, so those formats resolve to sample 0.
      a.resolveMode = integer_format(c.view->format) ? VK_RESOLVE_MODE_SAMPLE_ZERO_BIT : VK_RESOLVE_MODE_AVERAGE_BIT;
      a.resolveImageView = c.resolve->view;
      a.resolveImageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    }
    a.loadOp = vk_load(c.load);
    a.storeOp = vk_store(c.store);
    a.clearValue.color.float32[0] = static_cast<float>(c.clear.r);
    a.clearValue.color.float32[1] = static_cast<float>(c.clear.g);
    a.clearValue.color.float32[2] = static_cast<float>(c.clear.b);
    a.clearValue.color.float32[3] = static_cast<float>(c.clear.a);
    colors.push_back(a);
  }
  VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
  if (pass.depth) {
    depth.imageView = pass.depth->view->view;
    depth.imageLayout = depth_layout;
    // A read-only attachment ignores the requested operations: its contents are loaded, and the
    // NONE store leaves them unwritten.
    depth.loadOp = pass.depth->read_only ? VK_ATTACHMENT_LOAD_OP_LOAD : vk_load(pass.depth->load);
    depth.storeOp = pass.depth->read_only ? VK_ATTACHMENT_STORE_OP_NONE : vk_store(pass.depth->store);
    depth.clearValue.depthStencil = {pass.depth->clear, 0};
  }
  VkRenderingInfo info{VK_STRUCTURE_TYPE_RENDERING_INFO};
  info.renderArea = {{0, 0}, {pass.width, pass.height}};
  info.layerCount = 1;
  info.colorAttachmentCount = static_cast<std::uint32_t>(colors.size());
  info.pColorAttachments = colors.data();
  if (pass.depth) info.pDepthAttachment = &depth;
  vkCmdBeginRendering(cb, &info);
  // Dynamic state outlives a pass within a command buffer, so viewport, scissor and blend
  // constants are set to defaults here; otherwise a pass would inherit those of the one before it.
  set_viewport(cb, 0, 0, static_cast<float>(pass.width), static_cast<float>(pass.height), 0, 1);
  VkRect2D scissor{{0, 0}, {pass.width, pass.height}};
  vkCmdSetScissor(cb, 0, 1, &scissor);
  const float no_blend[4] = {0, 0, 0, 0};
  vkCmdSetBlendConstants(cb, no_blend);

  PassState state{VK_PIPELINE_BIND_POINT_GRAPHICS, {}, {}, {}, {}};
  // Compute commands match no branch and are passed over.
  for (const auto& command : pass.commands) {
    if (const auto* c = std::get_if<SetRenderPipeline>(&command)) {
      state.set_pipeline(cb, c->pipeline);
    } else if (const auto* g = std::get_if<SetBindGroup>(&command)) {
      state.set_group(*g);
    } else if (const auto* v = std::get_if<SetVertexBuffer>(&command)) {
      // Vulkan takes offsets by pointer, hence the local copy.
      VkDeviceSize offset = v->offset;
      vkCmdBindVertexBuffers(cb, v->slot, 1, &v->buffer->buffer, &offset);
    } else if (const auto* i = std::get_if<SetIndexBuffer>(&command)) {
      vkCmdBindIndexBuffer(cb, i->buffer->buffer, i->offset,
                           i->format == IndexFormat::Uint16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
    } else if (const auto* vp = std::get_if<SetViewport>(&command)) {
      set_viewport(cb, vp->x, vp->y, vp->width, vp->height, vp->min_depth, vp->max_depth);
    } else if (const auto* s = std::get_if<SetScissor>(&command)) {
      // Vulkan's scissor offset is signed, so x and y must fit in 31 bits.
      VkRect2D rect{{static_cast<std::int32_t>(s->x), static_cast<std::int32_t>(s->y)}, {s->width, s->height}};
      vkCmdSetScissor(cb, 0, 1, &rect);
    } else if (const auto* b = std::get_if<SetBlendConstant>(&command)) {
      const float constants[4] = {static_cast<float>(b->color.r), static_cast<float>(b->color.g),
                                  static_cast<float>(b->color.b), static_cast<float>(b->color.a)};
      vkCmdSetBlendConstants(cb, constants);
    } else if (const auto* d = std::get_if<Draw>(&command)) {
      // Groups are bound this late so that a pipeline and its groups may be set in either order.
      state.bind(cb);
      vkCmdDraw(cb, d->vertex_count, d->instance_count, d->first_vertex, d->first_instance);
    } else if (const auto* di = std::get_if<DrawIndexed>(&command)) {
      state.bind(cb);
      vkCmdDrawIndexed(cb, di->index_count, di->instance_count, di->first_index, di->base_vertex, di->first_instance);
    }
  }
  vkCmdEndRendering(cb);
  // Written after rendering ends, so the stamp covers the pass's draws and attachment work.
  write_timestamp(cb, pass.timestamps, false, written);
}

// Unlike a render pass, this one can change layouts between its commands, so each dispatch brings
// the textures of the currently set groups into their layouts. A texture may therefore be used in
// different layouts by successive dispatches.
void record_compute_pass(VkCommandBuffer cb, ComputePass& pass, Written& written) {
  reset_queries(cb, pass.timestamps);
  Barriers barriers;
  barriers.flush(cb);
  write_timestamp(cb, pass.timestamps, true, written);
  PassState state{VK_PIPELINE_BIND_POINT_COMPUTE, {}, {}, {}, {}};
  for (const auto& command : pass.commands) {
    if (const auto* c = std::get_if<SetComputePipeline>(&command)) {
      state.set_pipeline(cb, c->pipeline);
    } else if (const auto* g = std::get_if<SetBindGroup>(&command)) {
      state.set_group(*g);
    } else if (const auto* d = std::get_if<Dispatch>(&command)) {
      // Each dispatch sees the writes of the one before it.
      barriers.add_groups(state.groups);
      barriers.flush(cb);
      state.bind(cb);
      vkCmdDispatch(cb, d->x, d->y, d->z);
    }
  }
  write_timestamp(cb, pass.timestamps, false, written);
}

// Copies each query as one 64-bit value, or writes zero where the query is not in `written`.
// Waiting on a query that was never written might not end, so such a query must not reach the
// copy. One barrier is enough for the loop because its writes go to separate 8-byte slots.
void record_resolve(VkCommandBuffer cb, const ResolveQuerySet& r, const Written& written) {
  full_barrier(cb);
  for (std::uint32_t i = 0; i < r.count; ++i) {
    // With first = 4 and dst_offset = 256, i = 3 puts query 7 at byte 280. The index is widened
    // before multiplying so that the product cannot wrap at 32 bits.
    VkDeviceSize offset = r.dst_offset + std::uint64_t{i} * 8;
    if (written.contains({r.set.get(), r.first + i})) {
      vkCmdCopyQueryPoolResults(cb, r.set->pool, r.first + i, 1, r.dst->buffer, offset, 8,
                                VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
    } else {
      vkCmdFillBuffer(cb, r.dst->buffer, offset, 8, 0);
    }
  }
}

}  // namespace

void full_barrier(VkCommandBuffer cb) { Barriers().flush(cb); }

void transition(VkCommandBuffer cb, TextureImpl& texture, const VkImageSubresourceRange& range, VkImageLayout layout) {
  Barriers barriers;
  barriers.add(texture, range, layout);
  barriers.flush(cb);
}

// Tracked layouts carry over from one call to the next, so command buffers must run on the queue
// in the order they were translated. `written` spans the whole list, letting a resolve see
// timestamps of the passes before it.
void translate(VkCommandBuffer cb, std::vector<Command>& commands) {
  Written written;
  for (auto& command : commands) {
    if (auto* pass = std::get_if<RenderPass>(&command)) {
      record_render_pass(cb, *pass, written);
    } else if (auto* compute = std::get_if<ComputePass>(&command)) {
      record_compute_pass(cb, *compute, written);
    } else if (const auto* c = std::get_if<CopyBufferToBuffer>(&command)) {
      full_barrier(cb);
      VkBufferCopy region{c->src_offset, c->dst_offset, c->size};
      vkCmdCopyBuffer(cb, c->src->buffer, c->dst->buffer, 1, &region);
    } else if (const auto* t = std::get_if<CopyBufferTexture>(&command)) {
      VkImageLayout layout = t->to_texture ? VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
      const auto& r = t->region;
      // The memory barrier that comes with the transition also covers the buffer side of the copy.
      transition(cb, *t->texture, region_range(r.imageSubresource), layout);
      if (t->to_texture) {
        vkCmdCopyBufferToImage(cb, t->buffer->buffer, t->texture->image, layout, 1, &r);
      } else {
        vkCmdCopyImageToBuffer(cb, t->texture->image, layout, t->buffer->buffer, 1, &r);
      }
    } else if (const auto* tt = std::get_if<CopyTextureToTexture>(&command)) {
      const auto& r = tt->region;
      Barriers barriers;
      // Both changes go into one barrier. Source and destination may be different mips or layers
      // of one texture, since each has its own tracked layout.
      barriers.add(*tt->src, region_range(r.srcSubresource), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
      barriers.add(*tt->dst, region_range(r.dstSubresource), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
      barriers.flush(cb);
      vkCmdCopyImage(cb, tt->src->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, tt->dst->image,
                     VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &r);
    } else if (const auto* clear = std::get_if<ClearBuffer>(&command)) {
      full_barrier(cb);
      // Vulkan requires the offset, and a size given in bytes, to be multiples of 4.
      vkCmdFillBuffer(cb, clear->buffer->buffer, clear->offset, clear->size, 0);
    } else if (const auto* resolve = std::get_if<ResolveQuerySet>(&command)) {
      record_resolve(cb, *resolve, written);
    }
  }
}

}  // namespace gpu::detail
