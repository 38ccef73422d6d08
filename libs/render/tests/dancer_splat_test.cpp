// The dancers' skinning splat on lavapipe: characters posed on the
// processor, their parameters uploaded and the "dancers" pass dispatched into
// the particle accumulators, read back and compared with the processor's
// projection of the same skinned points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>

#include <fmt/format.h>

#include "character/testing/cast_files.hpp"
#include "cine_post_fixture.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace vis = render::cine;
namespace dancers = render::cine::dancers;
using character::format::CharacterModel;
using CharMat4 = character::math::Mat4;
using CharVec3 = character::math::Vec3;
using enum gpu::BufferUsageBit;

// The accumulators hold whole numbers: light of 1.0 is stored as 4096.
constexpr float kSplatNear = 0.1f, kSplatFar = 100.0f, kSplatScale = 4096.0f;
constexpr float kLeadRed = 8.0f;  // bright enough to stand well clear of the dither

// The camera looks along +z from (0, 1, -back): clip = (x, y - 1, 0, z + back),
// so the view depth is z + back and the half field of view 45 degrees.
CineRecords camera(std::uint32_t side, float back) {
  CineRecords r;
  vis::Mat4 vp{};
  vp.c[0] = {1, 0, 0, 0};
  vp.c[1] = {0, 1, 0, 0};
  vp.c[2] = {0, 0, 0, 1};
  vp.c[3] = {0, -1, 0, back};
  r.frame.vp = vp;
  r.frame.res = {static_cast<float>(side), static_cast<float>(side), 1.0f / side, 1.0f / side};
  r.frame.cam = {kSplatNear, kSplatFar, 1.0f, 1.0f};
  // The eye has to agree with the matrix above, and front_light works out the same position again
  // from back. Change one and the others must follow.
  r.frame.eye = {0, 1, -back, 0};
  return r;
}

// Position in pixels from the top left corner, with pixel centres at .5, and the view depth.
struct Screen {
  float x, y, depth;
};
// y is flipped because clip space points up and pixel rows count down. With side 16 and back 2,
// the point (0, 1, 0) has w = 2 and lands at (8, 8). The point must be in front of the camera,
// since w isn't checked before the division.
Screen project(CharVec3 p, std::uint32_t side, float back) {
  const float w = p.z + back;
  return {(p.x / w * 0.5f + 0.5f) * side, (0.5f - 0.5f * (p.y - 1) / w) * side, w};
}

// The skinned position of a point as the bone rows put it.
CharVec3 skinned(const dancers::Dancers& d, const dancers::DancerPt& pt) {
  CharVec3 out;
  for (int k = 0; k < 4; ++k) {
    const float w = static_cast<float>(pt.weights >> (8 * k) & 0xFF) / 255.0f;
    // A joint without weight is skipped, so its index isn't used to read a row.
    if (w <= 0) continue;
    // 64 bones to a slot and three rows to a bone: joint 2 of slot 1 starts at row (64 + 2) x 3 =
    // 198.
    const std::size_t bone = (pt.slot * 64 + (pt.joints >> (8 * k) & 0xFF)) * 3;
    const auto row = [&](int r) {
      const dancers::Vec4& v = d.rows[bone + r];
      return v[0] * pt.pos[0] + v[1] * pt.pos[1] + v[2] * pt.pos[2] + v[3];
    };
    out = out + CharVec3{row(0), row(1), row(2)} * w;
  }
  return out;
}

class DancerSplatTest : public CinePostTest {
 protected:
  // One 32-bit counter per pixel in each of the four buffers. splat adds to them without clearing,
  // so a test takes fresh ones for every sum it wants to read alone.
  struct Accumulators {
    std::array<gpu::Buffer, 4> accum;
    gpu::Texture depth;
    gpu::Buffer pool;
    gpu::BindGroup group;
    std::uint32_t side = 0;
  };
  Accumulators accumulators(std::uint32_t side) {
    Accumulators a;
    a.side = side;
    const std::vector<std::byte> zeros(4 * side * side);
    for (gpu::Buffer& b : a.accum) b = buffer_of(zeros, Storage | CopySrc);
    a.depth = make_target(side, side, gpu::TextureFormat::Depth32Float);
    // Sixteen zero bytes, only there to fill binding 5 of the particle layout.
    const std::array<float, 4> one{};
    a.pool = buffer_of(std::as_bytes(std::span(&one, 1)), Storage);
    const gpu::TextureView depth = view_of(a.depth);
    a.group = must(device_.create_bind_group({"cine particles",
                                              &set().particles_layout,
                                              {{0, &depth},
                                               {1, gpu::BufferBinding{&a.accum[0]}},
                                               {2, gpu::BufferBinding{&a.accum[1]}},
                                               {3, gpu::BufferBinding{&a.accum[2]}},
                                               {4, gpu::BufferBinding{&a.accum[3]}},
                                               {5, gpu::BufferBinding{&a.pool}}}}));
    return a;
  }

  dancers::Dancers make(const std::vector<CharacterModel>& models) {
    return must(dancers::Dancers::create(device_, dancers::particle_layouts(set()), models));
  }

  // Clears the scene depth to `scene_depth`, uploads and dispatches the dancers; gives the red channel.
  std::vector<std::uint32_t> splat(dancers::Dancers& d, const CineRecords& records, Accumulators& a,
                                   float scene_depth = 1.0f) {
    const BoundRecords bound = bind(records);
    const gpu::TextureView depth_view = view_of(a.depth);
    // The poses have to be set before this call, because the dispatch works from what is uploaded
    // here. The second colour has no red, so its light can't appear in the channel that is read.
    must(dancers::upload_dancers(d, queue_, {kLeadRed, 0.5f, 0.25f}, {0, 1, 0}));
    auto encoder = device_.create_command_encoder();
    {
      // A pass without any draw, recorded before the dispatch: its clear alone gives the depth
      // that the points are tested against.
      gpu::RenderPassDepthAttachment depth{&depth_view};
      depth.depth_clear_value = scene_depth;
      encoder.begin_render_pass({"scene", {}, depth, std::nullopt}).end();
    }
    dancers::dispatch_dancers(d, encoder, bound.frame_group, a.group);
    // The counters may be read back only once the GPU has finished with them.
    submit_and_wait(encoder);
    const auto bytes = read_buffer(a.accum[0]);
    std::vector<std::uint32_t> red(bytes.size() / 4);
    std::memcpy(red.data(), bytes.data(), bytes.size());
    return red;
  }
};

// The red light of one point facing the camera, region 7 at full shade:
// 0.85 x soft key x lead, times its area seen at depth z. The rim
// light is the accent's, which has no red; no kick, no sparkle.
float front_light(const dancers::Dancers& d, const dancers::DancerPt& pt, CharVec3 at, float z, std::uint32_t side,
                  float back) {
  const CharVec3 eye{0, 1, -back};
  const CharVec3 n{0, 0, -1};
  const CharVec3 to_eye = (eye - at) * (1.0f / character::math::length(eye - at));
  EXPECT_GT(character::math::dot(n, to_eye), 0.05f) << "fully front-facing: no dimming";
  const float nl = character::math::dot(n, {dancers::kKeyLight[0], dancers::kKeyLight[1], dancers::kKeyLight[2]});
  // The light wraps around the form: facing the key gives 1, side-on 0.12 + 0.88 x 0.25 = 0.34,
  // and facing away still 0.12.
  const float soft = 0.12f + 0.88f * (0.5f + 0.5f * nl) * (0.5f + 0.5f * nl);
  // Pixels per unit of length at depth z: with 16 pixels and z = 2 it is 4, so an area of 0.6
  // covers 0.6 x 16 = 9.6 pixels.
  const float ppm = 0.5f * static_cast<float>(side) / z;
  const float area = d.slots[pt.slot].area * ppm * ppm;
  return 0.85f * std::abs(pt.gain) * soft * kLeadRed * area;
}

// The normals point at the camera, and white, region 7 and full shade give a gain of 1. Joints and
// weights are left empty, which puts the full weight on bone 0. All bones rest at the origin, so
// their inverse binds are the identity.
CharacterModel facing_points(std::vector<CharVec3> positions, std::size_t bones = 2) {
  CharacterModel m;
  m.positions = std::move(positions);
  m.normals.assign(m.positions.size(), {0, 0, -1});
  m.attr_word.assign(m.positions.size(), 0xFFFF);
  m.attr_byte_a.assign(m.positions.size(), 7);
  m.attr_byte_b.assign(m.positions.size(), 255);
  for (std::size_t b = 0; b < bones; ++b)
    m.bones.push_back({fmt::format("b{}", b), static_cast<std::uint16_t>(b == 0 ? 0xFFFF : 0),
                       {0, 0, 0}, {}, 0.1f});
  return m;
}

TEST_F(DancerSplatTest, APosedPointLandsWhereTheProcessorProjectsItsSkinnedPosition) {
  constexpr std::uint32_t kSide = 16;
  constexpr float kBack = 2.0f;
  // Points far apart (one to a density cell), all on bone 1 of slot 0.
  CharacterModel m = facing_points({{0.1f, 0.9f, 0.0f}, {-0.3f, 1.2f, 0.1f}, {0.35f, 0.75f, -0.2f}});
  m.joints.assign(3, {1, 0, 0, 0});
  dancers::Dancers d = make({m});
  // Bone 1 moved and turned; its inverse bind is the identity (rest at the origin).
  const std::vector<CharMat4> pose = {CharMat4{},
                                      CharMat4::from_rt(character::math::normalise({0, 0, 0.1f, 1}), {0.05f, 0.1f, 0})};
  d.set_pose(0, pose, dancers::placement_matrix({0.1f, -0.1f, 0.2f, 0}));

  Accumulators a = accumulators(kSide);
  const std::vector<std::uint32_t> red = splat(d, camera(kSide, kBack), a);
  const std::vector<CharacterModel> models{m};
  const dancers::Cast cast = *dancers::build_cast(models);
  std::vector<float> expected(kSide * kSide, 0.0f);
  for (const dancers::DancerPt& pt : cast.points) {
    const CharVec3 p = skinned(d, pt);
    const Screen s = project(p, kSide, kBack);
    const float e = front_light(d, pt, p, s.depth, kSide, kBack) * kSplatScale;
    // Pixel centres lie at .5, hence the shift before the light is shared out. A point at x = 8.75
    // gives 8.25: pixel 8 gets three quarters and pixel 9 one quarter. The indices aren't checked,
    // so the points must land well inside the picture.
    const float qx = s.x - 0.5f, qy = s.y - 0.5f;
    const int x = static_cast<int>(std::floor(qx)), y = static_cast<int>(std::floor(qy));
    const float fx = qx - x, fy = qy - y;
    expected[y * kSide + x] += e * (1 - fx) * (1 - fy);
    expected[y * kSide + x + 1] += e * fx * (1 - fy);
    expected[(y + 1) * kSide + x] += e * (1 - fx) * fy;
    expected[(y + 1) * kSide + x + 1] += e * fx * fy;
  }
  double total = 0, predicted = 0;
  for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
    // Each deposit adds a dither below 1 and is floored.
    EXPECT_NEAR(red[i], expected[i], 2.0) << "pixel " << i % kSide << ", " << i / kSide;
    total += red[i];
    predicted += expected[i];
  }
  // Without this an empty prediction and an empty picture would agree and the test would pass.
  EXPECT_GT(predicted, 100.0);
  // Three points make four deposits each, and each is off by less than 1, so the sum may differ by
  // up to 12.
  EXPECT_NEAR(total, predicted, 12.0);
}

TEST_F(DancerSplatTest, OccludedUnposedAndMissingPointsDepositNothing) {
  constexpr std::uint32_t kSide = 16;
  constexpr float kBack = 2.0f;
  const CharacterModel one = facing_points({{0.0f, 1.0f, 0.0f}});
  dancers::Dancers d = make({one, one});
  // Default matrices leave the point at (0, 1, 0), which projects to the corner shared by the four
  // middle pixels and gives each a quarter of the light.
  d.set_pose(1, std::vector<CharMat4>(2), CharMat4{});
  const auto sum = [](const std::vector<std::uint32_t>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
  {
    Accumulators a = accumulators(kSide);
    EXPECT_GT(sum(splat(d, camera(kSide, kBack), a)), 50.0) << "slot 1 is posed; slot 0 is not and adds nothing";
  }
  {
    Accumulators a = accumulators(kSide);
    const std::vector<std::uint32_t> red = splat(d, camera(kSide, kBack), a);
    dancers::Dancers both = make({one, one});
    both.set_pose(0, std::vector<CharMat4>(2), CharMat4{});
    both.set_pose(1, std::vector<CharMat4>(2), CharMat4{});
    Accumulators b = accumulators(kSide);
    // Two posed slots with the same point must add up to twice the light of one. The tolerance
    // covers their eight deposits, each off by less than 1.
    EXPECT_NEAR(sum(splat(both, camera(kSide, kBack), b)), 2 * sum(red), 8.0);
  }
  {
    // Scene depth 0.5 is about 0.2 m away: the point at 2 m is behind it.
    Accumulators a = accumulators(kSide);
    // With near 0.1 and far 100, depth 0.5 is 0.1 x 100 / (100 - 0.5 x 99.9), about 0.2.
    EXPECT_EQ(sum(splat(d, camera(kSide, kBack), a, 0.5f)), 0.0);
  }
  {
    // Nothing posed, or no points: nothing is recorded at all.
    dancers::Dancers unposed = make({one});
    Accumulators a = accumulators(kSide);
    EXPECT_EQ(sum(splat(unposed, camera(kSide, kBack), a)), 0.0);
    dancers::Dancers empty = make({facing_points({})});
    EXPECT_EQ(empty.point_count, 0u);
    EXPECT_EQ(empty.points.size(), 32u) << "one zero record: a storage buffer is never empty";
    // The slot is posed this time, so it is the missing points alone that keep the picture dark.
    empty.set_pose(0, std::vector<CharMat4>(2), CharMat4{});
    Accumulators b = accumulators(kSide);
    EXPECT_EQ(sum(splat(empty, camera(kSide, kBack), b)), 0.0);
  }
}

TEST_F(DancerSplatTest, ALargePointFillsADiscThatCarriesItsLight) {
  constexpr std::uint32_t kSide = 16;
  constexpr float kBack = 2.0f;
  dancers::Dancers d = make({facing_points({{0.0f, 1.0f, 0.0f}})});
  // Changed after creation and still effective, because the slot areas go out with the parameters
  // that splat uploads.
  d.slots[0].area = 0.6f;  // 0.6 m² seen at 2 m over 16 pixels: 9.6 pixels, a disc of radius 1.86
  d.set_pose(0, std::vector<CharMat4>(2), CharMat4{});
  Accumulators a = accumulators(kSide);
  const std::vector<std::uint32_t> red = splat(d, camera(kSide, kBack), a);
  const dancers::Cast cast = *dancers::build_cast(std::vector{facing_points({{0.0f, 1.0f, 0.0f}})});
  dancers::DancerPt pt = cast.points[0];
  const float e = front_light(d, pt, {0, 1, 0}, kBack, kSide, kBack) * kSplatScale;
  double total = 0;
  std::size_t lit = 0;
  for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
    total += red[i];
    if (red[i] > 0) {
      ++lit;
      // The distance is taken from the pixel's centre to (8, 8). The four middle pixels are 0.71
      // away and the next eight 1.58, while the corners of the 4 x 4 block are 2.12 away and stay
      // dark, which makes the 12 below.
      EXPECT_LT(std::hypot(i % kSide + 0.5f - 8.0f, i / kSide + 0.5f - 8.0f), 1.86f) << i;
    }
  }
  EXPECT_EQ(lit, 12u) << "the four pixels around it and the eight next to them";
  // The weights are taken at pixel centres over a small disc, so their sum only comes near the
  // energy, and a quarter either way is allowed.
  EXPECT_NEAR(total, e, 0.25 * e) << "the disc's weights sum to about its energy";
}

TEST_F(DancerSplatTest, ALoadedCastDrivenByTheMusicLightsWhereItsPointsAre) {
  constexpr std::uint32_t kSide = 64;
  constexpr float kBack = 6.0f;
  test_support::TempDir dir;
  const auto assets =
      character::testing::write_character_assets(dir.path(), 40, character::testing::stage_dance_pack(2, 600));
  const auto heroes = dancers::hero_paths(assets);
  dancers::Dancers d = must(dancers::Dancers::load(device_, dancers::particle_layouts(set()), heroes));
  std::vector<dancers::Place> places;
  for (const auto& slot : dancers::kDancerSlots) places.push_back({slot.x, slot.y, slot.z, slot.yaw});
  auto dance = must(dancers::StageDance::load(assets / dancers::kDancePack, d, places));
  core::features::MusicFrame music;
  music.tempo_bpm = 118;
  music.energy = 0.7f;
  // The frames move from bar 0 into bar 1, so the drive also passes a bar change. Each call
  // replaces the poses, and the picture shows the last one.
  for (float bar : {0.1f, 0.6f, 1.3f}) {
    music.bar = bar;
    dance.drive(d, music);
  }
  Accumulators a = accumulators(kSide);
  const std::vector<std::uint32_t> red = splat(d, camera(kSide, kBack), a);

  // Every skinned point's light falls in the 2 x 2 pixels around it, and no light anywhere else.
  std::vector<CharacterModel> models;
  // The same files are read again in the same order, so the slots and points here match those of
  // the loaded cast.
  for (const auto& path : heroes) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    models.push_back(*character::format::read(std::as_bytes(std::span(text))));
  }
  const dancers::Cast cast = *dancers::build_cast(models);
  std::vector<bool> near(kSide * kSide, false);
  std::size_t inside = 0;
  for (const dancers::DancerPt& pt : cast.points) {
    const Screen s = project(skinned(d, pt), kSide, kBack);
    const int x = static_cast<int>(std::floor(s.x - 0.5f)), y = static_cast<int>(std::floor(s.y - 0.5f));
    // A point whose block of pixels crosses the edge is left out, since marking it would write
    // outside near or wrap into the next row.
    if (x < 0 || y < 0 || x + 1 >= static_cast<int>(kSide) || y + 1 >= static_cast<int>(kSide)) continue;
    ++inside;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) near[(y + dy) * kSide + x + dx] = true;
  }
  // An ASSERT, because with hardly any points in view the checks below would say nothing.
  ASSERT_GT(inside, 60u) << "the camera sees most of the cast";
  std::size_t lit = 0;
  for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
    if (red[i] == 0) continue;
    ++lit;
    EXPECT_TRUE(near[i]) << "light at " << i % kSide << ", " << i / kSide << " away from every point";
  }
  // A point usually lights up to four pixels, so even with some overlap more pixels than points
  // must be lit.
  EXPECT_GT(lit, inside) << "the points' light spreads over their pixels";
}

}  // namespace
}  // namespace render_test
