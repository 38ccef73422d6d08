/*
 * Uploads an NV12 frame to a luma and a chroma texture through a pool of reusable staging buffers.
 * `staging_layout` fixes where each plane sits in a buffer, `write_planes` fills a mapped buffer
 * by that layout, and `upload` records both texture copies and submits them. The pool is a queue:
 * the front buffer is used next, then goes to the back while its new mapping is pending. The pool
 * mutex guards the queue, while mapping callbacks touch just an atomic state and so need no lock.
 */
#include <fmt/format.h>

#include <cstring>

#include "base/panic.hpp"
#include "video/gpu/nv12.hpp"

namespace video::gpu {
namespace {

constexpr const char* kUploadLabel = "nv12 upload";

// Rounds up to the next multiple of the copy alignment: if that is 256, a row of 1920 bytes gets a
// pitch of 2048, and one of 2048 stays as it is.
std::uint32_t pitch_of(std::uint32_t row) {
  constexpr std::uint32_t a = ::gpu::kCopyBytesPerRowAlignment;
  return (row + a - 1) / a * a;
}

// Rows of `row` bytes from `from` (packed) to `to` at `pitch`.
void copy_rows(std::span<std::byte> to, std::span<const std::uint8_t> from, std::uint32_t row, std::uint32_t pitch,
               std::uint32_t rows) {
  if (row == pitch) {
    std::memcpy(to.data(), from.data(), std::size_t{row} * rows);
    return;
  }
  for (std::uint32_t i = 0; i < rows; ++i)
    std::memcpy(to.data() + std::size_t{i} * pitch, from.data() + std::size_t{i} * row, row);
}

class PoolStaging final : public StagingBuffer {
 public:
  explicit PoolStaging(::gpu::Buffer buffer) : buffer_(std::move(buffer)) {}
  const ::gpu::Buffer& buffer() const override { return buffer_; }
  void request_write_mapping(std::function<void(bool)> done) override {
    buffer_.map_async(::gpu::MapModeBit::Write, 0, buffer_.size(),
                      [done = std::move(done)](::gpu::MapAsyncStatus status, const std::string&) {
                        done(status == ::gpu::MapAsyncStatus::Success);
                      });
  }

 private:
  ::gpu::Buffer buffer_;
};

}  // namespace

// The chroma plane follows the padded luma plane, so its offset counts pitches, not widths. With
// an alignment of 256, 1920 × 1080 gives pitches of 2048, a chroma offset of 2211840 and a size of
// 3317760.
StagingLayout staging_layout(std::uint32_t width, std::uint32_t height) {
  StagingLayout layout;
  layout.y_row = width;
  layout.y_pitch = pitch_of(width);
  layout.uv_width = width / 2;
  // Rounded up so that an odd height keeps its last chroma row: 5 luma rows have 3 chroma rows.
  layout.uv_rows = (height + 1) / 2;
  layout.uv_row = 2 * layout.uv_width;
  layout.uv_pitch = pitch_of(layout.uv_row);
  layout.uv_offset = std::uint64_t{layout.y_pitch} * height;
  layout.size = layout.uv_offset + std::uint64_t{layout.uv_pitch} * layout.uv_rows;
  return layout;
}

std::expected<::gpu::Buffer, std::string> create_staging_buffer(const ::gpu::Device& device, std::uint64_t size) {
  auto buffer = device.create_buffer(
      {kUploadLabel, size, ::gpu::BufferUsageBit::MapWrite | ::gpu::BufferUsageBit::CopySrc, true});
  if (!buffer) return std::unexpected(fmt::format("{}: {}", kUploadLabel, buffer.error().message));
  return *buffer;
}

std::expected<std::unique_ptr<StagingBuffer>, std::string> make_staging(const ::gpu::Device& device,
                                                                        std::uint64_t size) {
  auto buffer = create_staging_buffer(device, size);
  if (!buffer) return std::unexpected(buffer.error());
  return std::make_unique<PoolStaging>(std::move(*buffer));
}

std::expected<Nv12Texture::Staging, std::string> Nv12Texture::fresh_staging() const {
  auto buffer = make_staging_(device_, layout_.size);
  if (!buffer) return std::unexpected(buffer.error());
  // The state starts as `Mapped` because `create_staging_buffer` asks for a buffer that is mapped
  // from creation; a `make_staging_` that returns an unmapped one makes `upload` panic.
  return Staging{std::move(*buffer), std::make_shared<std::atomic<StagingState>>(StagingState::Mapped)};
}

std::vector<StagingState> Nv12Texture::staging_states() const {
  std::lock_guard lock(pool_->mutex);
  std::vector<StagingState> states;
  for (const Staging& entry : pool_->entries) states.push_back(entry.state->load());
  return states;
}

// The source planes are packed with no padding, so chroma starts at width × height there but at
// `uv_offset` in the staging buffer.
void Nv12Texture::write_planes(std::span<std::byte> staging, const Frame& frame) const {
  const std::span<const std::uint8_t> data(frame.data);
  copy_rows(staging, data, layout_.y_row, layout_.y_pitch, height_);
  copy_rows(staging.subspan(layout_.uv_offset), data.subspan(std::size_t{width_} * height_), layout_.uv_row,
            layout_.uv_pitch, layout_.uv_rows);
}

bool Nv12Texture::upload(const ::gpu::Queue& queue, const Frame& frame) const {
  if (frame.width != width_ || frame.height != height_) base::panic("frame size does not match the NV12 texture");
  const std::size_t planes = std::size_t{width_} * height_ + std::size_t{layout_.uv_row} * layout_.uv_rows;
  if (frame.data.size() < planes) base::panic("frame is shorter than its NV12 planes");

  std::lock_guard lock(pool_->mutex);
  std::expected<Staging, std::string> staging;
  if (pool_->entries.empty()) {
    staging = fresh_staging();
  } else {
    Staging& oldest = pool_->entries.front();
    // Polling gives a finished mapping the chance to run its callback, which stores the state read
    // again below. If the buffer is still in flight, the frame is dropped instead of waiting, and
    // the entry stays at the front.
    if (oldest.state->load() == StagingState::InFlight) device_.poll();
    const StagingState state = oldest.state->load();
    if (state == StagingState::InFlight) return false;
    staging = std::move(oldest);
    pool_->entries.pop_front();
    // A buffer that failed to map is replaced. If the replacement fails too, the pool is one entry
    // shorter, and once empty it gets a new buffer on a later call.
    if (state == StagingState::Failed) staging = fresh_staging();
  }
  if (!staging) return false;

  const ::gpu::Buffer& buffer = staging->buffer->buffer();
  const std::span<std::byte> mapped = buffer.get_mapped_range(0, layout_.size);
  if (mapped.size() < layout_.size) base::panic("staging buffer mapped");
  write_planes(mapped, frame);
  // The buffer must be unmapped before the submit, as the GPU may not use a mapped buffer.
  buffer.unmap();
  staging->state->store(StagingState::InFlight);

  ::gpu::CommandEncoder encoder = device_.create_command_encoder(kUploadLabel);
  encoder.copy_buffer_to_texture({&buffer, {0, layout_.y_pitch, height_}}, {&y_}, {width_, height_, 1});
  encoder.copy_buffer_to_texture({&buffer, {layout_.uv_offset, layout_.uv_pitch, layout_.uv_rows}}, {&uv_},
                                 {layout_.uv_width, layout_.uv_rows, 1});
  auto commands = encoder.finish();
  const bool submitted = commands && queue.submit(*commands).has_value();

  // Asked for after the submit, since a buffer with a pending mapping cannot be submitted. The
  // callback shares ownership of the state, so it stays valid when the entry moves or is
  // destroyed. This also runs after a failed submit, which returns the buffer to the pool.
  staging->buffer->request_write_mapping(
      [state = staging->state](bool mapped) { state->store(mapped ? StagingState::Mapped : StagingState::Failed); });
  pool_->entries.push_back(std::move(*staging));
  return submitted;
}

}  // namespace video::gpu
