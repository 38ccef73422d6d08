#pragma once
// Plain values of the GPU layer: enums, flag sets, errors and descriptors.
// Names follow WebGPU so that code written against WebGPU-style objects maps
// onto these name for name.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace gpu {

class Buffer;
class Texture;
class TextureView;
class Sampler;
class BindGroupLayout;
class PipelineLayout;
class ShaderModule;
class QuerySet;
class Surface;

// ---- errors -------------------------------------------------------------

enum class ErrorType {
  Validation,   // the call broke a rule of the API (sizes, usages, formats)
  OutOfMemory,  // host or device memory ran out
  Unavailable,  // no driver, no adapter, a missing feature
  DeviceLost,   // the device is gone; nothing more will run on it
  Timeout,      // a wait ran out of time
  Internal,     // the driver refused for another reason
};

struct Error {
  ErrorType type = ErrorType::Internal;
  std::string message;
};

enum class DeviceLostReason { Unknown, Destroyed };

// ---- flag sets ----------------------------------------------------------

template <typename Bits>
struct Flags {
  std::uint32_t bits = 0;
  constexpr Flags() = default;
  constexpr Flags(Bits b) : bits(static_cast<std::uint32_t>(b)) {}  // NOLINT: implicit by design
  constexpr Flags operator|(Flags o) const { return from(bits | o.bits); }
  constexpr bool has(Flags o) const { return (bits & o.bits) == o.bits; }
  constexpr bool any(Flags o) const { return (bits & o.bits) != 0; }
  constexpr bool empty() const { return bits == 0; }
  constexpr bool operator==(const Flags&) const = default;
  static constexpr Flags from(std::uint32_t b) {
    Flags f;
    f.bits = b;
    return f;
  }
};

enum class BufferUsageBit : std::uint32_t {
  MapRead = 1, MapWrite = 2, CopySrc = 4, CopyDst = 8, Index = 16,
  Vertex = 32, Uniform = 64, Storage = 128, Indirect = 256, QueryResolve = 512,
};
using BufferUsage = Flags<BufferUsageBit>;
constexpr BufferUsage operator|(BufferUsageBit a, BufferUsageBit b) { return BufferUsage(a) | b; }

enum class TextureUsageBit : std::uint32_t {
  CopySrc = 1, CopyDst = 2, TextureBinding = 4, StorageBinding = 8, RenderAttachment = 16,
};
using TextureUsage = Flags<TextureUsageBit>;
constexpr TextureUsage operator|(TextureUsageBit a, TextureUsageBit b) { return TextureUsage(a) | b; }

enum class ShaderStageBit : std::uint32_t { Vertex = 1, Fragment = 2, Compute = 4 };
using ShaderStage = Flags<ShaderStageBit>;
constexpr ShaderStage operator|(ShaderStageBit a, ShaderStageBit b) { return ShaderStage(a) | b; }

enum class ColorWriteBit : std::uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15 };
using ColorWrite = Flags<ColorWriteBit>;

enum class MapModeBit : std::uint32_t { Read = 1, Write = 2 };
using MapMode = Flags<MapModeBit>;

// ---- formats ------------------------------------------------------------

enum class TextureFormat {
  Undefined,
  R8Unorm, Rg8Unorm, Rgba8Unorm, Rgba8UnormSrgb, Bgra8Unorm, Bgra8UnormSrgb,
  R16Float, Rg16Float, Rgba16Float,
  R32Float, Rg32Float, Rgba32Float, R32Uint, R32Sint,
  Rgb10a2Unorm, Rg11b10Ufloat, Rgb9e5Ufloat,
  Depth32Float,
  Bc1RgbaUnorm, Bc1RgbaUnormSrgb, Bc3RgbaUnorm, Bc3RgbaUnormSrgb,
};

enum class TextureDimension { D1, D2, D3 };
enum class TextureViewDimension { Undefined, D1, D2, D2Array, Cube, CubeArray, D3 };
enum class TextureAspect { All, DepthOnly };

enum class VertexFormat {
  Uint8x4, Unorm8x4, Uint16x2, Uint16x4, Unorm16x2, Unorm16x4, Float16x2, Float16x4,
  Float32, Float32x2, Float32x3, Float32x4, Uint32, Uint32x2, Uint32x3, Uint32x4, Sint32, Sint32x4,
};

enum class IndexFormat { Uint16, Uint32 };

// ---- features and limits ------------------------------------------------

enum class FeatureName { TextureCompressionBc, TimestampQuery, Float32Filterable };

// The defaults are WebGPU's default limits.
struct Limits {
  std::uint32_t max_texture_dimension_1d = 8192;
  std::uint32_t max_texture_dimension_2d = 8192;
  std::uint32_t max_texture_dimension_3d = 2048;
  std::uint32_t max_texture_array_layers = 256;
  std::uint32_t max_bind_groups = 4;
  std::uint32_t max_bindings_per_bind_group = 1000;
  std::uint32_t max_dynamic_uniform_buffers_per_pipeline_layout = 8;
  std::uint32_t max_dynamic_storage_buffers_per_pipeline_layout = 4;
  std::uint32_t max_sampled_textures_per_shader_stage = 16;
  std::uint32_t max_samplers_per_shader_stage = 16;
  std::uint32_t max_storage_buffers_per_shader_stage = 8;
  std::uint32_t max_storage_textures_per_shader_stage = 4;
  std::uint32_t max_uniform_buffers_per_shader_stage = 12;
  std::uint64_t max_uniform_buffer_binding_size = 65536;
  std::uint64_t max_storage_buffer_binding_size = 134217728;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_vertex_buffers = 8;
  std::uint64_t max_buffer_size = 268435456;
  std::uint32_t max_vertex_attributes = 16;
  std::uint32_t max_vertex_buffer_array_stride = 2048;
  std::uint32_t max_color_attachments = 8;
  std::uint32_t max_compute_workgroup_storage_size = 16384;
  std::uint32_t max_compute_invocations_per_workgroup = 256;
  std::uint32_t max_compute_workgroup_size_x = 256;
  std::uint32_t max_compute_workgroup_size_y = 256;
  std::uint32_t max_compute_workgroup_size_z = 64;
  std::uint32_t max_compute_workgroups_per_dimension = 65535;
};

// What an adapter can do with one texture format.
struct TextureFormatFeatures {
  bool multisample_x4 = false;  // render attachments of 4 samples
};

enum class PowerPreference { Undefined, LowPower, HighPerformance };
enum class AdapterType { DiscreteGpu, IntegratedGpu, Cpu, Unknown };

struct AdapterInfo {
  std::string name;         // the driver's device name
  std::string driver;       // the driver's name and version text
  AdapterType adapter_type = AdapterType::Unknown;
  std::uint32_t vendor_id = 0;
  std::uint32_t device_id = 0;
};

// ---- instance, adapter, device -----------------------------------------

struct InstanceDescriptor {
  // Turn the driver's validation layer on; every message it gives goes to
  // `on_validation_message`, or to base's log when that is empty.
  bool validation = false;
  std::function<void(const std::string&)> on_validation_message;
  // Instance extensions a window library asks for (the surface seam).
  std::vector<std::string> extra_extensions;
  // The least time a wait on this instance's devices blocks before it reports
  // a timeout, whatever shorter limit the caller gives: a software device on
  // a loaded machine may take far longer than real hardware, so tests raise
  // it until only a hung device reaches it.
  std::chrono::nanoseconds least_wait{0};
};

struct RequestAdapterOptions {
  PowerPreference power_preference = PowerPreference::Undefined;
  bool force_fallback_adapter = false;  // only a software adapter
  const Surface* compatible_surface = nullptr;
};

struct DeviceDescriptor {
  std::string label;
  std::vector<FeatureName> required_features;
  Limits required_limits;
};

// ---- buffers ------------------------------------------------------------

struct BufferDescriptor {
  std::string label;
  std::uint64_t size = 0;
  BufferUsage usage;
  bool mapped_at_creation = false;
};

enum class MapAsyncStatus { Success, Aborted, Error };
using BufferMapCallback = std::function<void(MapAsyncStatus, const std::string&)>;

// ---- textures, views, samplers -----------------------------------------

struct Extent3d {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t depth_or_array_layers = 1;
};

struct Origin3d {
  std::uint32_t x = 0, y = 0, z = 0;
};

struct TextureDescriptor {
  std::string label;
  Extent3d size;
  std::uint32_t mip_level_count = 1;
  std::uint32_t sample_count = 1;
  TextureDimension dimension = TextureDimension::D2;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureUsage usage;
  std::vector<TextureFormat> view_formats;  // other formats views may take
};

struct TextureViewDescriptor {
  std::string label;
  TextureFormat format = TextureFormat::Undefined;  // the texture's own
  TextureViewDimension dimension = TextureViewDimension::Undefined;
  TextureAspect aspect = TextureAspect::All;
  std::uint32_t base_mip_level = 0;
  std::optional<std::uint32_t> mip_level_count;    // the rest
  std::uint32_t base_array_layer = 0;
  std::optional<std::uint32_t> array_layer_count;  // the rest
};

enum class AddressMode { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode { Nearest, Linear };
enum class CompareFunction { Undefined, Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct SamplerDescriptor {
  std::string label;
  AddressMode address_mode_u = AddressMode::ClampToEdge;
  AddressMode address_mode_v = AddressMode::ClampToEdge;
  AddressMode address_mode_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Nearest;
  FilterMode min_filter = FilterMode::Nearest;
  FilterMode mipmap_filter = FilterMode::Nearest;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  CompareFunction compare = CompareFunction::Undefined;  // set: a comparison sampler
  std::uint16_t max_anisotropy = 1;
};

// ---- binding ------------------------------------------------------------

enum class BufferBindingType { Uniform, Storage, ReadOnlyStorage };
enum class SamplerBindingType { Filtering, NonFiltering, Comparison };
enum class TextureSampleType { Float, UnfilterableFloat, Depth, Sint, Uint };
enum class StorageTextureAccess { WriteOnly, ReadOnly, ReadWrite };

struct BufferBindingLayout {
  BufferBindingType type = BufferBindingType::Uniform;
  bool has_dynamic_offset = false;
  std::uint64_t min_binding_size = 0;
};
struct SamplerBindingLayout {
  SamplerBindingType type = SamplerBindingType::Filtering;
};
struct TextureBindingLayout {
  TextureSampleType sample_type = TextureSampleType::Float;
  TextureViewDimension view_dimension = TextureViewDimension::D2;
  bool multisampled = false;
};
struct StorageTextureBindingLayout {
  StorageTextureAccess access = StorageTextureAccess::WriteOnly;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  TextureViewDimension view_dimension = TextureViewDimension::D2;
};

struct BindGroupLayoutEntry {
  std::uint32_t binding = 0;
  ShaderStage visibility;
  std::variant<BufferBindingLayout, SamplerBindingLayout, TextureBindingLayout, StorageTextureBindingLayout> type;
};

struct BindGroupLayoutDescriptor {
  std::string label;
  std::vector<BindGroupLayoutEntry> entries;
};

struct BufferBinding {
  const Buffer* buffer = nullptr;
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> size;  // the rest of the buffer
};

struct BindGroupEntry {
  std::uint32_t binding = 0;
  std::variant<BufferBinding, const Sampler*, const TextureView*> resource;
};

struct BindGroupDescriptor {
  std::string label;
  const BindGroupLayout* layout = nullptr;
  std::vector<BindGroupEntry> entries;
};

struct PipelineLayoutDescriptor {
  std::string label;
  std::vector<const BindGroupLayout*> bind_group_layouts;  // group N is entry N
};

// ---- shaders and pipelines ---------------------------------------------

struct ShaderModuleDescriptor {
  std::string label;
  std::span<const std::uint32_t> spirv;
};

enum class PrimitiveTopology { PointList, LineList, LineStrip, TriangleList, TriangleStrip };
enum class FrontFace { Ccw, Cw };
enum class CullMode { None, Front, Back };
enum class VertexStepMode { Vertex, Instance };

enum class BlendFactor {
  Zero, One, Src, OneMinusSrc, SrcAlpha, OneMinusSrcAlpha, Dst, OneMinusDst,
  DstAlpha, OneMinusDstAlpha, SrcAlphaSaturated, Constant, OneMinusConstant,
};
enum class BlendOperation { Add, Subtract, ReverseSubtract, Min, Max };

struct BlendComponent {
  BlendOperation operation = BlendOperation::Add;
  BlendFactor src_factor = BlendFactor::One;
  BlendFactor dst_factor = BlendFactor::Zero;
};
struct BlendState {
  BlendComponent color;
  BlendComponent alpha;
};

struct ColorTargetState {
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::optional<BlendState> blend;  // none: replace
  ColorWrite write_mask = ColorWriteBit::All;
};

struct VertexAttribute {
  VertexFormat format = VertexFormat::Float32x4;
  std::uint64_t offset = 0;
  std::uint32_t shader_location = 0;
};
struct VertexBufferLayout {
  std::uint64_t array_stride = 0;
  VertexStepMode step_mode = VertexStepMode::Vertex;
  std::vector<VertexAttribute> attributes;
};

struct VertexState {
  const ShaderModule* module = nullptr;
  std::string entry_point = "main";
  std::vector<VertexBufferLayout> buffers;
};
struct FragmentState {
  const ShaderModule* module = nullptr;
  std::string entry_point = "main";
  std::vector<ColorTargetState> targets;
};

struct PrimitiveState {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  FrontFace front_face = FrontFace::Ccw;
  CullMode cull_mode = CullMode::None;
};

struct DepthState {
  TextureFormat format = TextureFormat::Depth32Float;
  bool depth_write_enabled = false;
  CompareFunction depth_compare = CompareFunction::Always;
  std::int32_t depth_bias = 0;
  float depth_bias_slope_scale = 0.0f;
  float depth_bias_clamp = 0.0f;
};

struct MultisampleState {
  std::uint32_t count = 1;
  std::uint32_t mask = 0xFFFFFFFF;
  bool alpha_to_coverage_enabled = false;
};

struct RenderPipelineDescriptor {
  std::string label;
  const PipelineLayout* layout = nullptr;
  VertexState vertex;
  PrimitiveState primitive;
  std::optional<DepthState> depth;
  MultisampleState multisample;
  std::optional<FragmentState> fragment;
};

struct ComputePipelineDescriptor {
  std::string label;
  const PipelineLayout* layout = nullptr;
  const ShaderModule* module = nullptr;
  std::string entry_point = "main";
};

// ---- queries ------------------------------------------------------------

enum class QueryType { Timestamp };

struct QuerySetDescriptor {
  std::string label;
  QueryType type = QueryType::Timestamp;
  std::uint32_t count = 0;
};

// ---- passes and copies --------------------------------------------------

enum class LoadOp { Clear, Load };
enum class StoreOp { Store, Discard };

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

struct PassTimestampWrites {
  const QuerySet* query_set = nullptr;
  std::optional<std::uint32_t> beginning_of_pass_write_index;
  std::optional<std::uint32_t> end_of_pass_write_index;
};

struct RenderPassColorAttachment {
  const TextureView* view = nullptr;
  const TextureView* resolve_target = nullptr;  // the 1-sample texture a 4x target resolves into
  LoadOp load_op = LoadOp::Clear;
  StoreOp store_op = StoreOp::Store;
  Color clear_value;
};

struct RenderPassDepthAttachment {
  const TextureView* view = nullptr;
  LoadOp depth_load_op = LoadOp::Clear;
  StoreOp depth_store_op = StoreOp::Store;
  float depth_clear_value = 1.0f;
  bool depth_read_only = false;
};

struct RenderPassDescriptor {
  std::string label;
  std::vector<RenderPassColorAttachment> color_attachments;
  std::optional<RenderPassDepthAttachment> depth_attachment;
  std::optional<PassTimestampWrites> timestamp_writes;
};

struct ComputePassDescriptor {
  std::string label;
  std::optional<PassTimestampWrites> timestamp_writes;
};

// Buffer side of a copy. Rows of an encoder copy must start 256 bytes apart
// (bytes_per_row a multiple of 256); queue writes take any row pitch.
struct TexelCopyBufferLayout {
  std::uint64_t offset = 0;
  std::optional<std::uint32_t> bytes_per_row;   // needed when the copy has more than one row
  std::optional<std::uint32_t> rows_per_image;  // needed when it has more than one layer
};

struct TexelCopyBufferInfo {
  const Buffer* buffer = nullptr;
  TexelCopyBufferLayout layout;
};

struct TexelCopyTextureInfo {
  const Texture* texture = nullptr;
  std::uint32_t mip_level = 0;
  Origin3d origin;
  TextureAspect aspect = TextureAspect::All;
};

// The row alignment of buffer-texture copies recorded on an encoder.
inline constexpr std::uint32_t kCopyBytesPerRowAlignment = 256;
// The alignment of query-resolve destination offsets.
inline constexpr std::uint64_t kQueryResolveBufferAlignment = 256;

// `width_bytes` rounded up to the copy row alignment.
constexpr std::uint32_t align_bytes_per_row(std::uint32_t width_bytes) {
  return (width_bytes + kCopyBytesPerRowAlignment - 1) / kCopyBytesPerRowAlignment * kCopyBytesPerRowAlignment;
}

using SubmissionIndex = std::uint64_t;

// ---- window surfaces ----------------------------------------------------

// How a window's surface is made on an instance: the window library turns the
// instance (a VkInstance) into a VkSurfaceKHR, or gives its error text.
// `window` keeps the window alive as long as the surface.
struct SurfaceSource {
  std::function<std::expected<std::uint64_t, std::string>(void* vk_instance)> create;
  std::shared_ptr<void> window;
};

enum class PresentMode { AutoVsync, AutoNoVsync, Fifo, FifoRelaxed, Immediate, Mailbox };
enum class CompositeAlphaMode { Auto, Opaque, PreMultiplied, PostMultiplied, Inherit };

struct SurfaceConfiguration {
  TextureUsage usage = TextureUsageBit::RenderAttachment;
  TextureFormat format = TextureFormat::Undefined;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PresentMode present_mode = PresentMode::Fifo;
  CompositeAlphaMode alpha_mode = CompositeAlphaMode::Auto;
  std::uint32_t desired_maximum_frame_latency = 2;
  std::vector<TextureFormat> view_formats;
};

// What asking a surface for its next texture gave.
enum class SurfaceTextureStatus { Success, Suboptimal, Timeout, Occluded, Outdated, Lost, Validation };

// The status's name, as written in error lines: "Success", "Timeout", ...
const char* status_name(SurfaceTextureStatus status);

// The plain counterpart of an sRGB format (Bgra8UnormSrgb: Bgra8Unorm); none
// for a format without an sRGB variant.
std::optional<TextureFormat> without_srgb(TextureFormat format);

}  // namespace gpu
