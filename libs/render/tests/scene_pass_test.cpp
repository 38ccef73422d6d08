// The scene pipelines drawing into an HDR target the way the frame encoding
// does: the sky, lit instanced meshes with screen-door coverage, and
// additive particles. Expected values are worked out from the shading rules.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include "render/detail/classic/buffers.hpp"
#include "render/detail/models/upload.hpp"
#include "render_gpu_fixture.hpp"
#include "shader_formulas.hpp"

namespace render_test {
namespace {

namespace models = render::models;
using render::Frame;
using render::Instance;
using render::ParticleU;
using Float3 = std::array<float, 3>;

// Side of the square targets. Frame.screen, pixel() and expected_pattern() all rely on it, so they
// change together.
constexpr std::uint32_t kSize = 32;

// The hash behind the screen-door pattern, repeated on the CPU. It has to agree with the shader
// bit for bit, and it relies on unsigned 32-bit arithmetic wrapping round.
std::uint32_t pcg(std::uint32_t v) {
  std::uint32_t s = v * 747796405u + 2891336453u;
  std::uint32_t w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
  return (w >> 22u) ^ w;
}
// Dropping the low 8 bits leaves 24, which a float holds exactly. The largest result is 16777215 /
// 16777216, still below 1, so a coverage of 1 keeps every pixel.
float unit(std::uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }

// A camera looking down -z from far away, with an identity projection so
// world x, y are clip x, y and world z is the depth.
Frame far_camera_frame() {
  Frame f;
  f.view_proj = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Seen from 1000 units away, the view direction is almost exactly +z at every pixel of the quad,
  // as cpu_lit_facing assumes.
  f.cam_pos = {0, 0, 1000, 0};
  f.cam_right = {1, 0, 0, 0};
  f.cam_up = {0, 1, 0, 0};
  // The fourth value scales the sky ray's sideways and upward parts; SkyColourAtChosenPixels sets
  // it to 0.8 and uses the same factor in its own rays.
  f.cam_fwd = {0, 0, -1, 1};
  f.bg_horizon = {0, 0, 0, 1};
  f.accent = {0, 0, 0, 1e9f};
  // The key light lies towards +z, the way the quad faces, with intensity 2, the value the
  // lighting tests hand to cpu_lit_facing.
  f.light = {0, 0, 1, 2};
  f.screen = {kSize, kSize, 1, 0};
  return f;
}

// A quad over the whole of clip space, facing +z. Under the identity projection `depth` is the
// value that reaches the depth test. The v coordinate runs downwards, so the top left corner (-1,
// 1) gets uv (0, 0).
models::MeshData screen_quad(float depth, const models::Material& material) {
  models::MeshData mesh;
  for (auto [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
    mesh.vertices.push_back({{x, y, depth}, {0, 0, 1}, {(x + 1) / 2, (1 - y) / 2}});
  }
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.parts = {{material, 0, 6, 0}};
  return mesh;
}

// The first four vectors form an identity transform, so vertices stay where the mesh puts them.
// The fourth component of `color` is the strength of the glow: 0 leaves only lighting, and 4 on
// white lifts a pixel above 3.
Instance identity_instance(std::array<float, 4> color, std::array<float, 4> params) {
  return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, color, params};
}

// Holds the targets and buffers that the draws of one test share. draw() clears the targets, and
// uniforms and instances are rewritten at offset 0 for each image. That works because every draw
// submits its commands and reads the result back before the next one begins.
class ScenePass : public RenderGpuTest {
 protected:
  void SetUp() override {
    // The base class goes first: the device and the pipelines used below come from it.
    RenderGpuTest::SetUp();
    buffers_ = must(render::classic::create_scene_buffers(device_, *pipelines_, kSize, kSize));
    using enum gpu::TextureUsageBit;
    gpu::TextureDescriptor d;
    d.size = {kSize, kSize, 1};
    // Colour and depth attachments must have the sample count the pipelines were built with, or
    // the pass is invalid. The descriptor is reused for the depth texture, which thereby gets the
    // same size, count and usage.
    d.sample_count = pipelines_->sample_count;
    d.label = "msaa";
    d.format = gpu::TextureFormat::Rgba16Float;
    d.usage = RenderAttachment;
    msaa_ = must(device_.create_texture(d));
    d.label = "depth";
    d.format = gpu::TextureFormat::Depth32Float;
    depth_ = must(device_.create_texture(d));
    hdr_ = make_target(kSize, kSize);
  }

  // One scene pass: clear, the sky, then whatever `record` draws.
  std::vector<float> draw(const Frame& frame, float depth_clear,
                          const std::function<void(gpu::RenderPassEncoder&)>& record) {
    // Queue writes take effect before command buffers submitted later, so the pass sees this
    // frame.
    must(queue_.write_buffer(buffers_.frame, 0, std::as_bytes(std::span(&frame, 1))));
    auto msaa_view = view_of(msaa_), hdr_view = view_of(hdr_), depth_view = view_of(depth_);
    auto encoder = device_.create_command_encoder();
    gpu::RenderPassDescriptor pass_d;
    const bool multisampled = pipelines_->sample_count > 1;
    // With multisampling the pass draws into msaa_ and resolves into hdr_. With one sample there
    // is nothing to resolve and a resolve target would be invalid, so it draws straight into hdr_.
    // Either way the image is read from hdr_.
    pass_d.color_attachments = {{multisampled ? &msaa_view : &hdr_view, multisampled ? &hdr_view : nullptr,
                                 gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}};
    pass_d.depth_attachment = gpu::RenderPassDepthAttachment{&depth_view, gpu::LoadOp::Clear, gpu::StoreOp::Store,
                                                             depth_clear};
    auto pass = encoder.begin_render_pass(pass_d);
    // The sky comes first because it ignores the depth buffer and would paint over anything
    // recorded before it. One triangle of three vertices covers the target.
    pass.set_pipeline(pipelines_->bg);
    pass.set_bind_group(0, buffers_.frame_group);
    pass.draw(3);
    record(pass);
    pass.end();
    submit(encoder);
    return read_half(hdr_);
  }

  // `depth` is where the quad lies and `depth_clear` what it is tested against; with the defaults,
  // 0.5 against 1, the quad is visible. The callback may capture locals by reference, since draw()
  // runs it before returning.
  std::vector<float> draw_quad(const Frame& frame, const models::Material& material, const Instance& instance,
                               float depth = 0.5f, float depth_clear = 1.0f) {
    auto model = must(render::models::upload_model(device_, queue_, *pipelines_, screen_quad(depth, material),
                                                        "quad"));
    must(queue_.write_buffer(buffers_.instances, 0, std::as_bytes(std::span(&instance, 1))));
    return draw(frame, depth_clear, [&](gpu::RenderPassEncoder& pass) {
      pass.set_pipeline(pipelines_->mesh);
      pass.set_bind_group(0, buffers_.frame_group);
      // screen_quad has a single part, so its material is group 0 of the model.
      pass.set_bind_group(1, model.material_groups[0]);
      pass.set_vertex_buffer(0, model.vertices);
      pass.set_vertex_buffer(1, buffers_.instances);
      pass.set_index_buffer(model.indices, gpu::IndexFormat::Uint32);
      pass.draw_indexed(6, 1);
    });
  }

  // Rows run from the top, four floats to a pixel: (16, 16) starts at (16 * 32 + 16) * 4 = 2112.
  // Nothing checks the range, so x and y must be below kSize.
  static std::array<float, 4> pixel(const std::vector<float>& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = &image[(std::size_t{y} * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  render::classic::SceneBuffers buffers_;
  gpu::Texture msaa_, depth_, hdr_;
};

// The sky for a unit direction d, of which only the height d[1] matters. Colour goes from horizon
// to top as the height rises from -0.05 to 0.75. The second blend has its edges reversed, so it
// grows as the ray dips, reaching 0.6 of the top colour at -0.6. The accent adds a band that is
// strongest at height 0.
Float3 cpu_sky(const Frame& f, Float3 d) {
  Float3 c;
  for (int i = 0; i < 3; ++i) {
    float v = std::lerp(f.bg_horizon[i], f.bg_top[i], smoothstep(-0.05f, 0.75f, d[1]));
    v = std::lerp(v, 0.6f * f.bg_top[i], smoothstep(0.0f, -0.6f, d[1]));
    c[i] = v + 0.05f * f.accent[i] * std::exp(-7.0f * std::abs(d[1]));
  }
  return c;
}

TEST_F(ScenePass, SkyColourAtChosenPixels) {
  auto frame = far_camera_frame();
  frame.bg_top = {0.2f, 0.4f, 0.8f, 0};
  frame.bg_horizon = {0.9f, 0.5f, 0.1f, 1.0f};
  frame.accent = {0.3f, 0.1f, 0.0f, 1e9f};
  frame.cam_fwd = {0, 0, -1, 0.8f};
  auto image = draw(frame, 1.0f, [](gpu::RenderPassEncoder&) {});
  for (auto [x, y] : {std::pair{0u, 0u}, {16u, 16u}, {5u, 31u}, {31u, 10u}, {20u, 24u}}) {
    // Rays go through pixel centres: x = 16 gives 16.5 / 32 * 2 - 1 = 0.03125. The y axis is
    // flipped because row 0 is the top of the image.
    const float ndc_x = (x + 0.5f) / kSize * 2 - 1, ndc_y = 1 - (y + 0.5f) / kSize * 2;
    Float3 d{ndc_x * 0.8f, ndc_y * 0.8f, -1};
    const float length = std::hypot(d[0], d[1], d[2]);
    for (auto& v : d) v /= length;
    const auto expected = cpu_sky(frame, d);
    const auto got = pixel(image, x, y);
    // The tolerance has a fixed part for dark channels and a relative part for bright ones, as
    // half floats lose precision in proportion to the value.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 2e-3f + 2e-3f * expected[c]) << x << "," << y;
    EXPECT_EQ(got[3], 1.0f);
  }
}

// Facing the key light and the camera: n = v = l = h, so every dot product is 1.
Float3 cpu_lit_facing(Float3 albedo, float roughness, float intensity) {
  const float pi = std::numbers::pi_v<float>;
  const float a = roughness * roughness;
  // The GGX distribution reduces to this when n and h coincide. Roughness 0.5 gives a = 0.25 and D
  // = 1 / (pi * 0.0625), about 5.09.
  const float D = 1 / (pi * a * a);
  // The reflectance of a non-metal, so this function holds only for metallic 0.
  const float f0 = 0.04f;
  // Fresnel is f0 and the shadowing term 1 at this angle, which leaves the 4 of the usual
  // denominator.
  const float specular = D * f0 / 4;
  const float env_diffuse = 0.012f + 0.35f;
  const float env_specular = 0.012f + std::lerp(2.5f, 0.35f, roughness);
  // The widely used analytic fit of the environment BRDF. Its view-dependent power is exp2(-9.28 *
  // n.v), here with n.v = 1.
  const std::array<float, 4> r{1 - roughness, 0.0425f - 0.0275f * roughness, 1.04f - 0.572f * roughness,
                               -0.04f + 0.022f * roughness};
  const float a004 = std::min(r[0] * r[0], std::exp2(-9.28f)) * r[0] + r[1];
  const float env_brdf = f0 * (-1.04f * a004 + r[2]) + (1.04f * a004 + r[3]);
  const Float3 radiance{intensity, 0.97f * intensity, 0.94f * intensity};
  Float3 out;
  for (int c = 0; c < 3; ++c) {
    out[c] = ((1 - f0) * albedo[c] / pi + specular) * radiance[c] + env_diffuse * albedo[c] * 0.6f +
             env_specular * env_brdf;
  }
  return out;
}

TEST_F(ScenePass, MeshPixelLitByTheKeyLight) {
  models::Material m;
  m.base_color = {0.8f, 0.5f, 0.2f, 1};
  m.roughness = 0.5f;
  auto image = draw_quad(far_camera_frame(), m, identity_instance({1, 1, 1, 0}, {0, 0, 0, 0}));
  const auto expected = cpu_lit_facing({0.8f, 0.5f, 0.2f}, 0.5f, 2.0f);
  const auto got = pixel(image, 16, 16);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 0.01f * expected[c]) << c;
  EXPECT_EQ(got[3], 1.0f);
}

// Roughness read as 0 is shaded as 0.05 (no division by zero in the
// distribution); metallic above 1 is shaded as 1.
TEST_F(ScenePass, MaterialFactorsAreClampedWhenShaded) {
  struct Case {
    float roughness, metallic;
    float same_roughness, same_metallic;
  };
  const auto instance = identity_instance({1, 1, 1, 0}, {0, 0, 0, 0});
  // Each row is drawn twice, once with the factors out of range and once with the values they
  // should be clamped to, and the two pixels must be identical.
  for (const auto& c : std::vector<Case>{{0.0f, 0.0f, 0.05f, 0.0f}, {0.5f, 5.0f, 0.5f, 1.0f}}) {
    models::Material m;
    m.base_color = {0.3f, 0.3f, 0.3f, 1};
    m.roughness = c.roughness;
    m.metallic = c.metallic;
    const auto got = pixel(draw_quad(far_camera_frame(), m, instance), 16, 16);
    m.roughness = c.same_roughness;
    m.metallic = c.same_metallic;
    EXPECT_TRUE(std::isfinite(got[0]));
    EXPECT_EQ(got, pixel(draw_quad(far_camera_frame(), m, instance), 16, 16)) << c.roughness << " " << c.metallic;
  }
  // Equal images would not show that the shared value is right, so roughness 0 is also held
  // against the formula at 0.05. There a = 0.0025 and the highlight exceeds 1000, still within the
  // range of a half float.
  models::Material smooth;
  smooth.base_color = {0.3f, 0.3f, 0.3f, 1};
  smooth.roughness = 0;
  const auto got = pixel(draw_quad(far_camera_frame(), smooth, instance), 16, 16);
  EXPECT_NEAR(got[0], cpu_lit_facing({0.3f, 0.3f, 0.3f}, 0.05f, 2.0f)[0], 0.01f * got[0]);
}

// The sky is drawn whatever the depth clear value and writes no depth, so a
// mesh behind the cleared depth stays hidden and one in front is drawn.
TEST_F(ScenePass, TheBackgroundNeverOccludesAMesh) {
  auto frame = far_camera_frame();
  frame.bg_top = {0.25f, 0.25f, 0.25f, 0};
  frame.bg_horizon = {0.25f, 0.25f, 0.25f, 1};
  // A glow of 4 is far above the flat sky of 0.25, so one pixel tells which of the two is seen.
  // Pixel (3, 3) is in the upper half, where the sky does not darken towards 0.6 of its top
  // colour.
  const auto glowing = identity_instance({1, 1, 1, 4}, {0, 0, 0, 0});
  auto in_front = draw_quad(frame, {}, glowing, 0.25f, 0.5f);
  EXPECT_GT(pixel(in_front, 3, 3)[0], 3.0f);
  auto behind = draw_quad(frame, {}, glowing, 0.75f, 0.5f);
  EXPECT_NEAR(pixel(behind, 3, 3)[0], 0.25f, 0.01f);  // the sky, drawn over a depth of 0.5
}

// Relies on a black sky and a glowing quad: dropped pixels show 0 and kept ones exceed 0.5 in red.
std::vector<bool> drawn_pixels(const std::vector<float>& image) {
  std::vector<bool> drawn;
  for (std::size_t i = 0; i < image.size(); i += 4) drawn.push_back(image[i] > 0.5f);
  return drawn;
}

// The pixels the shader should keep, in the row order of drawn_pixels. As 4099 is larger than any
// x, each pixel hashes a different number; (1, 1) hashes 4100. Time plays no part, which is why
// the pattern stands still.
std::vector<bool> expected_pattern(float coverage) {
  std::vector<bool> kept;
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) kept.push_back(unit(pcg(x + 4099u * y)) < coverage);
  }
  return kept;
}

double share(const std::vector<bool>& pixels) {
  return static_cast<double>(std::count(pixels.begin(), pixels.end(), true)) / pixels.size();
}

// Blending and transmission are screen-door patterns fixed to pixel
// positions: the same pixels every frame.
TEST_F(ScenePass, ScreenDoorCoverage) {
  struct Case {
    const char* name;
    models::AlphaMode mode;
    float alpha, transmission, coverage;
  };
  const auto glowing = identity_instance({1, 1, 1, 1}, {0, 0, 0, 0});
  // Full transmission still keeps 0.4 of the pixels, and an opaque material ignores its alpha of
  // 0.25.
  for (const auto& c : std::vector<Case>{{"blend 0.25", models::AlphaMode::Blend, 0.25f, 0, 0.25f},
                                         {"transmission 1", models::AlphaMode::Opaque, 1, 1, 0.4f},
                                         {"opaque", models::AlphaMode::Opaque, 0.25f, 0, 1.0f}}) {
    models::Material m;
    m.alpha_mode = c.mode;
    m.base_color[3] = c.alpha;
    m.transmission = c.transmission;
    auto frame = far_camera_frame();
    auto first = drawn_pixels(draw_quad(frame, m, glowing));
    frame.cam_pos[3] = 7.5f;  // a later frame
    auto later = drawn_pixels(draw_quad(frame, m, glowing));
    EXPECT_EQ(first, expected_pattern(c.coverage)) << c.name;
    EXPECT_EQ(first, later) << c.name;
    // Over 1024 hashed pixels the kept share strays from the coverage by chance, with a standard
    // deviation near 0.015, hence the margin of 0.06.
    EXPECT_NEAR(share(first), c.coverage, 0.06) << c.name;
  }
}

// A mask keeps or drops whole surfaces by comparing alpha with the cutoff, without a pattern, so
// the shares are exactly 1 and 0.
TEST_F(ScenePass, MaskAlphaEqualToTheCutoffIsDrawn) {
  const auto glowing = identity_instance({1, 1, 1, 1}, {0, 0, 0, 0});
  models::Material m;
  m.alpha_mode = models::AlphaMode::Mask;
  m.alpha_cutoff = 0.5f;
  m.base_color[3] = 0.5f;
  EXPECT_EQ(share(drawn_pixels(draw_quad(far_camera_frame(), m, glowing))), 1.0);
  m.base_color[3] = 0.49f;
  EXPECT_EQ(share(drawn_pixels(draw_quad(far_camera_frame(), m, glowing))), 0.0);
}

// Spread 0 is taken as 0.001: every particle sits at the box's offset, and
// additive particles leave the target's alpha as it was.
TEST_F(ScenePass, ParticlesWithSpreadZero) {
  auto frame = far_camera_frame();
  frame.cam_pos = {0, 0, 2, 0};
  ParticleU system;
  system.a = {0, 1, 0.25f, 1};
  system.color = {1, 0.5f, 0.25f, 0};
  system.push = {0, 0, 0.5f, 0};
  system.misc = {12345, 64, 0, 0};
  must(queue_.write_buffer(buffers_.particles, 0, std::as_bytes(std::span(&system, 1))));
  auto image = draw(frame, 1.0f, [&](gpu::RenderPassEncoder& pass) {
    pass.set_pipeline(pipelines_->particles);
    pass.set_bind_group(0, buffers_.frame_group);
    // The pipeline's own data is in group 2, but group 1 must be bound as well before drawing, so
    // it gets an empty one.
    pass.set_bind_group(1, pipelines_->empty_group);
    // Group 2 takes a dynamic offset into the particle buffer; 0 selects the system written above.
    const std::uint32_t offset = 0;
    pass.set_bind_group(2, buffers_.particles_group, std::span(&offset, 1));
    // Six vertices make one particle's quad, and each of the 64 particles is an instance.
    pass.draw(6, system.misc[1]);
  });
  // Dividing by a spread of 0 would show up here as infinity or NaN.
  for (float v : image) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(pixel(image, 16, 16)[0], 0.0f);
  // Additive sums over black keep the colour's ratio of 1 to 0.5, however many particles overlap.
  EXPECT_NEAR(pixel(image, 16, 16)[1], pixel(image, 16, 16)[0] * 0.5f, 0.01f);
  EXPECT_EQ(pixel(image, 0, 0)[0], 0.0f);
  EXPECT_EQ(pixel(image, 31, 31)[0], 0.0f);
  for (std::size_t i = 3; i < image.size(); i += 4) ASSERT_EQ(image[i], 1.0f);
}

}  // namespace
}  // namespace render_test
