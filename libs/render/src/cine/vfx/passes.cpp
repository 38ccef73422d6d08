// The face-scene effect passes: upload, bind groups, the scene copy and the
// effect draws.
#include "render/detail/cine/vfx/passes.hpp"

#include <algorithm>

#include "render/detail/creation.hpp"

namespace render::cine::vfx {
namespace {

using detail::made;

constexpr float kFirstGlassKind = 10.0f;

// The "vfx frame" group sampling HDR image `image`.
gpu::BindGroup frame_group(const gpu::Device& device, const CinePipelines& set, const VfxState& state,
                           const gpu::TextureView& image, const gpu::TextureView& linear_depth) {
  return made(device.create_bind_group({"vfx frame",
                                        &set.vfx_frame_layout,
                                        {{0, gpu::BufferBinding{&state.frame}},
                                         {1, gpu::BufferBinding{&state.instance_buffer.buffer}},
                                         {2, &image},
                                         {3, &linear_depth},
                                         {4, &set.vfx_linear}}}),
              "vfx frame");
}

gpu::BindGroup atlas_group(const gpu::Device& device, const CinePipelines& set, const gpu::TextureView& atlas) {
  return made(device.create_bind_group({"vfx atlas", &set.vfx_atlas_layout, {{0, &atlas}}}), "vfx atlas");
}

void ensure_frame_groups(VfxState& state, const gpu::Device& device, const CinePipelines& set,
                         const VfxTargets& targets) {
  // Only empty slots are filled, so a group lives across frames until upload or drop_frame_groups
  // empties it. Slot k samples targets.hdr[k], which lets the passes use one index for both an
  // image and the group that reads it.
  for (std::size_t k = 0; k < state.frame_groups.size(); ++k) {
    if (!state.frame_groups[k]) {
      state.frame_groups[k] = frame_group(device, set, state, *targets.hdr[k], *targets.linear_depth);
    }
  }
}

void ensure_atlas_groups(VfxState& state, const gpu::Device& device, const CinePipelines& set) {
  // Runs before any draw, since both passes dereference dummy_group without a test. Books that
  // already hold a group are passed over, so the cost falls on the first frame after a new atlas.
  if (!state.dummy_group) state.dummy_group = atlas_group(device, set, state.dummy_atlas.view);
  for (Book& book : state.books) {
    if (!book.atlas_group) book.atlas_group = atlas_group(device, set, book.atlas.view);
  }
}

// The frame uniform and the instances at offset 0; the instance buffer grows
// first when the table outgrew it, and the groups binding it follow.
void upload(VfxState& state, const gpu::Device& device, const gpu::Queue& queue) {
  const std::span<const std::byte> instances = std::as_bytes(std::span<const VfxInst>(state.instances));
  // True means the buffer was made anew. The frame groups still bind the old one, so they are
  // emptied here and must be filled again before a pass uses them.
  if (made(ensure_buffer_capacity(state.instance_buffer, device, instances.size()))) {
    std::ranges::fill(state.frame_groups, std::nullopt);
  }
  made(queue.write_buffer(state.frame, 0, std::as_bytes(std::span(&state.frame_uniform, 1))), "vfx frame");
  made(queue.write_buffer(state.instance_buffer.buffer, 0, instances), "vfx instances");
}

const gpu::BindGroup& atlas_of(const VfxState& state, const VfxDraw& draw) {
  // A draw without a book, with an index past the table or with a book whose group isn't built
  // falls back to the dummy atlas, so group 1 has something to bind for each draw.
  if (draw.has_book && draw.book < state.books.size() && state.books[draw.book].atlas_group) {
    return *state.books[draw.book].atlas_group;
  }
  return *state.dummy_group;
}

// Splits one begin/end pair of timestamps over up to two passes. The copy takes the begin and the
// effects the end, so the measured span covers both; when there is no copy the effects take the
// pair. Without timing the result stays empty.
std::optional<gpu::PassTimestampWrites> part_of(const std::optional<gpu::PassTimestampWrites>& timing, bool begins,
                                                bool ends) {
  if (!timing) return std::nullopt;
  gpu::PassTimestampWrites part{timing->query_set, std::nullopt, std::nullopt};
  if (begins) part.beginning_of_pass_write_index = timing->beginning_of_pass_write_index;
  if (ends) part.end_of_pass_write_index = timing->end_of_pass_write_index;
  return part;
}

// Image `from` is sampled while `into` is the colour attachment, so the two must differ: one
// texture can't be read and rendered to in the same pass.
void copy_pass(const CinePipelines& set, const VfxState& state, gpu::CommandEncoder& encoder,
               const gpu::TextureView& into, std::uint32_t from, std::optional<gpu::PassTimestampWrites> timing) {
  auto pass = encoder.begin_render_pass(
      {"cine vfx", {{&into, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}, std::nullopt, timing});
  pass.set_pipeline(set.pipeline(Pipeline::VfxCopy));
  pass.set_bind_group(0, *state.frame_groups[from]);
  pass.set_bind_group(1, *state.dummy_group);
  pass.draw(3, 1);
  pass.end();
}

void effects_pass(const CinePipelines& set, const VfxState& state, gpu::CommandEncoder& encoder,
                  const VfxTargets& targets, const VfxPassChoice& choice,
                  std::optional<gpu::PassTimestampWrites> timing) {
  // Both attachments are loaded, not cleared, because the effects draw over the finished scene.
  // There is no depth attachment; scene depth reaches the shader as the linear depth texture in
  // group 0.
  auto pass = encoder.begin_render_pass(
      {"cine vfx",
       {{targets.hdr[choice.target], nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}},
        {targets.dof_depth, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}}},
       std::nullopt,
       timing});
  pass.set_pipeline(set.pipeline(Pipeline::VfxDraw));
  pass.set_bind_group(0, *state.frame_groups[choice.sampled]);
  for (const VfxDraw& draw : state.draws) {
    pass.set_bind_group(1, atlas_of(state, draw));
    // Six vertices per instance, with draw.first as the first instance: a draw of count 3 and
    // first 5 reads rows 5 to 7 of the instance buffer, which upload fills from offset 0.
    pass.draw(6, draw.count, 0, draw.first);
  }
  pass.end();
}

}  // namespace

// Picks the copy's destination, the image drawn into and the image sampled; the last two never
// match. With cur 4 the frame is copied to 0, drawn in 0 and sampled from 4. With cur 1 and glass
// it is copied to 0, drawn in 1 and sampled from 0. With cur 1 and no glass the copy is skipped,
// and image 0 is bound with whatever it held.
VfxPassChoice choose_vfx_passes(std::uint32_t cur, bool glass) {
  // Outside the ping-pong pair the frame moves into image 0, so that the
  // passes after the effects keep to the pair; the effects sample the
  // image they left.
  if (cur >= 2) return {0u, 0u, cur};
  // Flipping the lowest bit gives the other image of the pair, which holds only for 0 and 1; the
  // return above has taken the larger values.
  return {glass ? std::optional(cur ^ 1u) : std::nullopt, cur, cur ^ 1u};
}

bool has_glass(std::span<const VfxInst> instances) {
  // One instance with a kind of 10 or more in a[0] is enough to make the whole frame pay for the
  // copy.
  return std::ranges::any_of(instances, [](const VfxInst& inst) { return inst.a[0] >= kFirstGlassKind; });
}

// Needed whenever the view's targets are made anew, as fit_targets does: the groups hold views of
// the old images, and ensure_frame_groups would keep them because the slots aren't empty.
void drop_frame_groups(std::optional<VfxState>& state) {
  if (state) std::ranges::fill(state->frame_groups, std::nullopt);
}

bool vfx_draws(const std::optional<VfxState>& state) {
  // These tests mirror the early returns of encode_vfx_passes. decide_passes relies on the answer
  // to plan which image later passes read, so the two must change together.
  return state && (!state->items.empty() || !state->orbit_runs.empty()) && !state->instances.empty();
}

// Returns the index of the image that holds the frame afterwards: cur itself when nothing is
// drawn, otherwise the image the effects went into. Later passes must read the returned index, as
// it can differ from cur.
std::expected<std::uint32_t, std::string> encode_vfx_passes(const CinePipelines& set,
                                                            std::optional<VfxState>& state,
                                                            const gpu::Device& device, const gpu::Queue& queue,
                                                            gpu::CommandEncoder& encoder, const VfxTargets& targets,
                                                            std::optional<gpu::PassTimestampWrites> timing,
                                                            std::uint32_t cur) {
  return detail::guarded([&] {
    if (!state || (state->items.empty() && state->orbit_runs.empty())) return cur;
    ensure_frame_groups(*state, device, set, targets);
    if (state->instances.empty()) return cur;
    upload(*state, device, queue);
    // Repeated because upload may just have emptied the groups by growing the instance buffer;
    // when it didn't, this call finds all slots filled and does nothing.
    ensure_frame_groups(*state, device, set, targets);
    ensure_atlas_groups(*state, device, set);

    const VfxPassChoice choice = choose_vfx_passes(cur, has_glass(state->instances));
    if (choice.copy_into) {
      copy_pass(set, *state, encoder, *targets.hdr[*choice.copy_into], cur, part_of(timing, true, false));
    }
    effects_pass(set, *state, encoder, targets, choice, part_of(timing, !choice.copy_into, true));
    return choice.target;
  });
}

}  // namespace render::cine::vfx
