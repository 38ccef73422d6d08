// The cinematic pipeline set on lavapipe with the validation layer on: every
// pipeline made in order without a message, the depth-only shadow pipelines,
// the stand-alone effect module, the "cine io" group, and the renderer
// building the set once for all cinematic scenes.
#include <cstring>

#include "cine_fixture.hpp"
#include "core/text.hpp"
#include "frame_scenes.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_test_shaders/probe.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
using cine::CinePipelines;
using cine::CineResources;
using gpu::TextureFormat;

// Gives the tests the two bind groups that the cinematic pipelines share: group 0 with the frame's
// uniforms and tables, group 1 with the views a pass reads. A test fills the buffers through
// resources, builds frame_group from them and keeps them in a local until its work is submitted.
class CinePipelinesTest : public CineGpuTest {
 protected:
  // Slot buffers with the uniforms and first table rows a frame would write.
  CineResources resources(const cine::Frame& frame = {}, const cine::Elem& elem = {}) {
    CineResources r = must(CineResources::create(device_));
    const cine::EnvU environment{};
    const cine::Emit emit{};
    // The queue writes the uniforms whole, but of the element and emitter tables just row 0, so a
    // draw in these tests must stay on the first row.
    must(queue_.write_buffer(r.frame, 0, std::as_bytes(std::span(&frame, 1))));
    must(queue_.write_buffer(r.environment, 0, std::as_bytes(std::span(&environment, 1))));
    must(queue_.write_buffer(r.elems.buffer, 0, std::as_bytes(std::span(&elem, 1))));
    must(queue_.write_buffer(r.emits.buffer, 0, std::as_bytes(std::span(&emit, 1))));
    return r;
  }

  // The binding numbers and kinds have to match frame_layout. Binding 1 is the element table and 3
  // the emitter table, with the sampler between them.
  gpu::BindGroup frame_group(const CineResources& r) {
    return must(device_.create_bind_group({"cine frame",
                                           &set().frame_layout,
                                           {{0, gpu::BufferBinding{&r.frame}},
                                            {1, gpu::BufferBinding{&r.elems.buffer}},
                                            {2, &set().linear},
                                            {3, gpu::BufferBinding{&r.emits.buffer}},
                                            {4, &set().dummy.view},
                                            {5, &set().environment},
                                            {6, gpu::BufferBinding{&r.environment}}}}));
  }

  // A "cine io" group with every view the dummy, as post passes bind it without inputs.
  gpu::BindGroup plain_io_group(const render::models::PartViews* material, const gpu::TextureView& views) {
    // One view fills six of the seven places. The fourth takes the depth dummy instead, because
    // that binding is a depth texture and a colour view does not fit it.
    const gpu::TextureView* v = &views;
    return must(cine::create_frame_bind_group(device_, set(), material,
                                                     {v, v, v, &set().dummy_depth.view, v, v, v}));
  }

  gpu::Buffer vertex_buffer(std::span<const float> floats) {
    using enum gpu::BufferUsageBit;
    // CopyDst is needed next to Vertex because the data arrives through a queue write, which
    // copies into the buffer.
    auto buffer = must(device_.create_buffer({"test vertices", floats.size_bytes(), Vertex | CopyDst}));
    must(queue_.write_buffer(buffer, 0, std::as_bytes(floats)));
    return buffer;
  }
};

// Compares the whole list of labels at once, so a pipeline added, removed or moved fails the test
// even when it builds.
TEST_F(CinePipelinesTest, EveryPipelineInTableOrderWithoutAMessage) {
  const std::vector<std::string> expected{
      "vfx draw", "vfx copy", "inner open", "inner shaft", "inner comp", "inner dust", "cine shadow",
      "cine shadow model", "cine geom model", "cine wire", "cine bg grid", "cine eyes", "cine wire xray",
      "cine wire burst", "cine wire late", "cine wire late xray", "cine wire glow", "cine glow h", "cine glow v",
      "cine geom", "cine sky", "cine resolve", "cine fog", "cine fog blur h", "cine fog blur v", "cine compose",
      "cine taa", "cine dof", "cine dof seed", "cine mblur", "cine prefilter", "cine down", "cine up",
      "cine tonemap"};
  std::vector<std::string> labels;
  for (const auto& [label, pipeline] : set().render_pipelines) {
    labels.push_back(label);
    EXPECT_TRUE(pipeline) << label;
  }
  EXPECT_EQ(labels, expected);
  // The splat, world and skinning pipelines are not in the labelled table, so the loop above does
  // not reach them.
  EXPECT_TRUE(set().splat);
  EXPECT_EQ(set().world_pipelines.size(), 3u);
  EXPECT_TRUE(set().skinning.pipeline);
  EXPECT_EQ(set().geom_module.label, "cine geom");
  EXPECT_EQ(set().inner_module.entries.count("vs_model"), 1u) << "the inner light repeats the geometry programs";
  EXPECT_EQ(set().dummy.texture.label(), "cine dummy");
  EXPECT_EQ(set().dummy_depth.texture.format(), TextureFormat::Depth32Float);
  EXPECT_EQ(set().no_fx.size(), 65536u);
  // Eighty bytes are twenty floats, the size of the uniform that the material test further down
  // fills.
  EXPECT_EQ(set().dummy_material.size(), 80u);
  EXPECT_EQ(set().vertices.label(), "cine vb");
  EXPECT_EQ(set().indices.label(), "cine ib");
  // A world vertex takes 24 bytes, six floats, as in the shadow test's triangle. The buffer's size
  // therefore pins the vertex count of all base meshes together.
  EXPECT_EQ(set().vertices.size(), 175'697u * 24) << "the eight base meshes";
  // Builds the surface again on the CPU, so the index counts stored in the set are checked against
  // their source and not against copied numbers.
  const cine::WorldSurface surface = cine::build_world_surface();
  for (std::size_t id = 0; id < 8; ++id) EXPECT_EQ(set().shape_draws[id].index_count, surface.draws[id].index_count);
}

// The shadow pipelines draw into a pass that has a depth target and no colour
// target at all, which the layer refuses for a pipeline with colour targets.
TEST_F(CinePipelinesTest, ShadowPipelinesAreDepthOnly) {
  // Identity shadow projection and element transform; a floor row, which is
  // not displaced, shown in full (e.z), so the model shadow draws it too.
  cine::Frame frame;
  cine::Elem floor;
  // Sets the diagonals of both matrices in one go. The other entries are zero by default, so
  // positions pass through unchanged and the triangle's z of 0.5 is the depth expected at the end.
  for (int i = 0; i < 4; ++i) frame.shadow_vp.c[i][i] = floor.m.c[i][i] = 1.0f;
  floor.a = {7.0f, 0.0f, 1.0f, 0.0f};
  floor.e = {0.5f, 1.0f, 1.0f, 0.0f};
  const CineResources r = resources(frame, floor);
  const auto group0 = frame_group(r);
  // Both pipelines are drawn with the same two groups; neither needs a material.
  const auto group1 = plain_io_group(nullptr, set().dummy.view);
  // A triangle over the whole target at depth 0.5, drawn through an identity instance.
  const std::vector<float> world{-1, -1, 0.5f, 0, 0, 0, 3, -1, 0.5f, 0, 0, 0, -1, 3, 0.5f, 0, 0, 0};
  // A model vertex has eight floats where a world vertex has six, hence two more zeros per corner.
  // The corners (-1, -1), (3, -1) and (-1, 3) enclose the whole square from -1 to 1, whose corner
  // (1, 1) lies just on the long edge.
  const std::vector<float> model{-1, -1, 0.5f, 0, 0, 0, 0, 0, 3, -1, 0.5f, 0, 0, 0, 0, 0, -1, 3, 0.5f, 0, 0, 0, 0, 0};
  std::vector<float> instance(24, 0.0f);
  // Steps of five hit floats 0, 5, 10 and 15, the diagonal of the 4 x 4 matrix at the start of the
  // instance. The eight floats after it stay zero.
  for (int i = 0; i < 4; ++i) instance[i * 5] = 1.0f;
  const auto instances = vertex_buffer(instance);
  for (const char* label : {"cine shadow", "cine shadow model"}) {
    const bool is_model = std::string_view(label) == "cine shadow model";
    const auto vertices = vertex_buffer(is_model ? model : world);
    auto depth = make_target(4, 4, TextureFormat::Depth32Float);
    auto depth_view = view_of(depth);
    auto encoder = device_.create_command_encoder();
    // The empty braces are the list of colour targets. A pipeline that declared one would not fit
    // this pass.
    gpu::RenderPassDescriptor pass_desc{label, {}, gpu::RenderPassDepthAttachment{&depth_view}};
    auto pass = encoder.begin_render_pass(pass_desc);
    pass.set_pipeline(set().pipeline(cine::pipeline_labelled(label)));
    pass.set_bind_group(0, group0);
    pass.set_bind_group(1, group1);
    pass.set_vertex_buffer(0, vertices);
    pass.set_vertex_buffer(1, instances);
    // The model pipeline reads a third vertex buffer, and no_fx fills that slot for a model
    // without effect data. The world pipeline has just the first two.
    if (is_model) pass.set_vertex_buffer(2, set().no_fx);
    pass.draw(3);
    pass.end();
    submit(encoder);
    const auto bytes = read_bytes(depth);
    // The triangle covers every texel, so the first one speaks for the whole image.
    float first = 0.0f;
    std::memcpy(&first, bytes.data(), sizeof first);
    EXPECT_NEAR(first, 0.5f, 1e-3f) << label;
  }
}

// Builds the two effect pipelines from a module holding nothing but the "vfx" programs. This would
// fail if either of them relied on an entry point from another module.
TEST_F(CinePipelinesTest, TheEffectModuleStandsAlone) {
  cine::CineModule vfx{"vfx", {}};
  for (const auto& program : cine::CineSources::builtin().compiled) {
    if (program.module != "vfx") continue;
    // Entries are keyed by entry point name, the key by which create_pipeline looks up the vertex
    // and fragment programs.
    vfx.entries.emplace(std::string(program.entry), must(device_.create_shader_module({"vfx", program.spirv})));
  }
  for (auto [label, vertex, fragment] : {std::tuple{"vfx draw", "vs_quad", "fs_vfx"}, {"vfx copy", "vs_full", "fs_copy"}}) {
    std::vector<cine::CineTarget> targets{{TextureFormat::Rgba16Float, render::cine::blend::premultiplied()}};
    // "vfx draw" writes a second target, a single channel blended by minimum, while "vfx copy" has
    // the colour target alone. The target list must agree with what the fragment program writes.
    if (std::string_view(label) == "vfx draw") targets.push_back({TextureFormat::R16Float, render::cine::blend::min()});
    EXPECT_TRUE(must(cine::create_pipeline(device_, {label, &vfx, &set().vfx, vertex, fragment, {}, targets, {}})))
        << label;
  }
  // Asks for vs_model, which this module lacks. The result is kept as it is, not passed through
  // must, because the error is what is being tested: it has to name the pipeline, the entry point
  // and the module.
  auto borrowed = cine::create_pipeline(
      device_, {"vfx model", &vfx, &set().vfx, "vs_model", "fs_copy", {}, {{TextureFormat::Rgba16Float, {}}}, {}});
  ASSERT_FALSE(borrowed);
  EXPECT_EQ(borrowed.error(), "pipeline vfx model: no entry point vs_model in vfx");
}

// Draws the probe over one texel with the given material and returns what it read.
class FrameBindGroupTest : public CinePipelinesTest {
 protected:
  // Binds the material through the same "cine io" group as a real pass and lets a fragment program
  // write what it sees into one texel. The four channels returned are the four things it read.
  std::vector<float> probe(const render::models::PartViews* material) {
    cine::CineModule module{"probe", {}};
    // The vertex program is borrowed from the post module; only the fragment program is the
    // probe's own.
    module.entries.emplace("vs_full", set().post_module.entry("vs_full"));
    module.entries.emplace("fs_probe", must(device_.create_shader_module({"probe", probe_shaders::io_probe_frag()})));
    auto pipeline = must(cine::create_pipeline(
        device_, {"probe", &module, &set().geometry, "vs_full", "fs_probe", {}, {{TextureFormat::Rgba16Float, {}}}, {}}));
    // Every view of the pass holds ones: what reads as zero came from elsewhere.
    auto ones = make_target(1, 1);
    write_half(ones, std::vector<float>{1, 1, 1, 1});
    const CineResources r = resources();
    const auto group0 = frame_group(r);
    const auto group1 = plain_io_group(material, view_of(ones));
    auto target = make_target(1, 1);
    auto target_view = view_of(target);
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_render_pass({"probe", {{&target_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group0);
    pass.set_bind_group(1, group1);
    pass.draw(3);
    pass.end();
    submit(encoder);
    return read_half(target);
  }
};

TEST_F(FrameBindGroupTest, WithoutAMaterialTheDummiesAreBound) {
  // The pass views hold ones, so a zero in a channel can't have come from them: the dummy textures
  // and the dummy uniform were read.
  EXPECT_EQ(probe(nullptr), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(FrameBindGroupTest, AMaterialBindsItsLastThreeTexturesAndItsUniform) {
  render::models::PartViews material;
  // Five different reds tell the textures apart. They are sums of powers of two and survive the
  // half-float target exactly, so the results can be compared for equality.
  const float reds[] = {0.125f, 0.25f, 0.5f, 0.75f, 0.875f};
  for (std::size_t i = 0; i < 5; ++i) {
    auto texture = make_target(1, 1);
    write_half(texture, std::vector<float>{reds[i], 0, 0, 1});
    material.textures[i] = {texture, view_of(texture), 0};
  }
  std::array<float, 20> uniform{};
  uniform[0] = 0.375f;
  material.material = uniform_with(std::as_bytes(std::span(uniform)));
  // The reds of textures 2, 3 and 4 fill the first three channels and the uniform's first float
  // the last. A shift by one texture would give 0.25, 0.5 and 0.75.
  EXPECT_EQ(probe(&material), (std::vector<float>{0.5f, 0.75f, 0.875f, 0.375f}));
}

class CinematicScenesTest : public RenderGpuTest {};

// Walks one renderer through a classic scene and three cinematic ones, watching both the pipeline
// set and the buffers of the slot the first cinematic scene took.
TEST_F(CinematicScenesTest, TheSetIsBuiltOnceForEveryCinematicScene) {
  test_support::TempDir dir;
  render::RendererCore renderer = must(render::RendererCore::create(gpu(), 8, 8, {.cine_share = cine_share()}));
  const auto classic = frame_scenes::scene_of({frame_scenes::field(2)});
  // Guards the premise: were this scene cinematic, the checks after it would say nothing about
  // classic scenes.
  ASSERT_FALSE(classic.cinematic());
  ASSERT_TRUE(renderer.set_scene(gpu(), classic, dir.path(), 0.0f));
  EXPECT_FALSE(renderer.has_cine_pipelines()) << "a classic scene needs no cinematic pipelines";
  EXPECT_FALSE(renderer.slot(renderer.shown()).cine);

  const auto first = frame_scenes::scene_of({core::text::Text::from_word("ONE")});
  const auto second = frame_scenes::scene_of({core::text::Text::from_word("TWO")});
  ASSERT_TRUE(first.cinematic());
  ASSERT_TRUE(renderer.set_scene(gpu(), first, dir.path(), 0.0f));
  ASSERT_TRUE(renderer.has_cine_pipelines());
  const CinePipelines* built = must(renderer.ensure_cine_pipelines(gpu()));
  // Keeps a pipeline handle next to the pointer. A set rebuilt in place would leave the address as
  // it was, but not the pipeline.
  const gpu::ComputePipeline splat = built->splat;
  const std::uint32_t first_slot = renderer.shown();
  const auto& slot = renderer.slot(first_slot);
  ASSERT_TRUE(slot.cine);
  EXPECT_EQ(slot.cine->frame.label(), "cine frame");
  // A copy of the handle, not a reference into the slot, so that it still names the first buffer
  // if the slot's own were replaced.
  const gpu::Buffer first_frame = slot.cine->frame;

  ASSERT_TRUE(renderer.set_scene(gpu(), second, dir.path(), 1.0f));
  EXPECT_EQ(must(renderer.ensure_cine_pipelines(gpu()))->splat, splat) << "the second scene found the set built";
  ASSERT_TRUE(renderer.slot(renderer.shown()).cine);
  EXPECT_NE(renderer.shown(), first_slot) << "a cinematic scene on screen is crossfaded from, not replaced";
  // Setting the first scene again makes a third cinematic change. The slot used first must come
  // out of it with the frame buffer it had, not a new one.
  ASSERT_TRUE(renderer.set_scene(gpu(), first, dir.path(), 0.0f));
  ASSERT_TRUE(renderer.slot(first_slot).cine);
  EXPECT_EQ(renderer.slot(first_slot).cine->frame, first_frame) << "a slot keeps its buffers";
  const CinePipelines& ensured = *must(renderer.ensure_cine_pipelines(gpu()));
  EXPECT_EQ(&ensured, built);
  EXPECT_EQ(ensured.splat, splat);
}

// Here the set is asked for directly, before any scene. The scene set afterwards must use that
// same set.
TEST_F(CinematicScenesTest, TheFirstNeedBuildsTheSetAndLaterNeedsReuseIt) {
  render::RendererCore renderer = must(render::RendererCore::create(gpu(), 8, 8, {.cine_share = cine_share()}));
  // This holds even when an earlier test has filled the share, because a renderer takes the set at
  // its first need and not at creation.
  EXPECT_FALSE(renderer.has_cine_pipelines());
  const CinePipelines* built = must(renderer.ensure_cine_pipelines(gpu()));
  const gpu::ComputePipeline splat = built->splat;
  EXPECT_TRUE(renderer.has_cine_pipelines());
  EXPECT_EQ(must(renderer.ensure_cine_pipelines(gpu())), built);
  EXPECT_EQ(must(renderer.ensure_cine_pipelines(gpu()))->splat, splat);
  test_support::TempDir dir;
  ASSERT_TRUE(renderer.set_scene(gpu(), frame_scenes::scene_of({core::text::Text::from_word("ZZ")}), dir.path(), 0.0f));
  EXPECT_EQ(must(renderer.ensure_cine_pipelines(gpu()))->splat, splat);
}

}  // namespace
}  // namespace render_test
