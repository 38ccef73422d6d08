#pragma once
// Private to the GPU layer: the Vulkan objects behind the public handles.
// This is the only header of the project that includes Vulkan.
#include <vulkan/vulkan.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "gpu/objects.hpp"

namespace gpu::detail {

// ---- helpers ------------------------------------------------------------

std::string vk_result_text(VkResult result);
Error vk_error(std::string_view what, VkResult result);
Error validation_error(std::string message);

struct FormatInfo {
  VkFormat vk = VK_FORMAT_UNDEFINED;
  std::uint32_t block_bytes = 0;
  std::uint32_t block_width = 1;
  std::uint32_t block_height = 1;
  bool depth = false;
  bool compressed = false;
  bool srgb = false;
  bool filterable = true;
};
const FormatInfo& format_info(TextureFormat format);
VkImageAspectFlags aspect_mask(TextureFormat format, TextureAspect aspect);
VkCompareOp vk_compare(CompareFunction function);
// The image uses of a texture usage; every texture may take queue writes.
VkImageUsageFlags vk_usage(TextureUsage usage, bool depth);

// ---- instance and adapter ----------------------------------------------

struct InstanceImpl {
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  std::function<void(const std::string&)> on_validation_message;
  bool surfaces = false;  // made with VK_KHR_surface: devices on it may present
  std::chrono::nanoseconds least_wait{0};
  ~InstanceImpl();
};

struct AdapterImpl {
  std::shared_ptr<InstanceImpl> instance;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkPhysicalDeviceProperties properties{};
  VkPhysicalDeviceFeatures features{};
  std::uint32_t queue_family = 0;
  bool timestamps = false;
  bool bc = false;
  // The alignment of host memory the adapter can import; 0 when it cannot.
  std::uint64_t host_import_alignment = 0;
  bool swapchain = false;  // offers VK_KHR_swapchain
};

// The Vulkan device itself. Every resource holds a share of it, so the device
// outlives everything made on it.
struct DeviceCore {
  std::shared_ptr<InstanceImpl> instance;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory{};
  VkDeviceSize non_coherent_atom = 1;
  ~DeviceCore();

  // Memory of a type allowed by `type_bits` with all `wanted` properties.
  std::expected<VkDeviceMemory, Error> allocate(const VkMemoryRequirements& requirements,
                                                VkMemoryPropertyFlags wanted, VkMemoryPropertyFlags* got) const;
};

// ---- resources ----------------------------------------------------------

struct DeviceImpl;

struct BufferImpl {
  std::shared_ptr<DeviceCore> core;
  std::weak_ptr<DeviceImpl> device;
  std::string label;
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  std::uint64_t size = 0;
  BufferUsage usage;
  bool coherent = true;
  std::byte* host = nullptr;  // persistent mapping of host-visible memory

  // Mapping state, guarded by `map_mutex`.
  std::mutex map_mutex;
  enum class MapState { Unmapped, Pending, Mapped } map_state = MapState::Unmapped;
  MapMode map_mode;
  std::uint64_t map_offset = 0;
  std::uint64_t map_size = 0;
  // The last submission that read or wrote the buffer. Guarded by the device's lock.
  SubmissionIndex last_use = 0;
  ~BufferImpl();
};

struct TextureImpl {
  std::shared_ptr<DeviceCore> core;
  std::string label;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  TextureDescriptor descriptor;
  std::uint32_t array_layers = 1;  // 1 for 3-D textures
  // Current layout of each (mip, layer), mip-major. Touched only while the
  // device's queue lock is held.
  std::vector<VkImageLayout> layouts;
  // A swapchain's image: the swapchain destroys it.
  bool borrowed = false;
  ~TextureImpl();
};

struct TextureViewImpl {
  std::shared_ptr<TextureImpl> texture;
  VkImageView view = VK_NULL_HANDLE;
  TextureFormat format = TextureFormat::Undefined;
  VkImageSubresourceRange range{};
  ~TextureViewImpl();
};

struct SamplerImpl {
  std::shared_ptr<DeviceCore> core;
  VkSampler sampler = VK_NULL_HANDLE;
  ~SamplerImpl();
};

struct BindGroupLayoutImpl {
  std::shared_ptr<DeviceCore> core;
  VkDescriptorSetLayout layout = VK_NULL_HANDLE;
  std::vector<BindGroupLayoutEntry> entries;
  std::uint32_t dynamic_count = 0;
  ~BindGroupLayoutImpl();
};

struct BindGroupImpl {
  std::shared_ptr<DeviceCore> core;
  std::shared_ptr<BindGroupLayoutImpl> layout;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<BufferImpl>> buffers;
  std::vector<std::shared_ptr<SamplerImpl>> samplers;
  // Views with the layout the shader reads them in.
  struct ViewUse {
    std::shared_ptr<TextureViewImpl> view;
    VkImageLayout layout;
  };
  std::vector<ViewUse> views;
  ~BindGroupImpl();
};

struct PipelineLayoutImpl {
  std::shared_ptr<DeviceCore> core;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<BindGroupLayoutImpl>> groups;
  ~PipelineLayoutImpl();
};

struct ShaderModuleImpl {
  std::shared_ptr<DeviceCore> core;
  VkShaderModule module = VK_NULL_HANDLE;
  std::string label;
  struct EntryPoint {
    std::uint32_t model;  // SPIR-V execution model: 0 vertex, 4 fragment, 5 compute
    std::string name;
  };
  std::vector<EntryPoint> entry_points;
  ~ShaderModuleImpl();
};

struct PipelineImpl {
  std::shared_ptr<DeviceCore> core;
  std::shared_ptr<PipelineLayoutImpl> layout;
  VkPipeline pipeline = VK_NULL_HANDLE;
  ~PipelineImpl();
};
struct RenderPipelineImpl : PipelineImpl {
  std::uint32_t vertex_buffer_count = 0;
  std::vector<TextureFormat> color_formats;
  TextureFormat depth_format = TextureFormat::Undefined;
  std::uint32_t sample_count = 1;
};
struct ComputePipelineImpl : PipelineImpl {};

// The driver's pipeline cache a device builds its pipelines with (see
// gpu/pipeline_cache.hpp).
struct PipelineCacheImpl {
  std::shared_ptr<DeviceCore> core;
  VkPipelineCache cache = VK_NULL_HANDLE;
  ~PipelineCacheImpl();
};

struct QuerySetImpl {
  std::shared_ptr<DeviceCore> core;
  VkQueryPool pool = VK_NULL_HANDLE;
  QueryType type = QueryType::Timestamp;
  std::uint32_t count = 0;
  ~QuerySetImpl();
};

// ---- recorded commands --------------------------------------------------

struct SetRenderPipeline { std::shared_ptr<RenderPipelineImpl> pipeline; };
struct SetComputePipeline { std::shared_ptr<ComputePipelineImpl> pipeline; };
struct SetBindGroup {
  std::uint32_t index;
  std::shared_ptr<BindGroupImpl> group;
  std::vector<std::uint32_t> offsets;
};
struct SetVertexBuffer { std::uint32_t slot; std::shared_ptr<BufferImpl> buffer; std::uint64_t offset; };
struct SetIndexBuffer { std::shared_ptr<BufferImpl> buffer; IndexFormat format; std::uint64_t offset; };
struct SetViewport { float x, y, width, height, min_depth, max_depth; };
struct SetScissor { std::uint32_t x, y, width, height; };
struct SetBlendConstant { Color color; };
struct Draw { std::uint32_t vertex_count, instance_count, first_vertex, first_instance; };
struct DrawIndexed {
  std::uint32_t index_count, instance_count, first_index;
  std::int32_t base_vertex;
  std::uint32_t first_instance;
};
struct Dispatch { std::uint32_t x, y, z; };

using PassCommand = std::variant<SetRenderPipeline, SetComputePipeline, SetBindGroup, SetVertexBuffer, SetIndexBuffer,
                                 SetViewport, SetScissor, SetBlendConstant, Draw, DrawIndexed, Dispatch>;

struct Timestamps {
  std::shared_ptr<QuerySetImpl> set;
  std::optional<std::uint32_t> begin, end;
};

struct ColorAttachment {
  std::shared_ptr<TextureViewImpl> view, resolve;
  LoadOp load;
  StoreOp store;
  Color clear;
};
struct DepthAttachment {
  std::shared_ptr<TextureViewImpl> view;
  LoadOp load;
  StoreOp store;
  float clear;
  bool read_only;
};

struct RenderPass {
  std::vector<ColorAttachment> colors;
  std::optional<DepthAttachment> depth;
  std::optional<Timestamps> timestamps;
  std::uint32_t width = 0, height = 0;
  std::vector<PassCommand> commands;
};
struct ComputePass {
  std::optional<Timestamps> timestamps;
  std::vector<PassCommand> commands;
};
struct CopyBufferToBuffer {
  std::shared_ptr<BufferImpl> src, dst;
  std::uint64_t src_offset, dst_offset, size;
};
struct CopyBufferTexture {  // either direction
  bool to_texture;
  std::shared_ptr<BufferImpl> buffer;
  std::shared_ptr<TextureImpl> texture;
  VkBufferImageCopy region;
};
struct CopyTextureToTexture {
  std::shared_ptr<TextureImpl> src, dst;
  VkImageCopy region;
};
struct ClearBuffer { std::shared_ptr<BufferImpl> buffer; std::uint64_t offset, size; };
struct ResolveQuerySet {
  std::shared_ptr<QuerySetImpl> set;
  std::uint32_t first, count;
  std::shared_ptr<BufferImpl> dst;
  std::uint64_t dst_offset;
};

using Command = std::variant<RenderPass, ComputePass, CopyBufferToBuffer, CopyBufferTexture, CopyTextureToTexture,
                             ClearBuffer, ResolveQuerySet>;

struct EncoderImpl {
  std::shared_ptr<DeviceImpl> device;
  std::vector<Command> commands;
  enum class Open { None, Render, Compute } open = Open::None;
  // State of the open pass, for checking draws and dispatches.
  std::shared_ptr<PipelineImpl> pipeline;
  std::vector<std::shared_ptr<BindGroupImpl>> groups;
  std::uint32_t vertex_slots = 0;  // bit per vertex buffer slot set
  bool index_set = false;
  bool finished = false;
  std::optional<Error> error;  // the first fault recorded
  void fail(std::string message) {
    if (!error) error = validation_error(std::move(message));
  }
};

struct CommandBufferImpl {
  std::vector<Command> commands;
  bool submitted = false;
};

// ---- the device and its queue ------------------------------------------

struct InFlight {
  SubmissionIndex serial = 0;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<void>> keep_alive;
};

struct PendingMap {
  SubmissionIndex serial;
  std::shared_ptr<BufferImpl> buffer;
  BufferMapCallback callback;
  std::optional<std::string> refused;  // delivered as an error at the next poll
};

struct PendingDone {
  SubmissionIndex serial;
  std::function<void()> callback;
};

struct DeviceImpl : std::enable_shared_from_this<DeviceImpl> {
  std::shared_ptr<DeviceCore> core;
  std::shared_ptr<AdapterImpl> adapter;
  VkQueue queue = VK_NULL_HANDLE;
  Limits limits;
  std::vector<FeatureName> features;
  float timestamp_period = 1.0f;
  PFN_vkGetMemoryHostPointerPropertiesEXT host_pointer_properties = nullptr;  // set when host memory imports
  // Every pipeline is built with this cache once one is handed over; guarded by `cache_mutex`.
  std::mutex cache_mutex;
  std::shared_ptr<PipelineCacheImpl> pipeline_cache;

  // Guards the queue, the command pool and everything below.
  std::mutex mutex;
  VkCommandPool pool = VK_NULL_HANDLE;
  // Signalled with each submission's serial as that submission finishes.
  VkSemaphore timeline = VK_NULL_HANDLE;
  SubmissionIndex last_submitted = 0;
  SubmissionIndex last_completed = 0;
  std::deque<InFlight> in_flight;
  std::vector<PendingMap> pending_maps;
  std::vector<PendingDone> pending_done;
  // Threads running callbacks they took out under the lock; a wait does not
  // return while another thread still holds callbacks it may be waiting for.
  int firing = 0;
  std::condition_variable fired;

  // Resources made since the last submission, zeroed at the start of the
  // next one (see zero_fill.cpp). Creation takes only `fresh_mutex`, so it
  // does not wait for a submission being recorded.
  std::mutex fresh_mutex;
  std::vector<std::weak_ptr<BufferImpl>> fresh_buffers;
  std::vector<std::weak_ptr<TextureImpl>> fresh_textures;

  std::atomic<bool> lost{false};
  std::mutex callback_mutex;
  std::function<void(DeviceLostReason, const std::string&)> lost_callback;
  std::function<void(const Error&)> error_callback;

  ~DeviceImpl();

  // Records `record` into a fresh command buffer and submits it; the
  // submission also signals `signal` when one is given. Lock held.
  std::expected<SubmissionIndex, Error> submit_locked(const std::function<void(VkCommandBuffer, InFlight&)>& record,
                                                      VkSemaphore signal = VK_NULL_HANDLE);
  // Moves finished submissions out; returns the callbacks now due. Lock held.
  std::vector<std::function<void()>> retire_locked();
  // Zeroes a new device-local resource before any submission can use it.
  void zero_before_first_use(const std::shared_ptr<BufferImpl>& buffer);
  void zero_before_first_use(const std::shared_ptr<TextureImpl>& texture);
  // Records the zeroing of the resources made since the last submission. Lock held.
  void record_zero_fills_locked(VkCommandBuffer cb, InFlight& flight);
  void mark_lost(DeviceLostReason reason, const std::string& message);
  void report(const Error& error);
  bool has(FeatureName feature) const;
  // The cache pipelines are built with now, or none; the share keeps it
  // alive while a pipeline is built.
  std::shared_ptr<PipelineCacheImpl> current_pipeline_cache();
};

// ---- window surfaces ----------------------------------------------------

struct SurfaceKhr;
struct Swapchain;

struct SurfaceImpl {
  std::shared_ptr<SurfaceKhr> khr;
  std::shared_ptr<DeviceImpl> device;  // set by configure
  SurfaceConfiguration config;
  std::shared_ptr<Swapchain> swapchain;  // none while the window has no area
  std::shared_ptr<TextureImpl> current;  // acquired and not yet presented
  std::uint32_t current_index = 0;
  ~SurfaceImpl();
};

// The adapter's queue can present to the surface and it offers swapchains.
bool can_present(const AdapterImpl& adapter, const SurfaceImpl& surface);

// Records one command list into `cb`, with barriers and layout transitions.
// The queue lock is held.
void translate(VkCommandBuffer cb, std::vector<Command>& commands);
// Marks every buffer the commands use as used by submission `serial`. The
// queue lock is held.
void note_buffer_uses(const std::vector<Command>& commands, SubmissionIndex serial);

// Zeroes a host-visible buffer through its mapping.
void zero_host_buffer(BufferImpl& buffer);

// A host-visible buffer holding `data`, for queue writes.
std::expected<std::shared_ptr<BufferImpl>, Error> make_staging(const std::shared_ptr<DeviceCore>& core,
                                                               std::span<const std::byte> data);
std::expected<std::shared_ptr<BufferImpl>, Error> make_buffer(const std::shared_ptr<DeviceImpl>& device,
                                                              const BufferDescriptor& descriptor);

// The Vulkan region of a buffer-texture copy, checked against the texture
// and the buffer size. `encoder_rules` asks rows 256 bytes apart.
std::expected<VkBufferImageCopy, std::string> buffer_image_region(const TexelCopyTextureInfo& texture,
                                                                   const TexelCopyBufferLayout& layout,
                                                                   const Extent3d& size, std::uint64_t buffer_size,
                                                                   bool encoder_rules);
// The (mip, layer) range a copy region touches.
VkImageSubresourceRange region_range(const VkImageSubresourceLayers& layers);

// Barriers shared by translation and queue writes.
void full_barrier(VkCommandBuffer cb);
void transition(VkCommandBuffer cb, TextureImpl& texture, const VkImageSubresourceRange& range, VkImageLayout layout);

}  // namespace gpu::detail
