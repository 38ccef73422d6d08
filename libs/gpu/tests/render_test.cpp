// Render pipelines: full-screen triangles, blending, winding, depth and 4x MSAA.
#include <array>
#include <cmath>

#include "gpu_fixture.hpp"
#include "gpu_test/shaders.hpp"

namespace gpu_test {
namespace {

using enum gpu::BufferUsageBit;
using gpu::BlendFactor;
using gpu::BlendOperation;

// These tests draw into small offscreen textures, read the pixels back and compare them with
// values worked out by hand. The Render fixture makes the shared layouts; its helpers build a
// uniform bind group and a pipeline, and draw() records one clear-and-draw pass and submits it,
// after which download() supplies the bytes. Tests that need depth, a single mip or indexed
// drawing record their own pass. Pixel checks use top-left origin indexing, (y * width + x) * 4.
// Params is the 32-byte uniform block: a colour, then a vector whose first element sets the depth
// in the depth test.
struct Params {
  float color[4];
  float depth[4];
};

class Render : public GpuTest {
 protected:
  // The base SetUp runs first because device_, used by the calls below, belongs to the base
  // fixture.
  void SetUp() override {
    GpuTest::SetUp();
    // Binding 0 is visible to both stages, so one group can serve the vertex and the fragment
    // shader. params_group() builds against this same layout, and the two have to stay in step.
    params_layout_ = must(device_.create_bind_group_layout(
        {"params", {{0, gpu::ShaderStageBit::Vertex | gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}}}}));
    params_pipeline_layout_ = must(device_.create_pipeline_layout({"params", {&params_layout_}}));
    // For pipelines that read no resources. Tests using it pass a null group to draw().
    empty_layout_ = must(device_.create_pipeline_layout({"empty", {}}));
  }

  // A bind group over a fresh uniform buffer holding `params`.
  gpu::BindGroup params_group(const Params& params) {
    // This handle is a local and ends when the function returns, while the returned group is still
    // to be drawn with. The tests therefore depend on the bind group keeping the buffer alive.
    // CopyDst is there for the queue write.
    auto buffer = make_buffer(sizeof(Params), Uniform | CopyDst);
    // The span treats the struct as one element, so as_bytes covers the whole of it: eight floats,
    // 32 bytes.
    must(queue_.write_buffer(buffer, 0, std::as_bytes(std::span(&params, 1))));
    return must(device_.create_bind_group({"params", &params_layout_, {{0, gpu::BufferBinding{.buffer = &buffer}}}}));
  }

  // Builds a pipeline with one colour target from two SPIR-V word spans. The descriptor holds
  // pointers to the local shader modules and to `layout`, which need to live only until
  // create_render_pipeline returns.
  gpu::RenderPipeline pipeline(std::span<const std::uint32_t> vs, std::span<const std::uint32_t> fs,
                               const gpu::PipelineLayout& layout, gpu::ColorTargetState target,
                               std::function<void(gpu::RenderPipelineDescriptor&)> adjust = {}) {
    auto vertex = shader(vs, "vertex");
    auto fragment = shader(fs, "fragment");
    gpu::RenderPipelineDescriptor d;
    d.label = "test";
    d.layout = &layout;
    // No vertex buffers by default, matching draw(), which binds none. A test that feeds vertices
    // has to fill this list through `adjust`.
    d.vertex = {&vertex, "main", {}};
    d.fragment = gpu::FragmentState{&fragment, "main", {target}};
    // Runs last, so a test can override any default set above, such as culling, depth, vertex
    // buffers or sample count. The default argument is an empty std::function, which tests false
    // and is skipped.
    if (adjust) adjust(d);
    return must(device_.create_render_pipeline(d));
  }

  // Clears `texture` to `clear`, draws 3 vertices with the pipeline and group (if any).
  void draw(const gpu::Texture& texture, gpu::Color clear, const gpu::RenderPipeline& pipeline,
            const gpu::BindGroup* group, const gpu::TextureView* resolve = nullptr) {
    auto view = view_of(texture);
    auto encoder = device_.create_command_encoder();
    // The clear supplies the background that tests compare against or blend over. When `resolve`
    // is given, `texture` has to be multisampled, and its samples are resolved into that view when
    // the pass ends.
    auto pass = encoder.begin_render_pass(
        {"draw", {{&view, resolve, gpu::LoadOp::Clear, gpu::StoreOp::Store, clear}}, {}, {}});
    pass.set_pipeline(pipeline);
    // Null is only right for a pipeline whose layout has no bind groups.
    if (group) pass.set_bind_group(0, *group);
    pass.draw(3);
    // The pass has to end before the encoder can be finished and submitted.
    pass.end();
    submit(encoder);
  }

  // Members are destroyed in reverse order, so this layout outlives the pipeline layout made from
  // it.
  gpu::BindGroupLayout params_layout_;
  gpu::PipelineLayout params_pipeline_layout_;
  gpu::PipelineLayout empty_layout_;
};

// The fragment shader writes its interpolated uv, so each texel shows where it was sampled. In the
// 4x2 target the pixel at x = 3, y = 1 should hold (3.5 / 4, 1.5 / 2) = (0.875, 0.75).
TEST_F(Render, FullScreenTriangleWritesUvAtPixelCentres) {
  // Float channels keep the uv unrounded. With 8 bits a step is about 0.004, far coarser than the
  // 1e-5 tolerance below.
  auto target = make_texture(4, 2, gpu::TextureFormat::Rgba32Float);
  auto p = pipeline(shaders::fullscreen_vert(), shaders::uv_frag(), empty_layout_, {.format = gpu::TextureFormat::Rgba32Float});
  draw(target, {}, p, nullptr);
  auto bytes = download(target);
  // An ASSERT, because the loops below index by this size: 8 texels of 16 bytes.
  ASSERT_EQ(bytes.size(), 4u * 2u * 16u);
  std::vector<float> texels(bytes.size() / 4);
  // Copying into real floats avoids reading a byte buffer through a float pointer.
  std::memcpy(texels.data(), bytes.data(), bytes.size());
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) {
      // Four floats per texel, rows packed tightly: x = 3, y = 1 starts at float (1 * 4 + 3) * 4 =
      // 28.
      const float* texel = &texels[(y * 4 + x) * 4];
      // Top-left is uv (0, 0): row 0 is the top of the picture.
      EXPECT_NEAR(texel[0], (x + 0.5f) / 4.0f, 1e-5) << x << "," << y;
      EXPECT_NEAR(texel[1], (y + 0.5f) / 2.0f, 1e-5) << x << "," << y;
      EXPECT_EQ(texel[3], 1.0f);
    }
  }
}

// One row of the blend table. `expected` holds fractions from 0 to 1, which the test scales by
// 255.
struct BlendCase {
  const char* name;
  gpu::BlendState blend;
  std::array<double, 4> expected;  // for source (0.8, 0.2, 0.4, 0.5) over destination (0.2, 0.6, 0.4, 1.0)
};

// Draws one source colour over one destination with different blend states. The clear colour acts
// as the destination, so a single draw per case is enough.
TEST_F(Render, BlendTable) {
  const gpu::Color destination{0.2, 0.6, 0.4, 1.0};
  const Params source{{0.8f, 0.2f, 0.4f, 0.5f}, {0, 0, 0, 0}};
  // Expected values are written as the blend sum, source * factor + destination * factor. Screen
  // green is 0.2 + 0.6 * (1 - 0.2) = 0.68, and additive red reaches 0.8 + 0.2 = 1.0. Min and max
  // compare the plain colours without applying factors, so min alpha is min(0.5, 1.0) = 0.5. A
  // change to the source or destination means reworking every row.
  const BlendCase cases[] = {
      {"alpha",
       {{BlendOperation::Add, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha},
        {BlendOperation::Add, BlendFactor::One, BlendFactor::OneMinusSrcAlpha}},
       {0.8 * 0.5 + 0.2 * 0.5, 0.2 * 0.5 + 0.6 * 0.5, 0.4, 0.5 + 1.0 * 0.5}},
      {"screen",
       {{BlendOperation::Add, BlendFactor::One, BlendFactor::OneMinusSrc},
        {BlendOperation::Add, BlendFactor::One, BlendFactor::OneMinusSrcAlpha}},
       {0.8 + 0.2 * 0.2, 0.2 + 0.6 * 0.8, 0.4 + 0.4 * 0.6, 1.0}},
      {"additive",
       {{BlendOperation::Add, BlendFactor::One, BlendFactor::One},
        {BlendOperation::Add, BlendFactor::Zero, BlendFactor::One}},
       {1.0, 0.8, 0.8, 1.0}},
      {"min",
       {{BlendOperation::Min, BlendFactor::One, BlendFactor::One},
        {BlendOperation::Min, BlendFactor::One, BlendFactor::One}},
       {0.2, 0.2, 0.4, 0.5}},
      {"max",
       {{BlendOperation::Max, BlendFactor::One, BlendFactor::One},
        {BlendOperation::Max, BlendFactor::One, BlendFactor::One}},
       {0.8, 0.6, 0.4, 1.0}},
      {"fill (destination times source)",
       {{BlendOperation::Add, BlendFactor::Dst, BlendFactor::Src},
        {BlendOperation::Add, BlendFactor::Zero, BlendFactor::One}},
       {0.2 * 0.8 + 0.8 * 0.2, 0.6 * 0.2 + 0.2 * 0.6, 0.4 * 0.4 * 2, 1.0}},
  };
  // The source never changes, so the group is made once and shared by the cases.
  auto group = params_group(source);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new target per case, so no blend result leaks into the next. Its format has to match the
    // one given to the pipeline.
    auto target = make_texture(2, 2);
    auto p = pipeline(shaders::solid_vert(), shaders::solid_frag(), params_pipeline_layout_,
                      {.format = gpu::TextureFormat::Rgba8Unorm, .blend = c.blend});
    draw(target, destination, p, &group);
    auto pixels = download(target);
    // The triangle covers the target with one colour, so the first pixel stands for the rest:
    // bytes 0 to 3 are its channels.
    for (int channel = 0; channel < 4; ++channel) {
      // The destination is stored in 8 bits before blending, so allow two steps.
      EXPECT_NEAR(pixels[channel], c.expected[channel] * 255.0, 2.0) << "channel " << channel;
    }
  }
}

// Draws the same triangle twice with back faces culled and only the meaning of "front" changed. It
// appears when counter-clockwise is front and vanishes when clockwise is, which fixes both the
// winding rule and the direction of y.
TEST_F(Render, CounterClockwiseIsFrontInWebGpuClipSpace) {
  struct Case {
    gpu::FrontFace front;
    bool drawn;
  } cases[] = {{gpu::FrontFace::Ccw, true}, {gpu::FrontFace::Cw, false}};
  for (auto c : cases) {
    auto target = make_texture(4, 4);
    auto p = pipeline(shaders::half_vert(), shaders::white_frag(), empty_layout_, {.format = gpu::TextureFormat::Rgba8Unorm},
                      [&](auto& d) {
                        // Culling is what makes winding visible; without it both cases would draw.
                        d.primitive.cull_mode = gpu::CullMode::Back;
                        d.primitive.front_face = c.front;
                      });
    // Opaque black, so a culled triangle leaves red at 0 where a drawn one gives 255.
    draw(target, {0, 0, 0, 1}, p, nullptr);
    auto pixels = download(target);
    // The bottom-left pixel lies inside the lower-left half.
    EXPECT_EQ(pixels[(3 * 4 + 0) * 4], c.drawn ? 255 : 0);
    // The top-right pixel never does.
    EXPECT_EQ(pixels[(0 * 4 + 3) * 4], 0);
  }
}

// First checks that a farther draw is rejected and the nearer depth is kept, then that a depth
// bias changes the stored value. Both halves reuse the same colour and depth textures.
TEST_F(Render, DepthTestKeepsTheNearerDrawAndBiasMovesIt) {
  auto color = make_texture(2, 2);
  auto color_view = view_of(color);
  // CopySrc is needed because the depth values are downloaded later.
  gpu::TextureDescriptor dd{"depth", {2, 2, 1}, 1, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Depth32Float,
                            gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc, {}};
  auto depth = must(device_.create_texture(dd));
  auto depth_view = view_of(depth);
  // The two pipelines differ only in their bias, so a change in stored depth can come from nothing
  // else.
  auto make = [&](std::int32_t bias) {
    return pipeline(shaders::solid_vert(), shaders::solid_frag(), params_pipeline_layout_,
                    {.format = gpu::TextureFormat::Rgba8Unorm}, [&](auto& d) {
                      // Less with depth writes on: a fragment passes only if it is strictly nearer
                      // than the stored value, and then replaces it.
                      d.depth = gpu::DepthState{.format = gpu::TextureFormat::Depth32Float, .depth_write_enabled = true, .depth_compare = gpu::CompareFunction::Less, .depth_bias = bias};
                    });
  };
  auto plain = make(0);
  // Red at depth 0.5 and green at 0.7. The colours tell which draw won.
  auto near = params_group({{1, 0, 0, 1}, {0.5f, 0, 0, 0}});
  auto far = params_group({{0, 1, 0, 1}, {0.7f, 0, 0, 0}});
  auto encoder = device_.create_command_encoder();
  // Depth is cleared to 1.0, the far end, so the first draw passes: 0.5 < 1.0.
  auto pass = encoder.begin_render_pass({"depth",
                                         {{&color_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}},
                                         gpu::RenderPassDepthAttachment{&depth_view, gpu::LoadOp::Clear,
                                                                        gpu::StoreOp::Store, 1.0f, false},
                                         {}});
  pass.set_pipeline(plain);
  // The near draw has to come first. Drawn second, it would cover the far one anyway and the
  // rejection would go untested.
  pass.set_bind_group(0, near);
  pass.draw(3);
  // Swapping the group changes both colour and depth; the pipeline stays bound.
  pass.set_bind_group(0, far);
  pass.draw(3);  // behind: rejected
  pass.end();
  submit(encoder);
  auto pixels = download(color);
  // Red is kept and green is absent, because 0.7 < 0.5 fails.
  EXPECT_EQ(pixels[0], 255);
  EXPECT_EQ(pixels[1], 0);
  auto depths = download(depth);
  float stored = 0;
  // The texel is one 32-bit float, so its four bytes are copied straight into `stored`.
  std::memcpy(&stored, depths.data(), 4);
  EXPECT_FLOAT_EQ(stored, 0.5f);

  // A constant bias pushes the stored depth back.
  auto biased = make(100000);
  auto again = device_.create_command_encoder();
  // Clearing the depth again matters: against the 0.5 left by the first pass, the biased value
  // near 0.506 would fail Less and the old depth would stay.
  auto biased_pass = again.begin_render_pass({"bias",
                                              {{&color_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}},
                                              gpu::RenderPassDepthAttachment{&depth_view, gpu::LoadOp::Clear,
                                                                             gpu::StoreOp::Store, 1.0f, false},
                                              {}});
  biased_pass.set_pipeline(biased);
  biased_pass.set_bind_group(0, near);
  biased_pass.draw(3);
  biased_pass.end();
  submit(again);
  std::memcpy(&stored, download(depth).data(), 4);
  // The lower bound rules out an unbiased 0.5; the upper one leaves room for implementations whose
  // bias unit differs.
  EXPECT_GT(stored, 0.5001f);
  EXPECT_LT(stored, 0.6f);
}

// Draws the half-covering triangle into a 4-sample texture, resolves it to a plain one and looks
// for intermediate values along the diagonal.
TEST_F(Render, FourTimesMultisamplingResolvesSmoothEdges) {
  // One mip and four samples. There is no CopySrc, because the resolved texture is what gets read
  // back.
  gpu::TextureDescriptor msaa{"msaa", {8, 8, 1}, 1, 4, gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8Unorm,
                              gpu::TextureUsageBit::RenderAttachment, {}};
  auto samples = must(device_.create_texture(msaa));
  auto resolved = make_texture(8, 8);
  auto resolved_view = view_of(resolved);
  // The pipeline's sample count has to equal that of the attachment, 4 here.
  auto p = pipeline(shaders::half_vert(), shaders::white_frag(), empty_layout_, {.format = gpu::TextureFormat::Rgba8Unorm},
                    [](auto& d) { d.multisample.count = 4; });
  draw(samples, {0, 0, 0, 1}, p, nullptr, &resolved_view);
  auto pixels = download(resolved);
  int partial = 0;
  // Counts pixels whose red is neither 0 nor 255. An edge pixel with two of its four samples
  // covered resolves to about 128.
  for (std::size_t i = 0; i < pixels.size(); i += 4) partial += pixels[i] > 0 && pixels[i] < 255;
  EXPECT_GT(partial, 0) << "the diagonal edge should be partly covered";
  // Byte offsets 224 and 28 are the two corners away from the diagonal, where coverage is full or
  // nil.
  EXPECT_EQ(pixels[(7 * 8 + 0) * 4], 255);  // bottom-left: inside
  EXPECT_EQ(pixels[(0 * 8 + 7) * 4], 0);    // top-right: outside
}

// Covers two ways of reading a texture in a shader: plain sampling, which has to return the
// uploaded bytes, and a depth comparison, which gives pass or fail.
TEST_F(Render, SamplesAnUploadedTextureAndComparesDepth) {
  // A 2x2 picture sampled with a nearest sampler comes back as it went in.
  auto picture = make_texture(2, 2);
  // All 16 values differ, so a swapped channel, column or row would show.
  const std::uint8_t texels[16] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160};
  // The layout is offset 0, 8 bytes per row (two texels of 4) and 2 rows.
  must(queue_.write_texture({.texture = &picture}, bytes(texels), {0, 8, 2}, {2, 2, 1}));
  auto layout = must(device_.create_bind_group_layout(
      {"sample",
       {{0, gpu::ShaderStageBit::Fragment, gpu::TextureBindingLayout{}},
        {1, gpu::ShaderStageBit::Fragment, gpu::SamplerBindingLayout{}}}}));
  auto pl = must(device_.create_pipeline_layout({"sample", {&layout}}));
  auto sampler = must(device_.create_sampler());
  auto view = view_of(picture);
  auto group = must(device_.create_bind_group({"sample", &layout, {{0, &view}, {1, &sampler}}}));
  // Same size as the picture, so pixel centres fall on texel centres and each pixel reads exactly
  // one texel.
  auto target = make_texture(2, 2);
  auto p = pipeline(shaders::fullscreen_vert(), shaders::sample_frag(), pl, {.format = gpu::TextureFormat::Rgba8Unorm});
  draw(target, {}, p, &group);
  auto pixels = download(target);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), std::begin(texels)));

  // A comparison sampler against a depth target cleared to 0.5.
  gpu::TextureDescriptor dd{"shadow", {2, 2, 1}, 1, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Depth32Float,
                            gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding, {}};
  auto depth = must(device_.create_texture(dd));
  auto depth_view = view_of(depth);
  {
    // A pass with no colour attachment and no draw: its load operation alone writes 0.5 into the
    // depth texture.
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_render_pass(
        {"clear depth", {}, gpu::RenderPassDepthAttachment{&depth_view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 0.5f, false}, {}});
    pass.end();
    submit(encoder);
  }
  // The depth sample type and the comparison sampler go together; the shader gets the result of
  // the test rather than the stored depth.
  auto shadow_layout = must(device_.create_bind_group_layout(
      {"shadow",
       {{0, gpu::ShaderStageBit::Fragment, gpu::TextureBindingLayout{.sample_type = gpu::TextureSampleType::Depth}},
        {1, gpu::ShaderStageBit::Fragment, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Comparison}},
        {2, gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{}}}}));
  auto shadow_pl = must(device_.create_pipeline_layout({"shadow", {&shadow_layout}}));
  gpu::SamplerDescriptor sd;
  // The reference is the left operand: the test is reference < stored depth.
  sd.compare = gpu::CompareFunction::Less;
  auto compare = must(device_.create_sampler(sd));
  auto shadow_pipeline = pipeline(shaders::fullscreen_vert(), shaders::shadow_frag(), shadow_pl, {.format = gpu::TextureFormat::Rgba8Unorm});
  // 0.25 < 0.5 passes and gives 255; 0.75 < 0.5 fails and gives 0.
  for (float reference : {0.25f, 0.75f}) {
    // The reference is padded with zeros to 16 bytes, the size of the buffer made below.
    const float data[4] = {reference, 0, 0, 0};
    auto buffer = make_buffer(16, Uniform | CopyDst);
    must(queue_.write_buffer(buffer, 0, bytes(data)));
    auto shadow_group = must(device_.create_bind_group(
        {"shadow", &shadow_layout, {{0, &depth_view}, {1, &compare}, {2, gpu::BufferBinding{.buffer = &buffer}}}}));
    auto out = make_texture(2, 2);
    draw(out, {}, shadow_pipeline, &shadow_group);
    // Less: passes when the reference is below the stored 0.5.
    EXPECT_EQ(download(out)[0], reference < 0.5f ? 255 : 0) << reference;
  }
}

// Renders mip 1 while sampling mip 0 of the same texture, the basic step of building a mip chain
// on the GPU.
TEST_F(Render, DrawsOneMipFromTheMipAbove) {
  gpu::TextureDescriptor d{"chain", {4, 4, 1}, 2, 1, gpu::TextureDimension::D2, gpu::TextureFormat::Rgba8Unorm,
                           gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::TextureBinding |
                               gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::CopySrc,
                           {}};
  auto chain = must(device_.create_texture(d));
  // One value throughout, so any averaging of the 4x4 level has to give 200 again.
  std::vector<std::uint8_t> top(4 * 4 * 4, 200);
  must(queue_.write_texture({.texture = &chain}, bytes(top), {0, 16, 4}, {4, 4, 1}));
  gpu::TextureViewDescriptor level;
  // Each view covers a single mip. The sampled and the rendered level must not overlap within a
  // pass, so the two views are kept apart.
  level.mip_level_count = 1;
  auto source = must(chain.create_view(level));
  // The descriptor is reused: only the base level changes, and the view already created is
  // unaffected.
  level.base_mip_level = 1;
  auto destination = must(chain.create_view(level));

  auto layout = must(device_.create_bind_group_layout(
      {"sample",
       {{0, gpu::ShaderStageBit::Fragment, gpu::TextureBindingLayout{}},
        {1, gpu::ShaderStageBit::Fragment, gpu::SamplerBindingLayout{}}}}));
  auto pl = must(device_.create_pipeline_layout({"sample", {&layout}}));
  gpu::SamplerDescriptor linear;
  linear.mag_filter = linear.min_filter = gpu::FilterMode::Linear;
  auto sampler = must(device_.create_sampler(linear));
  auto group = must(device_.create_bind_group({"sample", &layout, {{0, &source}, {1, &sampler}}}));
  auto p = pipeline(shaders::fullscreen_vert(), shaders::sample_frag(), pl, {.format = gpu::TextureFormat::Rgba8Unorm});
  auto encoder = device_.create_command_encoder();
  // Recorded by hand because draw() takes a texture and makes its own view, whereas this
  // attachment has to be mip 1 alone.
  auto pass = encoder.begin_render_pass({"mip", {{&destination, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}});
  pass.set_pipeline(p);
  pass.set_bind_group(0, group);
  pass.draw(3);
  pass.end();
  submit(encoder);
  auto mip1 = must(gpu::download_texture(device_, chain, 1));
  // Mip 1 of a 4x4 texture is 2x2, 16 bytes in RGBA.
  ASSERT_EQ(mip1.size(), 2u * 2u * 4u);
  for (auto value : mip1) EXPECT_EQ(static_cast<int>(value), 200);
}

// Combines vertex and index buffers, instancing and a dynamic uniform offset in one draw. An error
// in any of them leaves some pixel not blue.
TEST_F(Render, IndexedInstancedDrawWithDynamicOffsets) {
  // A quad over the left half of the target, drawn as two instances: the
  // second moves right by one clip unit and so covers the right half.
  const float positions[] = {-1, -1, 0, -1, 0, 1, -1, 1};
  // Two triangles share the diagonal from corner 0 to corner 2. Six 16-bit indices take 12 bytes.
  const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
  auto vertices = make_buffer(sizeof positions, Vertex | CopyDst);
  auto index = make_buffer(sizeof indices, Index | CopyDst);
  must(queue_.write_buffer(vertices, 0, bytes(positions)));
  must(queue_.write_buffer(index, 0, bytes(indices)));
  // Two parameter records 256 bytes apart; the draw picks the second.
  std::vector<float> records(128, 0.0f);
  records[0] = 1.0f;               // red in the first
  // Float 64 is byte 256, the start of the second record; +2 is its blue channel.
  records[64 + 2] = 1.0f;          // blue in the second
  records[3] = records[67] = 1.0f;
  auto uniforms = make_buffer(records.size() * 4, Uniform | CopyDst);
  must(queue_.write_buffer(uniforms, 0, bytes(records)));
  auto layout = must(device_.create_bind_group_layout(
      {"dynamic",
       {{0, gpu::ShaderStageBit::Fragment, gpu::BufferBindingLayout{.has_dynamic_offset = true}}}}));
  auto pl = must(device_.create_pipeline_layout({"dynamic", {&layout}}));
  // The binding sees only 32 bytes. The dynamic offset is added to its base of 0, so the shader
  // reads bytes 256 to 287 of the 512-byte buffer.
  auto group = must(device_.create_bind_group({"dynamic", &layout, {{0, gpu::BufferBinding{&uniforms, 0, 32}}}}));
  auto p = pipeline(shaders::position_vert(), shaders::solid_frag(), pl, {.format = gpu::TextureFormat::Rgba8Unorm},
                    [](auto& d) {
                      // One buffer with a stride of 8 bytes, holding a pair of floats at offset 0
                      // for shader location 0.
                      d.vertex.buffers = {{8, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x2, 0, 0}}}};
                    });
  auto target = make_texture(4, 2);
  auto view = view_of(target);
  auto encoder = device_.create_command_encoder();
  auto pass = encoder.begin_render_pass({"indexed", {{&view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, {}, {}});
  pass.set_pipeline(p);
  // Dynamic offsets have to be a multiple of the device's uniform alignment, for which 256 is the
  // WebGPU default limit.
  const std::uint32_t offset = 256;
  pass.set_bind_group(0, group, std::span(&offset, 1));
  pass.set_vertex_buffer(0, vertices);
  pass.set_index_buffer(index, gpu::IndexFormat::Uint16);
  // Six indices, two instances.
  pass.draw_indexed(6, 2);
  pass.end();
  submit(encoder);
  auto pixels = download(target);
  // Red would mean the offset was ignored and the first record used; blue at 0 would mean an
  // uncovered pixel, such as the right half without the second instance.
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    EXPECT_EQ(pixels[i], 0) << i;
    EXPECT_EQ(pixels[i + 2], 255) << i;
  }
}

}  // namespace
}  // namespace gpu_test
