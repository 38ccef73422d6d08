#pragma once
// The GPU buffers a cinematic scene slot owns (`CineResources`), the buffer
// that grows with its contents (`GrowBuffer`), and three helpers of the
// cinematic path: the "cine io" bind group of its passes, the size check of
// an effect atlas and the placement of a point clear of the subject's view.
// Render thread only.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/models/upload.hpp"

namespace render::cine {

struct CineState;

// A GPU buffer recreated larger when its contents outgrow it.
struct GrowBuffer {
  gpu::Buffer buffer;
  std::string_view label;  // static text
  std::uint64_t capacity = 0;  // bytes
  gpu::BufferUsage usage;  // without copy-destination, which every creation adds

  // A buffer of `capacity` bytes (at least 16).
  static std::expected<GrowBuffer, std::string> create(const gpu::Device& device, std::string_view label,
                                                       std::uint64_t capacity, gpu::BufferUsage usage);
};

// When `bytes` exceeds the capacity, the capacity becomes the next power of
// two not below it (1 below 2) and the buffer is recreated at that size (at
// least 16 bytes), contents not kept. Returns whether it was recreated.
std::expected<bool, std::string> ensure_buffer_capacity(GrowBuffer& buffer, const gpu::Device& device,
                                                        std::uint64_t bytes);

// One cinematic scene slot's buffers and the frame driver's state.
struct CineResources {
  gpu::Buffer frame;        // "cine frame": one cine::Frame
  gpu::Buffer environment;  // "cine environment": one cine::EnvU
  GrowBuffer elems;            // cine::Elem rows, room for 16
  GrowBuffer emits;            // cine::Emit rows, room for 8
  GrowBuffer instances;        // cine::world::GInst world instances, room for 1024
  GrowBuffer model_instances;  // 96-byte model instances, room for 64
  GrowBuffer wire;             // 80-byte wire records, room for 64
  GrowBuffer pool;             // the particle pool, four floats an entry, room for 4096
  std::unique_ptr<cine::CineState> state;  // the frame driver's, never null once created

  CineResources();
  CineResources(CineResources&&) noexcept;
  CineResources& operator=(CineResources&&) noexcept;
  ~CineResources();

  static std::expected<CineResources, std::string> create(const gpu::Device& device);
};

// The views of one "cine io" bind group; the caller picks them by pass.
struct FrameViews {
  const gpu::TextureView* a = nullptr;
  const gpu::TextureView* b = nullptr;
  const gpu::TextureView* c = nullptr;  // read with loads: linear depth
  const gpu::TextureView* shadow = nullptr;
  const gpu::TextureView* d = nullptr;
  const gpu::TextureView* e = nullptr;
  const gpu::TextureView* f = nullptr;
};

// The "cine io" group: the views, the set's comparison and material
// samplers, and the material's normal, occlusion and emissive textures with
// its uniform, or without a material the dummy view three times and the
// dummy material.
std::expected<gpu::BindGroup, std::string> create_frame_bind_group(const gpu::Device& device,
                                                                   const CinePipelines& set,
                                                                   const models::PartViews* material,
                                                                   const FrameViews& views);

// The refusal of an effect atlas of `width` x `height` (the 64 MiB cap first,
// then the GPU's largest 2-D texture), or none when it fits.
std::optional<std::string> atlas_size_error(std::string_view folder, std::uint32_t width, std::uint32_t height,
                                            std::uint32_t limit);

// The subject a point is kept clear of: its centre, the point the eye aims
// at and its radius.
struct VisualSubject {
  frame::math::Vec3 center;
  frame::math::Vec3 aim;
  float radius = 0.0f;
};

// Moves `p` at least a minimum distance ahead of `eye`, out of a sphere
// round the subject and out of the sight cone from the eye to the aim point;
// `size` is the point's size and `spread` widens the cone. Returns `p`.
frame::math::Vec3 visual_frame_params(frame::math::Vec3& p, const VisualSubject& subject, frame::math::Vec3 eye,
                                      float size, float spread);

}  // namespace render::cine
