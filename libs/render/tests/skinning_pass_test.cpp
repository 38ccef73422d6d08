// The skinning pass on lavapipe against the processor's skinning of the same
// vertices and matrices: positions, normals, texture coordinates, the
// previous positions, the vertex count's last workgroup and joints past the
// matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/models/skinned_model.hpp"
#include "render/detail/models/upload.hpp"

namespace {

namespace anim = render::anim;
namespace math = render::frame::math;
using render::models::Vertex;
using render_test::must;

// Each case builds a small skin, packs its rest vertices, uploads both through `instance`, runs
// the compute pass with `dispatch` and reads the buffers back as floats. Results are held against
// `skin_vertex` or against values written out by hand. The pipeline is shared between the tests,
// while every instance has buffers of its own. State carries over from one dispatch to the next on
// the same instance, because the pass saves what "vb" held into "prev" before the new positions
// replace it.
constexpr float kUntouched = -7.0f;

struct SkinnedInstance {
  // A vertex takes eight floats in "vb" (position, normal, texture coordinates) and four in "prev"
  // (position and w), so the tests index them as 8 * k + f and 4 * k + f.
  gpu::Buffer vb, prev;
  render::models::SkinBuffers skin;
  gpu::BindGroup group;
  // The skin's own vertex count, which sizes the dispatch. The buffers may hold more than this.
  std::uint32_t vertices = 0;
};

class SkinningPass : public render_test::CineGpuTest {
 protected:
  static const render::cine::SkinningPipeline& pipeline() {
    // Made on the first call and never deleted, so no destructor runs at program exit, when the
    // device may already be gone.
    static const auto* made = new render::cine::SkinningPipeline(must(render::cine::skinning_pipeline(device_)));
    return *made;
  }

  // The skin's buffers as the renderer makes them; "vb" starts as `vertices`
  // and both "vb" and "prev" hold `room` vertices, the rest `kUntouched`.
  SkinnedInstance instance(const anim::SkinData& skin, const std::vector<Vertex>& vertices, std::size_t room) {
    using enum gpu::BufferUsageBit;
    SkinnedInstance in;
    in.vertices = static_cast<std::uint32_t>(skin.verts.size());
    in.skin = must(render::models::create_skin_buffers(device_, skin, vertices));
    std::vector<float> vb(room * 8, kUntouched);
    // The type is spelled in full because `using enum` above brings in an enumerator called Vertex
    // that hides it. `room` must be at least the number of vertices, or this copy runs past the
    // end of the array.
    std::memcpy(vb.data(), vertices.data(), vertices.size() * sizeof(render::models::Vertex));
    in.vb = buffer_of(std::as_bytes(std::span(vb)), Storage | Vertex | CopySrc);
    const std::vector<float> prev(room * 4, kUntouched);
    in.prev = buffer_of(std::as_bytes(std::span(prev)), Storage | CopySrc);
    // The binding numbers have to agree with the pipeline's layout: the three skin buffers at 0 to
    // 2, then the two that the tests read back.
    in.group = must(device_.create_bind_group({"skin",
                                               &pipeline().layout,
                                               {{0, gpu::BufferBinding{&in.skin.rest}},
                                                {1, gpu::BufferBinding{&in.skin.weights}},
                                                {2, gpu::BufferBinding{&in.skin.joints}},
                                                {3, gpu::BufferBinding{&in.vb}},
                                                {4, gpu::BufferBinding{&in.prev}}}}));
    return in;
  }

  // May be called again on the same instance with another pose. The tests pass one matrix for each
  // joint of the skeleton.
  void dispatch(SkinnedInstance& in, const std::vector<anim::Mat4>& mats) {
    must(queue_.write_buffer(in.skin.joints, 0, std::as_bytes(std::span(mats))));
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_compute_pass();
    pass.set_pipeline(pipeline().pipeline);
    pass.set_bind_group(0, in.group);
    // Rounds up to whole workgroups of 64: 3 vertices take 1, 65 take 2 and 150 take 3. Plain
    // division would drop the vertices of the last, partly filled group.
    pass.dispatch_workgroups((in.vertices + 63) / 64);
    pass.end();
    submit(encoder);
  }

  std::vector<float> floats(const gpu::Buffer& buffer) {
    const auto bytes = read_buffer(buffer);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }
};

anim::SkinVert vert(std::array<std::uint32_t, 4> joints, std::array<float, 4> weights, std::array<float, 3> position,
                    std::array<float, 3> normal) {
  return {joints, weights, position, normal};
}

// The mesh's vertices before skinning: the rest pose with texture coordinates.
std::vector<Vertex> rest_vertices(const anim::SkinData& skin) {
  std::vector<Vertex> out;
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    // Each vertex gets its own pair, such as (0.02, 0.98) for k = 2, so coordinates that were lost
    // or swapped between vertices show up.
    const float u = 0.01f * static_cast<float>(k);
    out.push_back({skin.verts[k].position, skin.verts[k].normal, {u, 1 - u}});
  }
  return out;
}

// Reads only the skin's vertices, so `vb` may be longer. A failed ASSERT leaves this helper at the
// first wrong float, but the calling test carries on.
void expect_processor_result(const std::vector<float>& vb, const anim::SkinData& skin,
                             const std::vector<anim::Mat4>& mats, const std::vector<Vertex>& rest) {
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    const auto [p, n] = render::models::skin_vertex(skin.verts[k], mats);
    const float want[8] = {p.x, p.y, p.z, n.x, n.y, n.z, rest[k].uv[0], rest[k].uv[1]};
    for (std::size_t f = 0; f < 8; ++f) ASSERT_NEAR(vb[8 * k + f], want[f], 1e-5f) << "vertex " << k << " float " << f;
  }
}

TEST_F(SkinningPass, MatchesTheProcessorsSkinningOfTheSameVerticesAndMatrices) {
  anim::SkinData skin;
  skin.skeleton.joints = {0, 1, 2, 3, 4};
  std::vector<anim::Mat4> mats;
  for (int j = 0; j < 5; ++j) {
    const float a = 0.4f * static_cast<float>(j);
    // Every joint has a different turn, shift and unequal scale, so picking the wrong matrix
    // changes the result. Joint 0 has angle 0 and is only shifted and scaled.
    mats.push_back(math::compose({0.1f * j, -0.2f, 0.3f}, math::axis_angle(math::normalize_or({1, 2, 0.5f * j}, {}), a),
                                 {1 + 0.1f * j, 1, 0.9f}));
  }
  for (std::uint32_t k = 0; k < 150; ++k) {
    const float t = static_cast<float>(k);
    // The four weights add up to one for every k: at k = 20 they are 0.2, 0.5, 0.2 and 0.1. Past k
    // = 60 the third is negative and the sum still holds.
    const float w0 = 0.1f + 0.005f * t;
    skin.verts.push_back(vert({k % 5, (k + 1) % 5, (k + 3) % 5, (k * 7) % 5}, {w0, 0.5f, 0.4f - w0, 0.1f},
                              {std::sin(t), std::cos(0.5f * t), 0.01f * t},
                              {0, std::sin(t), std::cos(t)}));
  }
  const auto rest = rest_vertices(skin);
  SkinnedInstance in = instance(skin, rest, skin.verts.size());
  dispatch(in, mats);
  expect_processor_result(floats(in.vb), skin, mats, rest);
}

TEST_F(SkinningPass, IdentityMatricesGiveTheRestAndPrevHoldsThePreviousPositions) {
  anim::SkinData skin;
  skin.skeleton.joints = {0, 1};
  // The first normal has length 2 and is expected back with length 1, which shows that the pass
  // normalises. The third has no length and must come back as zero.
  skin.verts = {vert({0, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 3}, {0, 2, 0}),
                vert({1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {-1, 0.5f, 4}, {0.6f, 0.8f, 0}),
                vert({1, 1, 1, 1}, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, -2}, {0, 0, 0})};
  const auto rest = rest_vertices(skin);
  SkinnedInstance in = instance(skin, rest, skin.verts.size());
  const std::vector<anim::Mat4> identity(2, math::kIdentity);
  dispatch(in, identity);
  const auto vb = floats(in.vb);
  const float want[3][8] = {{1, 2, 3, 0, 1, 0, rest[0].uv[0], rest[0].uv[1]},
                            {-1, 0.5f, 4, 0.6f, 0.8f, 0, rest[1].uv[0], rest[1].uv[1]},
                            {0, 0, -2, 0, 0, 0, rest[2].uv[0], rest[2].uv[1]}};
  for (std::size_t k = 0; k < 3; ++k)
    for (std::size_t f = 0; f < 8; ++f) EXPECT_NEAR(vb[8 * k + f], want[k][f], 1e-6f) << "vertex " << k << " float " << f;
  auto prev = floats(in.prev);
  for (std::size_t k = 0; k < 3; ++k) {
    // Compared exactly, unlike the skinned values, because these floats are copied and not
    // computed.
    EXPECT_EQ(prev[4 * k + 3], 1.0f) << "the first dispatch keeps what vb held, w = 1";
    for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(prev[4 * k + f], rest[k].position[f]);
  }

  // A moved pose: prev now holds the first dispatch's positions.
  const std::vector<anim::Mat4> moved(2, math::compose({0, 5, 0}, {}, {1, 1, 1}));
  dispatch(in, moved);
  prev = floats(in.prev);
  const auto moved_vb = floats(in.vb);
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(prev[4 * k + f], vb[8 * k + f]) << "vertex " << k;
    EXPECT_NEAR(moved_vb[8 * k + 1], vb[8 * k + 1] + 5, 1e-5f) << "vertex " << k;
  }
}

TEST_F(SkinningPass, SixtyFiveVerticesTakeTwoWorkgroupsAndLeaveTheRestUntouched) {
  anim::SkinData skin;
  skin.skeleton.joints = {0};
  for (int k = 0; k < 65; ++k) skin.verts.push_back(vert({0, 0, 0, 0}, {1, 0, 0, 0}, {1.0f * k, 0, 0}, {1, 0, 0}));
  const auto rest = rest_vertices(skin);
  // Room for 128 vertices is two full workgroups. The second group has one real vertex and 63
  // spare invocations, and a stray write from those would land on the sentinel values inside the
  // buffers, where the loops below find it.
  SkinnedInstance in = instance(skin, rest, 128);
  const std::vector<anim::Mat4> up(1, math::compose({0, 1, 0}, {}, {1, 1, 1}));
  dispatch(in, up);
  const auto vb = floats(in.vb);
  const auto prev = floats(in.prev);
  // Float 513 is the y of vertex 64, lifted from 0 to 1.
  EXPECT_EQ(vb[8 * 64 + 1], 1.0f) << "the last vertex lies in the second workgroup";
  EXPECT_EQ(prev[4 * 64 + 3], 1.0f);
  for (std::size_t f = 65 * 8; f < vb.size(); ++f) ASSERT_EQ(vb[f], kUntouched) << "vb float " << f;
  for (std::size_t f = 65 * 4; f < prev.size(); ++f) ASSERT_EQ(prev[f], kUntouched) << "prev float " << f;
}

TEST_F(SkinningPass, ZeroNormalsAndJointsPastTheMatricesAgreeWithTheProcessor) {
  anim::SkinData skin;
  skin.skeleton.joints = {0, 1};
  skin.verts = {
      // Opposite matrices blend to a normal of zero length.
      vert({0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 1, 1}, {0, 0, 1}),
      // A slot without weight may name any joint: it counts as the identity.
      vert({0, 99, 0xFFFFFFFF, 1}, {1, 0, 0, 0}, {2, 0, 0}, {0, 1, 0}),
      vert({1, 2, 0, 0}, {0.75f, 0, 0.25f, 0}, {0, 3, 0}, {1, 0, 0}),
  };
  // The linear parts cancel at equal weights, so the first vertex keeps only the shift: half of
  // (1, 1, 2) plus half of (-1, -1, 0) is (0, 0, 1). In the third vertex, joint 2 has no matrix
  // yet carries a quarter of the weight, so there the fallback does change the result.
  const std::vector<anim::Mat4> mats{math::compose({0, 0, 1}, {}, {1, 1, 1}),
                                     math::compose({0, 0, 1}, {}, {-1, -1, -1})};
  const auto rest = rest_vertices(skin);
  SkinnedInstance in = instance(skin, rest, skin.verts.size());
  dispatch(in, mats);
  const auto vb = floats(in.vb);
  // Dividing by the zero length would give NaN, which fails this comparison. The exact check also
  // rules out both sides agreeing on some other value.
  for (std::size_t f = 3; f < 6; ++f) EXPECT_EQ(vb[f], 0.0f) << "a zero blended normal stays zero";
  expect_processor_result(vb, skin, mats, rest);
}

}  // namespace
