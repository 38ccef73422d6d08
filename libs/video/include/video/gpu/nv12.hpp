#pragma once
// Decoded NV12 frames onto the GPU and into RGB. `Nv12Converter` is made once
// per device and output format and draws the conversion pass; each playing
// video has an `Nv12Texture`: its two plane textures, its colour matrix and a
// pool of three staging buffers through which frames go up without the
// caller ever waiting for the GPU.
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu/objects.hpp"
#include "video/video_info.hpp"

namespace video::gpu {

// Where the planes of a w × h frame sit in a staging buffer: rows at pitches
// rounded up to the 256-byte alignment of buffer-to-texture copies.
struct StagingLayout {
  std::uint32_t y_row = 0, y_pitch = 0;    // w bytes
  std::uint32_t uv_row = 0, uv_pitch = 0;  // 2·floor(w/2) bytes
  std::uint32_t uv_width = 0, uv_rows = 0; // floor(w/2) × ceil(h/2) texels
  std::uint64_t uv_offset = 0;             // y_pitch · h
  std::uint64_t size = 0;
  // A plane whose pitch equals its row goes in one block copy.
  bool y_block() const { return y_pitch == y_row; }
  bool uv_block() const { return uv_pitch == uv_row; }
};
StagingLayout staging_layout(std::uint32_t width, std::uint32_t height);

enum class StagingState : std::uint8_t { InFlight = 0, Mapped = 1, Failed = 2 };

// One staging buffer of the pool: MAP_WRITE and COPY_SRC, made mapped.
class StagingBuffer {
 public:
  virtual ~StagingBuffer() = default;
  virtual const ::gpu::Buffer& buffer() const = 0;
  // Asks for the whole buffer to be mapped for writing again; `done` runs
  // with the outcome inside a later poll of the device.
  virtual void request_write_mapping(std::function<void(bool mapped)> done) = 0;
};
using StagingMaker =
    std::function<std::expected<std::unique_ptr<StagingBuffer>, std::string>(const ::gpu::Device&, std::uint64_t size)>;

// A staging buffer "nv12 upload" of `size` bytes, mapped.
std::expected<::gpu::Buffer, std::string> create_staging_buffer(const ::gpu::Device& device, std::uint64_t size);
// The pool's own staging buffers.
std::expected<std::unique_ptr<StagingBuffer>, std::string> make_staging(const ::gpu::Device& device,
                                                                        std::uint64_t size);

class Nv12Texture {
 public:
  // Copies `frame` into the plane textures through the oldest staging buffer
  // once it is mapped again; when it is still in use by the GPU after one
  // poll that does not wait, the frame is dropped and the textures keep the
  // previous picture. True when the frame went up. A frame of another size,
  // or shorter than its two planes, ends the program: callers check sizes first.
  bool upload(const ::gpu::Queue& queue, const Frame& frame) const;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const ::gpu::BindGroup& bind_group() const { return bind_group_; }
  // The pool's staging buffers, oldest first.
  std::vector<StagingState> staging_states() const;

 private:
  friend class Nv12Converter;
  struct Staging {
    std::unique_ptr<StagingBuffer> buffer;
    std::shared_ptr<std::atomic<StagingState>> state;
  };
  struct Pool {
    std::mutex mutex;
    std::deque<Staging> entries;
  };

  // A fresh mapped entry.
  std::expected<Staging, std::string> fresh_staging() const;
  void write_planes(std::span<std::byte> staging, const Frame& frame) const;

  ::gpu::Buffer params_;
  std::unique_ptr<Pool> pool_ = std::make_unique<Pool>();
  ::gpu::BindGroup bind_group_;
  ::gpu::Device device_;
  ::gpu::Texture y_;
  ::gpu::Texture uv_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  StagingLayout layout_;
  StagingMaker make_staging_;
};

class Nv12Converter {
 public:
  // The pipeline drawing into targets of `output_format`.
  static std::expected<Nv12Converter, std::string> create(const ::gpu::Device& device,
                                                          ::gpu::TextureFormat output_format);

  // The planes of a `width` × `height` video with its colour matrix and
  // three staging buffers from `staging` (the pool's own when empty).
  std::expected<Nv12Texture, std::string> texture(const ::gpu::Device& device, std::uint32_t width,
                                                  std::uint32_t height, bool bt709, bool full_range,
                                                  StagingMaker staging = {}) const;

  // Records one pass "nv12" converting `planes` into `target` (the output
  // format, the video's size), cleared to opaque black first.
  void convert(::gpu::CommandEncoder& encoder, const Nv12Texture& planes, const ::gpu::TextureView& target) const;

  ::gpu::TextureFormat output_format() const { return output_format_; }

 private:
  ::gpu::BindGroupLayout group_layout_;
  ::gpu::RenderPipeline pipeline_;
  ::gpu::ShaderModule vertex_;
  ::gpu::ShaderModule fragment_;
  ::gpu::PipelineLayout pipeline_layout_;
  ::gpu::Sampler sampler_;
  ::gpu::TextureFormat output_format_ = ::gpu::TextureFormat::Rgba8Unorm;
};

}  // namespace video::gpu
