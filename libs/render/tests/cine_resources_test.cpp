// A cinematic slot's buffers and the helpers of the cinematic path: growing
// buffers, the effect atlas check and the placement of points clear of the
// subject's view.
#include <cmath>

#include "render/detail/cine/resources.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

using render::cine::GrowBuffer;
using render::frame::math::Vec3;

// Two checks in a fixed order. The memory cap is tested first, so 65536x65536, which breaks both
// rules, reports the cap. The texture limit is reported only for atlases within the cap, such as
// 8193x16.
TEST(AtlasSize, TheCapComesBeforeTheTextureLimit) {
  struct Case {
    std::uint32_t width, height, limit;
    std::optional<std::string> error;
  };
  // The figures work out at 4 bytes a texel: 4096x4096 is exactly 64 MiB and passes, so the cap is
  // inclusive. One more row adds 16 KiB, which the message rounds down to 64 MiB again.
  // 65536x65536 needs 2^34 bytes, so the product has to be taken in 64 bits; in 32 bits it would
  // wrap to 0 and pass the cap.
  const std::vector<Case> cases{
      {4096, 4096, 8192, std::nullopt},
      {4096, 4097, 8192,
       "vfx fx/smoke: atlas 4096x4097 needs 64 MiB, over the per-element cap of 64 MiB; export fewer or smaller frames"},
      {8193, 16, 8192, "vfx fx/smoke: atlas 8193x16 is larger than the GPU texture limit 8192"},
      {16, 4097, 4096, "vfx fx/smoke: atlas 16x4097 is larger than the GPU texture limit 4096"},
      {65536, 65536, 8192,
       "vfx fx/smoke: atlas 65536x65536 needs 16384 MiB, over the per-element cap of 64 MiB; export fewer or smaller "
       "frames"},
      {4096, 4096, 4096, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render::cine::atlas_size_error("fx/smoke", c.width, c.height, c.limit), c.error)
        << c.width << "x" << c.height;
  }
}

void expect_near(Vec3 got, Vec3 expected) {
  EXPECT_NEAR(got.x, expected.x, 1e-5f);
  EXPECT_NEAR(got.y, expected.y, 1e-5f);
  EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

TEST(VisualFrameParams, PointsAreKeptClearOfTheSubject) {
  // The subject 10 ahead on the z axis, radius 1; points of size 0.
  const render::cine::VisualSubject ahead{{0, 0, 10}, {0, 0, 10}, 1.0f};
  Vec3 at_centre{0, 0, 10};
  const Vec3 moved = render::cine::visual_frame_params(at_centre, ahead, {0, 0, 0}, 0.0f, 0.0f);
  // A point exactly at the subject's centre has no direction to be pushed in, yet it must still
  // leave: it ends 1.3 along x for a subject of radius 1.
  expect_near(moved, {1.3f, 0, 10});
  // The point is taken by reference and changed in place, and the same value is returned; both
  // results have to agree.
  expect_near(at_centre, moved);

  // A point on the axis in front of a subject further away moves sideways,
  // along (-u.z, 0, u.x), to the cone's radius 8 x 2 x 1 / 10.
  const render::cine::VisualSubject behind{{0, 0, 20}, {0, 0, 10}, 1.0f};
  Vec3 on_axis{0, 0, 8};
  // Here u is (0, 0, 1), so the sideways direction is (-1, 0, 0) and the 1.6 lands on negative x
  // while the depth of 8 stays.
  expect_near(render::cine::visual_frame_params(on_axis, behind, {0, 0, 0}, 0.0f, 2.0f), {-1.6f, 0, 8});

  // Too close to the eye: pushed ahead to 0.6 of the aim distance.
  Vec3 near_eye{5, 0, 1};
  // The aim distance is 10, so depth 1 is raised to 6. The offset of 5 across the axis is kept.
  expect_near(render::cine::visual_frame_params(near_eye, behind, {0, 0, 0}, 0.0f, 0.0f), {5, 0, 6});

  // The eye at the aim point: the axis has length 0.001 and no direction.
  const render::cine::VisualSubject aside{{5, 0, 0}, {0, 0, 0}, 1.0f};
  Vec3 at_subject{5, 0, 0};
  const Vec3 clear = render::cine::visual_frame_params(at_subject, aside, {0, 0, 0}, 0.0f, 1.0f);
  // Dividing a zero-length axis by its own length would give NaN, so finiteness is checked by
  // itself before the position.
  EXPECT_TRUE(std::isfinite(clear.x) && std::isfinite(clear.y) && std::isfinite(clear.z));
  expect_near(clear, {6.3f, 0, 0});
}

using CineResourcesTest = RenderGpuTest;

TEST_F(CineResourcesTest, GrowsToPowersOfTwoAndNeverShrinks) {
  using enum gpu::BufferUsageBit;
  GrowBuffer buffer = must(GrowBuffer::create(device_, "cine test", 100, Storage));
  // Creation takes the size as given; rounding to a power of two starts with the first growth.
  EXPECT_EQ(buffer.buffer.size(), 100u);
  EXPECT_TRUE(buffer.buffer.usage().has(Storage | CopyDst));
  struct Step {
    std::uint64_t bytes;
    bool recreated;
    std::uint64_t capacity;
  };
  // The steps share one buffer, so their order matters: 3 bytes still finds the 128 left by the
  // step before, and 129 then doubles it.
  for (const Step& step : std::vector<Step>{{50, false, 100}, {100, false, 100}, {101, true, 128}, {3, false, 128},
                                            {129, true, 256}, {1000, true, 1024}}) {
    // The handle from before the call is kept so that == can tell a kept buffer from a replaced
    // one.
    const gpu::Buffer before = buffer.buffer;
    EXPECT_EQ(must(render::cine::ensure_buffer_capacity(buffer, device_, step.bytes)), step.recreated) << step.bytes;
    EXPECT_EQ(buffer.capacity, step.capacity) << step.bytes;
    EXPECT_EQ(buffer.buffer.size(), step.capacity) << step.bytes;
    EXPECT_EQ(buffer.buffer == before, !step.recreated) << step.bytes;
    EXPECT_EQ(buffer.buffer.label(), "cine test");
    EXPECT_TRUE(buffer.buffer.usage().has(Storage | CopyDst));
  }

  GrowBuffer tiny = must(GrowBuffer::create(device_, "cine tiny", 0, Vertex));
  EXPECT_EQ(tiny.buffer.size(), 16u) << "at least 16 bytes";
  // The capacity follows the request while the GPU buffer has a floor of 16 bytes, so the two
  // differ for small sizes. Growing from 0 to 1 counts as a recreation although the size stays 16.
  EXPECT_TRUE(must(render::cine::ensure_buffer_capacity(tiny, device_, 1)));
  EXPECT_EQ(tiny.capacity, 1u);
  EXPECT_EQ(tiny.buffer.size(), 16u);
  EXPECT_TRUE(must(render::cine::ensure_buffer_capacity(tiny, device_, 17)));
  EXPECT_EQ(tiny.capacity, 32u);
}

TEST_F(CineResourcesTest, TheSlotBuffers) {
  using enum gpu::BufferUsageBit;
  const auto r = must(render::cine::CineResources::create(device_));
  struct Expect {
    const gpu::Buffer* buffer;
    const char* label;
    std::uint64_t size;
    gpu::BufferUsage usage;
  };
  // Usages are compared whole here, so an extra flag fails too. The entries point into r, which
  // has to outlive the table.
  for (const Expect& e : std::vector<Expect>{{&r.frame, "cine frame", 1616, Uniform | CopyDst | CopySrc},
                                             {&r.environment, "cine environment", 160, Uniform | CopyDst},
                                             {&r.elems.buffer, "cine elems", 21504, Storage | CopyDst},
                                             {&r.emits.buffer, "cine emits", 2176, Storage | CopyDst},
                                             {&r.instances.buffer, "cine instances", 98304, Vertex | CopyDst},
                                             {&r.model_instances.buffer, "cine model instances", 6144, Vertex | CopyDst},
                                             {&r.wire.buffer, "cine wire", 5120, Vertex | CopyDst},
                                             {&r.pool.buffer, "cine pool", 65536, Storage | CopyDst}}) {
    EXPECT_EQ(e.buffer->label(), e.label);
    EXPECT_EQ(e.buffer->size(), e.size) << e.label;
    EXPECT_EQ(e.buffer->usage(), e.usage) << e.label;
  }
  // 5120 is no power of two: the capacity starts at the exact creation size.
  EXPECT_EQ(r.wire.capacity, 5120u);
}

}  // namespace
}  // namespace render_test
