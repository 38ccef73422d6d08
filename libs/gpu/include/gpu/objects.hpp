#pragma once
// The objects of the GPU layer. Each is a cheap, shared handle: copies refer
// to the same GPU object, which lives until the last handle and the last
// submitted work that uses it are gone. A default-made handle is empty.
#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gpu/types.hpp"

namespace gpu {

namespace detail {
struct InstanceImpl;
struct AdapterImpl;
struct DeviceImpl;
struct BufferImpl;
struct TextureImpl;
struct TextureViewImpl;
struct SamplerImpl;
struct BindGroupLayoutImpl;
struct BindGroupImpl;
struct PipelineLayoutImpl;
struct ShaderModuleImpl;
struct RenderPipelineImpl;
struct ComputePipelineImpl;
struct QuerySetImpl;
struct EncoderImpl;
struct CommandBufferImpl;
struct SurfaceImpl;
}  // namespace detail

// Handles compare equal when they name the same object.
template <typename Impl>
class Handle {
 public:
  Handle() = default;
  explicit Handle(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  explicit operator bool() const { return impl_ != nullptr; }
  bool operator==(const Handle& other) const { return impl_ == other.impl_; }
  const std::shared_ptr<Impl>& impl() const { return impl_; }

 protected:
  std::shared_ptr<Impl> impl_;
};

class Adapter;
class Device;

// The surface texture of one frame and how getting it went. The texture is
// set for Success and Suboptimal only.
struct SurfaceTexture;

// A window's presentable surface and its swapchain. Used on one thread: the
// window's.
class Surface : public Handle<detail::SurfaceImpl> {
 public:
  using Handle::Handle;
  // The surface's first supported format and present mode with `adapter`,
  // render-attachment use, automatic alpha, frame latency 2 and no view
  // formats; none when the adapter cannot present to the surface.
  std::optional<SurfaceConfiguration> get_default_config(const Adapter& adapter, std::uint32_t width,
                                                         std::uint32_t height) const;
  // Makes (or remakes) the swapchain; waits for the device's work first.
  std::expected<void, Error> configure(const Device& device, const SurfaceConfiguration& config) const;
  // Acquires the next texture of the swapchain.
  SurfaceTexture get_current_texture() const;
  // Presents the texture last acquired, after all work submitted so far.
  std::expected<void, Error> present() const;
};

class Buffer : public Handle<detail::BufferImpl> {
 public:
  using Handle::Handle;
  std::uint64_t size() const;
  BufferUsage usage() const;
  const std::string& label() const;

  // Requests a mapping; `callback` runs inside a later `Device::poll` or
  // `Device::wait`, once the work submitted before this call that uses the
  // buffer is done (work that does not touch it is not waited for).
  void map_async(MapMode mode, std::uint64_t offset, std::uint64_t size, BufferMapCallback callback) const;
  // The mapped bytes of [offset, offset + size); empty when that range is not mapped.
  std::span<std::byte> get_mapped_range(std::uint64_t offset, std::uint64_t size) const;
  std::span<const std::byte> get_const_mapped_range(std::uint64_t offset, std::uint64_t size) const;
  bool is_mapped() const;
  void unmap() const;
};

class TextureView : public Handle<detail::TextureViewImpl> {
 public:
  using Handle::Handle;
  TextureFormat format() const;
};

class Texture : public Handle<detail::TextureImpl> {
 public:
  using Handle::Handle;
  std::uint32_t width() const;
  std::uint32_t height() const;
  std::uint32_t depth_or_array_layers() const;
  std::uint32_t mip_level_count() const;
  std::uint32_t sample_count() const;
  TextureDimension dimension() const;
  TextureFormat format() const;
  TextureUsage usage() const;
  const std::string& label() const;
  std::expected<TextureView, Error> create_view(const TextureViewDescriptor& descriptor = {}) const;
};

class Sampler : public Handle<detail::SamplerImpl> {
  using Handle::Handle;
};
class BindGroupLayout : public Handle<detail::BindGroupLayoutImpl> {
  using Handle::Handle;
};
class BindGroup : public Handle<detail::BindGroupImpl> {
  using Handle::Handle;
};
class PipelineLayout : public Handle<detail::PipelineLayoutImpl> {
  using Handle::Handle;
};
class ShaderModule : public Handle<detail::ShaderModuleImpl> {
  using Handle::Handle;
};
class RenderPipeline : public Handle<detail::RenderPipelineImpl> {
  using Handle::Handle;
};
class ComputePipeline : public Handle<detail::ComputePipelineImpl> {
  using Handle::Handle;
};

class QuerySet : public Handle<detail::QuerySetImpl> {
 public:
  using Handle::Handle;
  QueryType type() const;
  std::uint32_t count() const;
};

class CommandBuffer : public Handle<detail::CommandBufferImpl> {
  using Handle::Handle;
};

// Commands of one render pass. Recording is checked as it goes; the first
// fault is reported by `CommandEncoder::finish`.
class RenderPassEncoder {
 public:
  void set_pipeline(const RenderPipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> dynamic_offsets = {});
  void set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset = 0,
                         std::optional<std::uint64_t> size = std::nullopt);
  void set_index_buffer(const Buffer& buffer, IndexFormat format, std::uint64_t offset = 0,
                        std::optional<std::uint64_t> size = std::nullopt);
  // Viewport in target pixels, y downwards from the top, as in WebGPU.
  void set_viewport(float x, float y, float width, float height, float min_depth, float max_depth);
  void set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  void set_blend_constant(const Color& color);
  void draw(std::uint32_t vertex_count, std::uint32_t instance_count = 1, std::uint32_t first_vertex = 0,
            std::uint32_t first_instance = 0);
  void draw_indexed(std::uint32_t index_count, std::uint32_t instance_count = 1, std::uint32_t first_index = 0,
                    std::int32_t base_vertex = 0, std::uint32_t first_instance = 0);
  void end();

 private:
  friend class CommandEncoder;
  explicit RenderPassEncoder(std::shared_ptr<detail::EncoderImpl> encoder) : encoder_(std::move(encoder)) {}
  std::shared_ptr<detail::EncoderImpl> encoder_;
};

class ComputePassEncoder {
 public:
  void set_pipeline(const ComputePipeline& pipeline);
  void set_bind_group(std::uint32_t index, const BindGroup& group, std::span<const std::uint32_t> dynamic_offsets = {});
  void dispatch_workgroups(std::uint32_t x, std::uint32_t y = 1, std::uint32_t z = 1);
  void end();

 private:
  friend class CommandEncoder;
  explicit ComputePassEncoder(std::shared_ptr<detail::EncoderImpl> encoder) : encoder_(std::move(encoder)) {}
  std::shared_ptr<detail::EncoderImpl> encoder_;
};

// Records passes and copies; nothing reaches the GPU before `Queue::submit`.
// Barriers and image layouts are worked out at submission.
class CommandEncoder : public Handle<detail::EncoderImpl> {
 public:
  using Handle::Handle;
  RenderPassEncoder begin_render_pass(const RenderPassDescriptor& descriptor);
  ComputePassEncoder begin_compute_pass(const ComputePassDescriptor& descriptor = {});
  void copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset, const Buffer& destination,
                             std::uint64_t destination_offset, std::uint64_t size);
  void copy_buffer_to_texture(const TexelCopyBufferInfo& source, const TexelCopyTextureInfo& destination,
                              const Extent3d& size);
  void copy_texture_to_buffer(const TexelCopyTextureInfo& source, const TexelCopyBufferInfo& destination,
                              const Extent3d& size);
  void copy_texture_to_texture(const TexelCopyTextureInfo& source, const TexelCopyTextureInfo& destination,
                               const Extent3d& size);
  void clear_buffer(const Buffer& buffer, std::uint64_t offset = 0, std::optional<std::uint64_t> size = std::nullopt);
  // Copies 8-byte results of queries [first, first + count) to `destination`
  // at `destination_offset` (a multiple of 256). Queries not written in the
  // same submission give 0.
  void resolve_query_set(const QuerySet& query_set, std::uint32_t first_query, std::uint32_t query_count,
                         const Buffer& destination, std::uint64_t destination_offset);
  std::expected<CommandBuffer, Error> finish();
};

// The device's single queue. Every method may be called from any thread.
class Queue {
 public:
  Queue() = default;
  explicit operator bool() const { return device_ != nullptr; }

  std::expected<SubmissionIndex, Error> submit(std::span<const CommandBuffer> command_buffers) const;
  std::expected<SubmissionIndex, Error> submit(const CommandBuffer& command_buffer) const {
    return submit(std::span<const CommandBuffer>(&command_buffer, 1));
  }
  // Takes effect in queue order: before any later submission.
  std::expected<void, Error> write_buffer(const Buffer& buffer, std::uint64_t offset,
                                          std::span<const std::byte> data) const;
  std::expected<void, Error> write_texture(const TexelCopyTextureInfo& destination, std::span<const std::byte> data,
                                           const TexelCopyBufferLayout& layout, const Extent3d& size) const;
  // Runs `callback` inside a later poll, once all work submitted so far is done.
  void on_submitted_work_done(std::function<void()> callback) const;
  // Nanoseconds per timestamp tick.
  float get_timestamp_period() const;

 private:
  friend class Device;
  explicit Queue(std::shared_ptr<detail::DeviceImpl> device) : device_(std::move(device)) {}
  std::shared_ptr<detail::DeviceImpl> device_;
};

class Device : public Handle<detail::DeviceImpl> {
 public:
  using Handle::Handle;
  Queue get_queue() const { return Queue(impl_); }
  const Limits& limits() const;
  bool has_feature(FeatureName feature) const;
  // False for formats whose feature the device lacks (BC blocks).
  bool supports_format(TextureFormat format) const;

  std::expected<Buffer, Error> create_buffer(const BufferDescriptor& descriptor) const;
  // The alignment of the address and size of host memory the device can
  // import; nothing when it cannot.
  std::optional<std::uint64_t> host_import_alignment() const;
  // A buffer over `descriptor.size` bytes of this process's memory at
  // `memory`, which copies read and write in place; it cannot be mapped. The
  // memory must outlive the buffer and every submission that uses it.
  std::expected<Buffer, Error> import_host_buffer(const BufferDescriptor& descriptor, void* memory) const;
  std::expected<Texture, Error> create_texture(const TextureDescriptor& descriptor) const;
  std::expected<Sampler, Error> create_sampler(const SamplerDescriptor& descriptor = {}) const;
  std::expected<BindGroupLayout, Error> create_bind_group_layout(const BindGroupLayoutDescriptor& descriptor) const;
  std::expected<BindGroup, Error> create_bind_group(const BindGroupDescriptor& descriptor) const;
  std::expected<PipelineLayout, Error> create_pipeline_layout(const PipelineLayoutDescriptor& descriptor) const;
  // The code is checked before the driver sees it: broken SPIR-V is an error.
  std::expected<ShaderModule, Error> create_shader_module(const ShaderModuleDescriptor& descriptor) const;
  std::expected<RenderPipeline, Error> create_render_pipeline(const RenderPipelineDescriptor& descriptor) const;
  std::expected<ComputePipeline, Error> create_compute_pipeline(const ComputePipelineDescriptor& descriptor) const;
  std::expected<QuerySet, Error> create_query_set(const QuerySetDescriptor& descriptor) const;
  CommandEncoder create_command_encoder(const std::string& label = {}) const;

  // Runs the callbacks of finished work without blocking. True when no
  // submitted work is left.
  bool poll() const;
  // Blocks until `submission` (or, without one, all submitted work) is done,
  // at most `timeout`, then runs the callbacks of finished work; they have
  // all run on return, even those another thread's poll took out.
  std::expected<void, Error> wait(std::optional<SubmissionIndex> submission = std::nullopt,
                                  std::chrono::nanoseconds timeout = std::chrono::seconds(10)) const;
  // The newest submission the device was last seen to have finished (0:
  // none); a poll or a wait brings it up to date.
  SubmissionIndex finished() const;

  // Runs once, with the reason and a message, when the device is lost or
  // destroyed, on the thread that noticed it, possibly while the device's
  // queue lock is held: it must not call back into the device.
  void set_device_lost_callback(std::function<void(DeviceLostReason, const std::string&)> callback) const;
  // Receives faults of calls that return no error value (a submission the driver refused).
  void set_uncaptured_error_callback(std::function<void(const Error&)> callback) const;
  bool is_lost() const;
  // Ends the device: the lost callback runs with `Destroyed`.
  void destroy() const;

 private:
  // Returns once no other thread is still running callbacks it took out.
  void settle_callbacks() const;
};

class Adapter : public Handle<detail::AdapterImpl> {
 public:
  using Handle::Handle;
  AdapterInfo info() const;
  bool has_feature(FeatureName feature) const;
  // The adapter's own maxima.
  Limits limits() const;
  // What the adapter offers for render attachments of `format`.
  TextureFormatFeatures get_texture_format_features(TextureFormat format) const;
  std::expected<Device, Error> request_device(const DeviceDescriptor& descriptor = {}) const;
};

class Instance : public Handle<detail::InstanceImpl> {
 public:
  using Handle::Handle;
  static std::expected<Instance, Error> create(const InstanceDescriptor& descriptor = {});
  // The instance must have been made with the window library's extensions.
  std::expected<Surface, Error> create_surface(const SurfaceSource& source) const;
  std::expected<Adapter, Error> request_adapter(const RequestAdapterOptions& options = {}) const;
};

struct SurfaceTexture {
  Texture texture;
  SurfaceTextureStatus status = SurfaceTextureStatus::Validation;
};

}  // namespace gpu
