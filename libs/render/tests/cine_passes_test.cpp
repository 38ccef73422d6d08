// The pass helpers of the cinematic frame: which draws the world and model
// lists record, the text particle workgroups, and the coverage pass on lavapipe.
#include <algorithm>
#include <cstring>

#include "cine_fixture.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/view_targets.hpp"
#include "render_test_shaders/text_count.hpp"

namespace render_test {
namespace {

using render::cine::IndexedDraw;

// A draw names a table entry, a first instance and an instance count. The first one, {1, 4, 3},
// takes entry 1, {36, 12, 24}, and becomes 12 indices, 3 instances, first index 36, base vertex
// 24, first instance 4. The second is dropped for its zero count and the third because entry 2
// lies past a table of two. The two that remain keep their order.
TEST(WorldMeshDraws, SkipRecordsWithoutInstancesOrPastTheTable) {
  const std::vector<render::cine::DrawRange> table{{0, 36, 0}, {36, 12, 24}};
  const std::vector<render::cine::WorldDraw> draws{{1, 4, 3}, {0, 0, 0}, {2, 0, 5}, {0, 7, 1}};
  const std::vector<IndexedDraw> expected{{12, 3, 36, 24, 4}, {36, 1, 0, 0, 7}};
  EXPECT_EQ(render::cine::world_mesh_draws(table, draws), expected);
}

// An item holds a model index, a sub-mesh index, a first instance and an instance count. The list
// gives one item to each reason for leaving a draw out, so a failure shows by its index which rule
// changed.
TEST(ModelDraws, ClassesSwitchesAndFilterDecideWhatIsDrawn) {
  gpu::Buffer buffer;
  const std::vector<render::cine::CineModel> models{
      {&buffer, nullptr, &buffer, {{0, 6, 0}, {6, 3, -4}}},
      {nullptr, nullptr, nullptr, {{0, 3, 0}}},  // an empty slot
  };
  const std::vector<render::cine::ModelItem> items{
      {0, 0, 0, 2},  // 0: drawn
      {0, 1, 2, 1},  // 1: class 1
      {0, 1, 3, 1},  // 2: class 2
      {0, 0, 4, 0},  // 3: no instances
      {1, 0, 0, 1},  // 4: empty slot
      {2, 0, 0, 1},  // 5: no such model
      {0, 2, 0, 1},  // 6: no such sub-mesh
      {0, 1, 5, 1},  // 7: class 3, refused by the filter
      {0, 1, 6, 1},  // 8: beyond the class list
  };
  // The list runs parallel to the items but has eight entries for nine, so item 8 has no class and
  // must draw whatever the switches say.
  const std::vector<std::uint8_t> classes{0, 1, 2, 0, 0, 0, 0, 3};
  struct Case {
    render::cine::DrawSwitches switches;
    std::vector<std::size_t> drawn;
  };
  // The first switch belongs to class 1 and the second to class 2. Items 0 and 8 stay in all four
  // rows, as neither switch applies to them.
  const Case cases[] = {
      {{true, true}, {0, 1, 2, 8}},
      {{false, true}, {0, 2, 8}},
      {{true, false}, {0, 1, 8}},
      {{false, false}, {0, 8}},
  };
  for (const Case& c : cases) {
    // The filter is asked with the item's index, not with the model's, so refusing 7 takes out
    // that item alone.
    const render::cine::ModelDrawRequest request{models, items, classes, c.switches, [](std::size_t i) { return i != 7; }};
    std::vector<std::size_t> drawn;
    for (const auto& [item, draw] : render::cine::model_draws(request)) drawn.push_back(item);
    EXPECT_EQ(drawn, c.drawn) << c.switches.class1 << c.switches.class2;
  }
  // Both switches are off here, yet items 1 and 2 still draw because there are no classes to apply
  // them to. Item 7 comes back as well, since an empty filter refuses nothing, which makes 0, 1,
  // 2, 7 and 8.
  const render::cine::ModelDrawRequest all{models, items, {}, {false, false}, {}};
  const auto draws = render::cine::model_draws(all);
  ASSERT_EQ(draws.size(), 5u) << "without a class list every class draws, and without a filter every item";
  // Item 1 is {0, 1, 2, 1} and its sub-mesh {6, 3, -4}: 3 indices, 1 instance, first index 6, base
  // vertex -4, first instance 2.
  EXPECT_EQ(draws[1].second, (IndexedDraw{3, 1, 6, -4, 2})) << "the sub-mesh's range and base vertex, the item's instances";
}

TEST(TextParticleWorkgroups, SpreadOverYPastTheLimitOfX) {
  using Groups = std::array<std::uint32_t, 3>;
  // Zero particles give an empty result rather than a dispatch of zero groups.
  EXPECT_FALSE(render::cine::text_particle_workgroups(0));
  const std::pair<std::uint32_t, Groups> cases[] = {
      {1, {1, 1, 1}},
      {256, {1, 1, 1}},
      {257, {2, 1, 1}},
      {65535u * 256, {65535, 1, 1}},
      {65536u * 256 + 1, {65535, 2, 1}},
      {0xFFFFFFFFu, {65535, 257, 1}},
  };
  // A group covers 256 particles and x stops at 65535 groups. 65536 * 256 + 1 particles need 65537
  // groups, so y becomes 2 while x stays at 65535. The largest count needs 16777216 groups, a
  // little over 256 full rows, hence 257. The product may exceed the groups needed.
  for (const auto& [count, groups] : cases) EXPECT_EQ(render::cine::text_particle_workgroups(count), groups) << count;
}

class ModelDrawPassTest : public CineGpuTest {};

// Records one draw for a model without a second buffer and one for a model with it, in the same
// pass. No pixel is read back: the test is about recording and submitting the draws without an
// error.
TEST_F(ModelDrawPassTest, DrawsWithTheModelsBuffersInThePipelinesSlots) {
  using enum gpu::BufferUsageBit;
  const CineRecords records;
  const BoundRecords bound = bind(records);
  const std::vector<float> vertices(3 * 8, 0.0f);
  const std::vector<std::uint32_t> indices{0, 1, 2};
  // One instance is 24 floats, which is enough because both items start at instance 0 and draw
  // one.
  const std::vector<float> instances(24, 0.0f);
  const auto vertex_buffer = buffer_of(std::as_bytes(std::span(vertices)), Vertex);
  const auto index_buffer = buffer_of(std::as_bytes(std::span(indices)), Index);
  const auto instance_buffer = buffer_of(std::as_bytes(std::span(instances)), Vertex);
  const std::vector<render::cine::CineModel> models{{&vertex_buffer, nullptr, &index_buffer, {{0, 3, 0}}},
                                              {&vertex_buffer, &vertex_buffer, &index_buffer, {{0, 3, 0}}}};
  const std::vector<render::cine::ModelItem> items{{0, 0, 0, 1}, {1, 0, 0, 1}};
  const gpu::TextureView* v = &set().dummy.view;
  // Two groups, one for each model drawn. Neither has a material, so both are made from the dummy
  // views, with the depth dummy in the fourth place.
  std::vector<gpu::BindGroup> groups;
  for (int i = 0; i < 2; ++i) {
    groups.push_back(must(render::cine::create_frame_bind_group(device_, set(), nullptr, {v, v, v, &set().dummy_depth.view, v, v, v})));
  }
  auto colour = make_target(4, 4);
  auto depth = make_target(4, 4, gpu::TextureFormat::Depth32Float);
  const auto colour_view = view_of(colour);
  const auto depth_view = view_of(depth);
  auto encoder = device_.create_command_encoder();
  auto pass = encoder.begin_render_pass({"model draws",
                                         {{&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}},
                                         gpu::RenderPassDepthAttachment{&depth_view},
                                         std::nullopt});
  // The pipeline and group 0 are bound before draw_models, which is handed the instance buffer,
  // the no_fx buffer and the groups for what it binds itself.
  pass.set_pipeline(set().pipeline(render::cine::Pipeline::GeomModel));
  pass.set_bind_group(0, bound.frame_group);
  render::cine::draw_models(pass, {models, items, {}, {}, {}}, instance_buffer, set().no_fx, groups);
  pass.end();
  submit(encoder);
}

class TextParticlesTest : public CineGpuTest {
 protected:
  // How many particles a dispatch of `text` reaches, the layer's group 2 a counter.
  std::uint32_t reached(render::cine::TextParticles text) {
    using enum gpu::BufferUsageBit;
    // Made on the first call and shared by later ones. It is not deleted, so no destructor runs
    // for it at process exit, when the device may already be gone.
    static auto* buffers = new render::cine::CineResources(must(render::cine::CineResources::create(device_)));
    auto view = must(render::cine::CineViewTargets::create(device_));
    must(view.ensure_targets(device_, 4, 4));
    must(view.ensure_groups(device_, set(), {buffers, nullptr}));
    auto layout = must(device_.create_bind_group_layout(
        {"text count",
         {{0, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}}));
    // The order of the layouts fixes the group numbers: frame 0, particles 1, counter 2.
    auto pipeline_layout =
        must(device_.create_pipeline_layout({"text count", {&set().frame_layout, &set().particles_layout, &layout}}));
    auto module = must(device_.create_shader_module({"text count", text_count_shaders::text_count_comp()}));
    auto pipeline = must(device_.create_compute_pipeline({"text count", &pipeline_layout, &module, "main"}));
    // Word 0 carries the particle count and word 1 starts the tally at zero; the tally is what is
    // read back below.
    const std::array<std::uint32_t, 2> start{text.count, 0};
    auto counter = buffer_of(std::as_bytes(std::span(start)), Storage | CopySrc);
    auto group = must(device_.create_bind_group({"text count", &layout, {{0, gpu::BufferBinding{&counter}}}}));
    // text is a copy, so these pointers to locals replace the caller's nulls without reaching the
    // caller. The locals outlive the submission and the readback.
    text.pipeline = &pipeline;
    text.group = &group;
    auto encoder = device_.create_command_encoder();
    render::cine::dispatch_text_particles(encoder, text, view.groups->frame, view.groups->particles);
    submit(encoder);
    const auto bytes = read_buffer(counter);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    return count;
  }
};

TEST_F(TextParticlesTest, EveryParticleOnceWhenTheLayerRanWithAText) {
  EXPECT_EQ(reached({true, 300, nullptr, nullptr}), 300u);
  // 16777660 particles need 65538 groups, so the dispatch is 65535 by 2 and starts far more
  // invocations than there are particles. The exact tally shows that the surplus counts nothing
  // and no particle is met twice.
  EXPECT_EQ(reached({true, 65535u * 256 + 700, nullptr, nullptr}), 65535u * 256 + 700) << "spread over y";
  EXPECT_EQ(reached({false, 300, nullptr, nullptr}), 0u) << "no update with a text this frame";
  EXPECT_EQ(reached({true, 0, nullptr, nullptr}), 0u);
}

class CoveragePassTest : public CineGpuTest {
 protected:
  // A depth image of `width` x `height` whose left `covered` columns hold 0.5, the rest 1.0.
  gpu::Texture depth_with(std::uint32_t width, std::uint32_t height, std::uint32_t covered) {
    auto depth = make_target(width, height, gpu::TextureFormat::Depth32Float);
    std::vector<float> values(std::size_t{width} * height, 1.0f);
    // Row y starts at y * width. covered must not exceed width, or the fill would run into the
    // next row and, on the last one, past the end of the vector.
    for (std::uint32_t y = 0; y < height; ++y) std::fill_n(values.begin() + y * width, covered, 0.5f);
    must(queue_.write_texture({&depth}, std::as_bytes(std::span(values)), {0, width * 4, height}, {width, height, 1}));
    return depth;
  }
  // The pass creates state.textures when they are missing, so the mask may be read only after it
  // has run.
  std::vector<std::uint8_t> mask_after(render::cine::CoverageState& state, const gpu::Texture& depth) {
    auto encoder = device_.create_command_encoder();
    must(render::cine::coverage_pass(state, device_, encoder, depth, depth.width(), depth.height()));
    submit(encoder);
    return read_bytes(state.textures->mask.texture);
  }
};

TEST_F(CoveragePassTest, MasksWhatIsNearerThanTheFarPlaneAndKeepsItsTexturesAtOneSize) {
  render::cine::CoverageState state{must(render::classic::create_coverage_pipeline(device_)), std::nullopt};
  EXPECT_EQ(mask_after(state, depth_with(8, 4, 0)), std::vector<std::uint8_t>(32, 0)) << "an empty scene";
  // Keeps a handle to the first mask, so that the next call can be checked for using the same
  // texture and not just one of equal size.
  const gpu::Texture mask = state.textures->mask.texture;
  const auto half = mask_after(state, depth_with(8, 4, 4));
  EXPECT_TRUE(state.textures->mask.texture == mask) << "an unchanged size reuses the textures";
  // The mask has one byte per texel in rows of eight, so i % 8 is the column: columns 0 to 3 hold
  // 255 and 4 to 7 hold 0.
  for (std::size_t i = 0; i < half.size(); ++i) EXPECT_EQ(half[i], i % 8 < 4 ? 255 : 0) << i;
  // A new size makes the pass replace its textures. The 15 bytes of a 5 x 3 mask also show that
  // rows come back without padding.
  EXPECT_EQ(mask_after(state, depth_with(5, 3, 5)), std::vector<std::uint8_t>(15, 255));
  EXPECT_EQ(state.textures->mask.texture.width(), 5u);
}

}  // namespace
}  // namespace render_test
