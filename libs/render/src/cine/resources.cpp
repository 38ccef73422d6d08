/*
 * Creates the GPU buffers that a cinematic frame reads, and grows those whose size depends on the
 * scene. CineResources::create gives them starting sizes; ensure_buffer_capacity later swaps in a
 * larger buffer and reports it, since bind groups made over the old one no longer fit. Creation
 * failures travel through made and guarded and come back as an error text. The rest are
 * stand-alone helpers: the frame's bind group, the atlas size limits and the placing of a visual
 * around its subject.
 */
#include "render/detail/cine/resources.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "render/detail/cine/records.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/creation.hpp"

namespace render::cine {
namespace {

using detail::made;
using frame::math::Vec3;

// The smallest size allocated, so a request for zero bytes still gives a buffer that can be bound.
constexpr std::uint64_t kSmallestBuffer = 16;
constexpr std::uint64_t kAtlasCapBytes = 67'108'864;  // 64 MiB per effect element
constexpr std::uint64_t kMebibyte = 1'048'576;

gpu::Buffer grow_buffer_of(const gpu::Device& device, std::string_view label, std::uint64_t capacity,
                           gpu::BufferUsage usage) {
  const std::string name(label);
  return made(device.create_buffer({name, std::max(capacity, kSmallestBuffer), usage | gpu::BufferUsageBit::CopyDst}),
              name);
}

// Whether 1 / x is a finite, normal float: x can be divided by safely.
bool invertible(float x) { return std::isnormal(1.0f / x); }

}  // namespace

std::expected<GrowBuffer, std::string> GrowBuffer::create(const gpu::Device& device, std::string_view label,
                                                          std::uint64_t capacity, gpu::BufferUsage usage) {
  return detail::guarded([&] { return GrowBuffer{grow_buffer_of(device, label, capacity, usage), label, capacity, usage}; });
}

// True means that a new buffer took the old one's place: nothing is copied over, so the caller
// must write its data again and rebuild whatever binds it.
std::expected<bool, std::string> ensure_buffer_capacity(GrowBuffer& buffer, const gpu::Device& device,
                                                        std::uint64_t bytes) {
  if (bytes <= buffer.capacity) return false;
  // Rounding up to a power of two spares a scene that grows a little from allocating each time:
  // 1500 bytes give 2048, and 2000 then fit.
  const std::uint64_t capacity = std::bit_ceil(bytes);
  return detail::guarded([&] {
    buffer.buffer = grow_buffer_of(device, buffer.label, capacity, buffer.usage);
    buffer.capacity = capacity;
    return true;
  });
}

// These are defined here, where state.hpp has made CineState complete, because the owning pointer
// to it must be able to destroy it.
CineResources::CineResources() = default;
CineResources::CineResources(CineResources&&) noexcept = default;
CineResources& CineResources::operator=(CineResources&&) noexcept = default;
CineResources::~CineResources() = default;

std::expected<CineResources, std::string> CineResources::create(const gpu::Device& device) {
  return detail::guarded([&] {
    using enum gpu::BufferUsageBit;
    const auto grow = [&](std::string_view label, std::uint64_t capacity, gpu::BufferUsage usage) {
      return made(GrowBuffer::create(device, label, capacity, usage));
    };
    CineResources r;
    // The frame uniform can be copied out, so that a frame's values can be checked.
    r.frame =
        made(device.create_buffer({"cine frame", sizeof(cine::Frame), Uniform | CopyDst | CopySrc}), "cine frame");
    r.environment =
        made(device.create_buffer({"cine environment", sizeof(cine::EnvU), Uniform | CopyDst}), "cine environment");
    // Every frame's group reads it, and new memory holds whatever it held
    // before: it says "no environment" until a scene sets one.
    const cine::EnvU none{};
    made(device.get_queue().write_buffer(r.environment, 0, std::as_bytes(std::span(&none, 1))), "cine environment");
    r.elems = grow("cine elems", sizeof(cine::Elem) * 16, Storage);
    r.emits = grow("cine emits", sizeof(cine::Emit) * 8, Storage);
    r.instances = grow("cine instances", sizeof(cine::world::GInst) * 1024, Vertex);
    r.model_instances = grow("cine model instances", sizeof(cine::world::GInst) * 64, Vertex);
    r.wire = grow("cine wire", 80 * 64, Vertex);
    r.pool = grow("cine pool", 16 * 4096, Storage);
    r.state = std::make_unique<cine::CineState>(made(CineViewTargets::create(device)));
    return r;
  });
}

std::expected<gpu::BindGroup, std::string> create_frame_bind_group(const gpu::Device& device,
                                                                   const CinePipelines& set,
                                                                   const models::PartViews* material,
                                                                   const FrameViews& views) {
  // Without a model material the dummy view and the dummy buffer fill the slots, since the layout
  // wants its bindings filled either way.
  const auto texture = [&](std::size_t index) -> const gpu::TextureView* {
    return material ? &material->textures[index].view : &set.dummy.view;
  };
  const gpu::Buffer& uniform = material ? material->material : set.dummy_material;
  auto group = device.create_bind_group({"cine io",
                                         &set.io_layout,
                                         {{0, views.a},
                                          {1, views.b},
                                          {2, views.c},
                                          {3, views.shadow},
                                          {4, &set.shadow},
                                          {5, views.d},
                                          {6, views.e},
                                          {7, views.f},
                                          {8, texture(2)},
                                          {9, texture(3)},
                                          {10, texture(4)},
                                          {11, gpu::BufferBinding{&uniform}},
                                          {12, &set.material}}});
  if (!group) return std::unexpected(fmt::format("cine io: {}", group.error().message));
  return std::move(*group);
}

std::optional<std::string> atlas_size_error(std::string_view folder, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t limit) {
  // Widened before multiplying, as 65536x65536 would wrap to 0 in 32 bits. A 4096x4096 atlas is
  // exactly 64 MiB and passes; 8192x4096 needs 128 MiB and is refused here, whatever the GPU's
  // limit.
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;
  if (bytes > kAtlasCapBytes) {
    return fmt::format("vfx {}: atlas {}x{} needs {} MiB, over the per-element cap of {} MiB; export fewer or smaller frames",
                       folder, width, height, bytes / kMebibyte, kAtlasCapBytes / kMebibyte);
  }
  if (width > limit || height > limit) {
    return fmt::format("vfx {}: atlas {}x{} is larger than the GPU texture limit {}", folder, width, height, limit);
  }
  return std::nullopt;
}

// Moves p, in place, towards a spot where a visual of the given size neither sits too near the eye
// nor covers the subject. Three pushes apply in turn: ahead of the eye, out of a sphere round the
// subject, and out of the view cone in front of it. One push can undo another, so they run four
// rounds.
Vec3 visual_frame_params(Vec3& p, const VisualSubject& subject, Vec3 eye, float size, float spread) {
  using frame::math::dot;
  using frame::math::length;
  const Vec3 d = subject.aim - eye;
  const float axis_length = std::max(length(d), 0.001f);
  const Vec3 u = d * (1.0f / axis_length);
  const float min_ahead = 0.6f * axis_length + 0.5f * size;
  const float sphere = 1.3f * subject.radius + 0.75f * size;
  // Depth of the subject's far side along the view; past it the cone push no longer applies.
  const float axial_end = dot(subject.center - eye, u) + subject.radius;
  const auto cone = [&](float t) { return t * spread * subject.radius / axis_length + 0.75f * size; };
  const Vec3 side_raw{-u.z, 0.0f, u.x};
  const float side_length = length(side_raw);
  // A view straight up or down has no horizontal side vector, so the world's x axis stands in
  // below.
  const bool side_valid = invertible(side_length);
  const Vec3 side = side_valid ? side_raw * (1.0f / side_length) : Vec3{};

  for (int round = 0; round < 4; ++round) {
    float t = dot(p - eye, u);
    if (min_ahead > t) p = p + u * (min_ahead - t);
    const Vec3 q = p - subject.center;
    const float q_length = length(q);
    if (sphere > q_length) {
      p = invertible(q_length) ? subject.center + q * (sphere / q_length) : subject.center + Vec3{sphere, 0.0f, 0.0f};
    }
    t = dot(p - eye, u);
    if (axial_end > t && t > 0.0f) {
      const Vec3 on_axis = eye + u * t;
      const Vec3 v = p - on_axis;
      const float v_length = length(v);
      if (cone(t) > v_length) {
        const Vec3 n = v_length > 0.0001f ? v * (1.0f / v_length) : side_valid ? side : Vec3{1.0f, 0.0f, 0.0f};
        // With the eye at the origin, a subject of radius 1 centred and aimed at on z -10, size 2
        // and spread 1, a p at z -2 is first moved to z -7; there the cone is 2.2 wide, and p ends
        // at (2.2, 0, -7).
        p = on_axis + n * cone(t);
      }
    }
  }
  return p;
}

}  // namespace render::cine
