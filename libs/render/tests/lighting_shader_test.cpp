// The material dispatch and the environment texture as the cinematic
// programs read them, on lavapipe (tests/shaders/lighting_probe.glsl,
// compiled after the shipped common text and the generated material text):
// the shipped snippets against references of their formulas, and an uploaded
// environment's levels and lookups against the bake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

#include "base/files.hpp"
#include "cine_fixture.hpp"
#include "hdr_files.hpp"
#include "render/detail/cine/lighting/ibl.hpp"
#include "render_test_shaders/lighting_probe.hpp"
#include "shader_formulas.hpp"
#include "test_support/test_data.hpp"

namespace render_test {
namespace {

namespace lighting = render::cine::lighting;
using render::cine::Vec4;
using Float3 = std::array<float, 3>;

enum Probe : std::uint32_t { kMaterial = 0, kEnvSpec, kTexel };

struct LightProbeCase {
  std::array<std::uint32_t, 4> head{};
  Vec4 a{}, b{}, c{}, d{};
};

// The inputs of one fragment's material.
struct Fragment {
  Float3 color;
  float alpha;
  Float3 emis;
  std::array<float, 2> uv;
  float time, beat;
  Vec4 band;
};

LightProbeCase material(std::uint32_t id, const Fragment& f) {
  return {{kMaterial, id, 0, 0},
          {f.color[0], f.color[1], f.color[2], f.alpha},
          {f.emis[0], f.emis[1], f.emis[2], 0},
          {f.uv[0], f.uv[1], f.time, f.beat},
          f.band};
}

float fract(float x) { return x - std::floor(x); }

// The shipped snippets' formulas.
Vec4 neon_edge(const Fragment& f) {
  const float fx = std::abs(fract(f.uv[0]) - 0.5f), fy = std::abs(fract(f.uv[1]) - 0.5f);
  const float d = 0.5f - std::max(fx, fy);
  const float w = 0.04f + 0.04f * std::clamp(f.band[0], 0.0f, 1.0f);
  const float seam = 1.0f - smoothstep(0.0f, w, d);
  Vec4 out{0, 0, 0, f.alpha};
  for (int c = 0; c < 3; ++c) out[c] = f.color[c] - f.emis[c] * (1.0f - seam) + f.emis[c] * seam * 0.6f;
  return out;
}

Vec4 prism_sweep(const Fragment& f) {
  const float level = std::max({f.emis[0], f.emis[1], f.emis[2]});
  const float h = fract(f.uv[0] * 0.5f + f.uv[1] * 0.25f + f.beat * 0.25f);
  const float offsets[3] = {0.0f, 0.6667f, 0.3333f};
  Vec4 out{0, 0, 0, f.alpha};
  for (int c = 0; c < 3; ++c) {
    const float prism = std::clamp(std::abs(fract(h + offsets[c]) * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
    out[c] = f.color[c] - f.emis[c] + prism * level;
  }
  return out;
}

void expect_near(const Vec4& actual, const Vec4& expected, float tolerance, const std::string& where) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << where << " channel " << c;
}

lighting::Rgb unpack(std::uint32_t word) {
  const float scale = std::ldexp(1.0f, static_cast<int>(word >> 27) - 15 - 9);
  return {(word & 511) * scale, ((word >> 9) & 511) * scale, ((word >> 18) & 511) * scale};
}

lighting::Img unpacked(const lighting::EnvLevel& level) {
  lighting::Img img{{}, level.width, level.height};
  for (const std::uint32_t word : level.texels) img.texels.push_back(unpack(word));
  return img;
}

class LightingShaderTest : public CineGpuTest {
 protected:
  // The probe's results, with `environment` bound as the environment texture
  // at intensity 1, unturned, six levels above the first.
  std::vector<Vec4> run(const std::vector<LightProbeCase>& cases, const gpu::TextureView* environment = nullptr) {
    using enum gpu::BufferUsageBit;
    CineRecords records;
    records.env.p = {1.0f, 1.0f, 0.0f, 6.0f};
    const BoundRecords bound = bind(records, environment);
    const auto cases_buffer = buffer_of(std::as_bytes(std::span(cases)), Storage);
    auto results = must(device_.create_buffer({"probe results", cases.size() * sizeof(Vec4), Storage | CopySrc}));
    auto group = must(device_.create_bind_group({"lighting probe", &layouts().probe,
                                                 {{0, gpu::BufferBinding{&cases_buffer}},
                                                  {1, gpu::BufferBinding{&results}}}}));
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_compute_pass();
    pass.set_pipeline(layouts().pipeline);
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, bound.io_group);
    pass.set_bind_group(2, group);
    pass.dispatch_workgroups(static_cast<std::uint32_t>(cases.size()));
    pass.end();
    submit(encoder);
    const auto bytes = read_buffer(results);
    std::vector<Vec4> out(cases.size());
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vec4));
    return out;
  }

  // Texel centres of every level of `environment`, read at that level, are
  // the words of `bake`, unpacked.
  void expect_levels_hold_their_words(const lighting::EnvBake& bake, const gpu::TextureView& environment) {
    std::vector<LightProbeCase> cases;
    std::vector<lighting::Rgb> expected;
    for (std::uint32_t i = 0; i < lighting::kLevels; ++i) {
      const lighting::EnvLevel& level = bake.levels[i];
      for (const auto& [x, y] :
           {std::pair{0u, 0u}, {level.width - 1, level.height - 1}, {level.width / 3, level.height / 2}}) {
        cases.push_back(texel_case(level, i, x, y));
        expected.push_back(unpack(level.texels[y * level.width + x]));
      }
    }
    const auto r = run(cases, &environment);
    for (std::size_t k = 0; k < cases.size(); ++k)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(r[k][c], expected[k][c], 1e-6f * expected[k][c]) << "level " << cases[k].a[2] << " case " << k;
  }

  // Reads texel (x, y) of level `index` at its centre.
  static LightProbeCase texel_case(const lighting::EnvLevel& level, std::uint32_t index, std::uint32_t x, std::uint32_t y) {
    return {{kTexel, 0, 0, 0}, {(x + 0.5f) / level.width, (y + 0.5f) / level.height, float(index), 0}};
  }

  struct ProbeLayouts {
    gpu::BindGroupLayout probe;
    gpu::ComputePipeline pipeline;
  };
  static const ProbeLayouts& layouts() {
    static const auto* made = [] {
      const auto compute = gpu::ShaderStageBit::Compute;
      auto* l = new ProbeLayouts;
      l->probe = must(device_.create_bind_group_layout(
          {"lighting probe",
           {{0, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage, false, 0}},
            {1, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}}));
      auto layout =
          must(device_.create_pipeline_layout({"lighting probe", {&set().frame_layout, &set().io_layout, &l->probe}}));
      auto module = must(device_.create_shader_module({"lighting probe", lighting_probe_shaders::lighting_probe_comp()}));
      l->pipeline = must(device_.create_compute_pipeline({"lighting probe", &layout, &module, "main"}));
      return l;
    }();
    return *made;
  }
};

TEST_F(LightingShaderTest, TheShippedSnippetsFollowTheirFormulas) {
  const Vec4 quiet{0, 0, 0, 0}, bass{1, 0, 0, 0};
  // neon_edge (id 1): seams at tile borders, dark faces, a wider seam with the bass, alpha kept.
  const std::vector<Fragment> neon{
      {{0.2f, 0.3f, 0.4f}, 0.7f, {1.0f, 0.5f, 0.25f}, {1.0f, 0.3f}, 0, 0, quiet},    // on a border
      {{0.2f, 0.3f, 0.4f}, 0.7f, {1.0f, 0.5f, 0.25f}, {2.5f, 0.5f}, 0, 0, quiet},    // a tile's middle
      {{0.2f, 0.3f, 0.4f}, 0.5f, {1.0f, 0.5f, 0.25f}, {0.06f, 0.5f}, 0, 0, quiet},   // beside the seam
      {{0.2f, 0.3f, 0.4f}, 0.5f, {1.0f, 0.5f, 0.25f}, {0.06f, 0.5f}, 0, 0, bass},    // inside it with the bass
      {{0.2f, 0.3f, 0.4f}, 0.5f, {1.0f, 0.5f, 0.25f}, {-0.02f, 7.5f}, 3, 9, {4, 0, 0, 0}},
  };
  // prism_sweep (id 2): black stays black, the light turns once every four beats.
  const std::vector<Fragment> prism{
      {{0, 0, 0}, 1.0f, {0, 0, 0}, {0.3f, 0.7f}, 0, 1.5f, quiet},
      {{0.5f, 0.5f, 0.5f}, 0.25f, {0.2f, 0.4f, 0.1f}, {0.3f, 0.7f}, 0, 1.5f, quiet},
      {{0.5f, 0.5f, 0.5f}, 0.25f, {0.2f, 0.4f, 0.1f}, {0.3f, 0.7f}, 0, 5.5f, quiet},
      {{0.5f, 0.5f, 0.5f}, 0.25f, {0.2f, 0.4f, 0.1f}, {0.3f, 0.7f}, 0, 3.5f, quiet},
  };
  std::vector<LightProbeCase> cases;
  for (const Fragment& f : neon) cases.push_back(material(1, f));
  for (const Fragment& f : prism) cases.push_back(material(2, f));
  cases.push_back(material(0, neon[0]));    // no material
  cases.push_back(material(127, neon[0]));  // no snippet of that id
  const auto r = run(cases);

  for (std::size_t i = 0; i < neon.size(); ++i) expect_near(r[i], neon_edge(neon[i]), 1e-5f, "neon_edge " + std::to_string(i));
  expect_near(r[0], {0.8f, 0.6f, 0.55f, 0.7f}, 1e-5f, "glowing seam");
  expect_near(r[1], {-0.8f, -0.2f, 0.15f, 0.7f}, 1e-5f, "dark face");
  EXPECT_LT(r[2][0], r[3][0]) << "the bass widens the seam";
  const std::size_t p = neon.size();
  for (std::size_t i = 0; i < prism.size(); ++i)
    expect_near(r[p + i], prism_sweep(prism[i]), 1e-5f, "prism_sweep " + std::to_string(i));
  expect_near(r[p], {0, 0, 0, 1}, 0.0f, "unlit black");
  expect_near(r[p + 1], r[p + 2], 1e-5f, "four beats later");
  EXPECT_GT(std::abs(r[p + 1][0] - r[p + 3][0]) + std::abs(r[p + 1][1] - r[p + 3][1]), 0.05f) << "two beats later";
  expect_near(r[p + prism.size()], {0.2f, 0.3f, 0.4f, 0.7f}, 0.0f, "id 0");
  expect_near(r[p + prism.size() + 1], {0.2f, 0.3f, 0.4f, 0.7f}, 0.0f, "id 127");
}

// A smooth environment with colour varying in both directions, written as a
// run-length file and baked.
lighting::EnvBake baked_environment() {
  const std::string file = hdr::file(
      96, 48,
      [](std::uint32_t x, std::uint32_t y) {
        const float u = (x + 0.5f) / 96, v = (y + 0.5f) / 48;
        return hdr::rgbe(1.0f + 0.5f * std::sin(2 * std::numbers::pi_v<float> * u), 0.25f + 2.0f * v,
                         3.0f * (1.0f - v) + 0.1f);
      },
      true);
  auto bake = lighting::parse_hdr_environment(file);
  EXPECT_TRUE(bake) << bake.error();
  return bake ? std::move(*bake) : lighting::EnvBake{};
}

TEST_F(LightingShaderTest, TheUploadedLevelsHoldTheBakedWords) {
  lighting::EnvBake bake = baked_environment();
  const lighting::EnvBake kept = bake;
  const auto environment = must(lighting::upload_environment(device_, queue_, std::move(bake), "/scenes/studio.hdr", 17, 5));
  EXPECT_EQ(environment.path, "/scenes/studio.hdr");
  EXPECT_EQ(environment.modified_seconds, 17u);
  EXPECT_EQ(environment.modified_nanos, 5u);
  EXPECT_EQ(environment.sh, kept.sh);
  EXPECT_EQ(environment.bytes, 699008u);
  EXPECT_EQ(environment.view.format(), gpu::TextureFormat::Rgb9e5Ufloat);

  expect_levels_hold_their_words(kept, environment.view);
}

TEST_F(LightingShaderTest, TheProgramsLookupSamplesWhatTheBakeSamples) {
  lighting::EnvBake bake = baked_environment();
  const lighting::Img level0 = unpacked(bake.levels[0]);
  const lighting::Img level3 = unpacked(bake.levels[3]);
  const auto environment = must(lighting::upload_environment(device_, queue_, std::move(bake), "a.hdr", 0, 0));

  // Directions across the sphere, one beside the u seam and one near the zenith.
  std::vector<render::frame::math::Vec3> directions{{-0.999f, 0.02f, 0.004f}, {0.999f, 0.03f, -0.002f},
                                                        {0.05f, 0.997f, 0.05f},   {0.3f, -0.4f, 0.866f}};
  for (int i = 0; i < 12; ++i) {
    const float y = 0.9f - 0.15f * static_cast<float>(i), r = std::sqrt(1.0f - y * y);
    directions.push_back({r * std::cos(1.7f * i), y, r * std::sin(1.7f * i)});
  }
  std::vector<LightProbeCase> cases;
  for (auto d : directions) {
    d = d * (1.0f / render::frame::math::length(d));
    cases.push_back({{kEnvSpec, 0, 0, 0}, {d.x, d.y, d.z, 0.0f}});
    cases.push_back({{kEnvSpec, 0, 0, 0}, {d.x, d.y, d.z, 0.5f}});  // level 3
  }
  const auto r = run(cases, &environment.view);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto [u, v] = lighting::equirect_uv({cases[k].a[0], cases[k].a[1], cases[k].a[2]});
    const lighting::Rgb expected = lighting::sample_equirect(cases[k].a[3] == 0.0f ? level0 : level3, u, v);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(r[k][c], expected[c], 0.01f * expected[c] + 1e-3f) << "case " << k << " at " << u << ", " << v;
  }
}

// The committed fixture tests/data/environment/linear-light-64x32.hdr: a
// 64 x 32 picture in run-length scanlines, with a comment and an EXPOSURE
// line in its header, whose pixel centres hold L(d) = a + B d with
// a = (2, 1, 1.5) and B taking x into red, 0.75 y into green and -0.5 z into
// blue, each rounded to the nearest RGBE pixel. Light linear in the
// direction has the irradiance over pi a + 2/3 B n, so the coefficients are
// known: a / 0.282095, then for y, z and x two thirds of their share over
// 0.488603, and 0 for the second band.
TEST_F(LightingShaderTest, TheCommittedFixtureIsBakedAndUploadedWithItsLevelsAndCoefficients) {
  using Direction = render::frame::math::Vec3;
  const auto light = [](Direction d) { return lighting::Rgb{2.0f + d.x, 1.0f + 0.75f * d.y, 1.5f - 0.5f * d.z}; };
  const auto file = base::read_file(test_support::test_data() / "environment" /
                                    "linear-light-64x32.hdr");
  ASSERT_TRUE(file);
  auto bake = lighting::parse_hdr_environment(*file);
  ASSERT_TRUE(bake) << bake.error();

  const float band1 = 2.0f / 3.0f / 0.488603f;
  const std::array<lighting::Rgb, 9> coefficients{{{2.0f / 0.282095f, 1.0f / 0.282095f, 1.5f / 0.282095f},
                                              {0.0f, 0.75f * band1, 0.0f},
                                              {0.0f, 0.0f, -0.5f * band1},
                                              {band1, 0.0f, 0.0f}}};
  for (std::size_t k = 0; k < 9; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(bake->sh[k][c], coefficients[k][c], 0.01f) << "sh_" << k << " channel " << c;

  const lighting::EnvBake kept = *bake;
  const auto environment = must(lighting::upload_environment(device_, queue_, std::move(*bake), "linear-light.hdr", 0, 0));
  EXPECT_EQ(environment.bytes, 699008u);
  EXPECT_EQ(environment.view.format(), gpu::TextureFormat::Rgb9e5Ufloat);
  for (std::uint32_t i = 0; i < lighting::kLevels; ++i) {
    EXPECT_EQ(kept.levels[i].width, 512u >> i);
    EXPECT_EQ(kept.levels[i].height, 256u >> i);
  }
  expect_levels_hold_their_words(kept, environment.view);

  // As the programs read them: level 0 is the light of each texel's
  // direction (beside the u seam too; away from the poles, where the base's
  // first and last rows stand for the whole cap); the roughest level (8 x 4)
  // blurs it, but stays within the light's range and brighter towards +x in
  // red and towards +y in green.
  const lighting::EnvLevel& sharp = kept.levels[0];
  const lighting::EnvLevel& rough = kept.levels[6];
  std::vector<LightProbeCase> cases;
  std::vector<lighting::Rgb> sharp_expected;
  for (const auto& [x, y] : {std::pair{0u, 8u}, {100u, 40u}, {256u, 128u}, {384u, 200u}, {511u, 247u}, {17u, 230u}}) {
    cases.push_back(texel_case(sharp, 0, x, y));
    sharp_expected.push_back(light(lighting::direction_of((x + 0.5f) / sharp.width, (y + 0.5f) / sharp.height)));
  }
  const std::size_t first_rough = cases.size();
  for (std::uint32_t t = 0; t < rough.width * rough.height; ++t)
    cases.push_back(texel_case(rough, 6, t % rough.width, t / rough.width));
  const auto r = run(cases, &environment.view);
  for (std::size_t k = 0; k < first_rough; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[k][c], sharp_expected[k][c], 0.02f) << "level 0 case " << k << " channel " << c;
  const lighting::Rgb lowest{1.0f, 0.25f, 1.0f}, highest{3.0f, 1.75f, 2.0f};
  for (std::size_t k = first_rough; k < cases.size(); ++k)
    for (int c = 0; c < 3; ++c) {
      EXPECT_GT(r[k][c], lowest[c]) << "level 6 texel " << k - first_rough << " channel " << c;
      EXPECT_LT(r[k][c], highest[c]) << "level 6 texel " << k - first_rough << " channel " << c;
    }
  const auto rough_at = [&](std::uint32_t x, std::uint32_t y) { return r[first_rough + y * rough.width + x]; };
  EXPECT_GT(rough_at(7, 1)[0], rough_at(3, 1)[0] + 0.2f) << "+x against -x";
  EXPECT_GT(rough_at(2, 0)[1], rough_at(2, 3)[1] + 0.2f) << "up against down";
}

}  // namespace
}  // namespace render_test
