// The output read back as NV12 plus a small preview through two buffers
// mapped in turn, so that the thread normally collects the previous frame
// while the GPU works on the current one; and phone pictures read back.
#include <fmt/format.h>

#include <chrono>
#include <cstring>

#include "objects.hpp"

namespace gpu_compositor {
namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Appends `rows` rows of `width` bytes, `pitch` apart.
void append_rows(std::vector<std::uint8_t>& out, std::span<const std::byte> mapped, std::uint64_t offset,
                 std::uint32_t rows, std::uint32_t width, std::uint32_t pitch) {
  const auto* start = reinterpret_cast<const std::uint8_t*>(mapped.data()) + offset;
  for (std::uint32_t y = 0; y < rows; ++y) out.insert(out.end(), start + std::size_t{y} * pitch, start + std::size_t{y} * pitch + width);
}

}  // namespace

// Packs luma, chroma and preview into one buffer at fixed offsets with one row pitch, so that a
// single mapping gives `take` all three.
void Compositor::copy_out(gpu::CommandEncoder& encoder, int buffer) {
  const gpu::Buffer& into = o_->readback[buffer];
  auto copy = [&](const Target& target, std::uint64_t offset) {
    encoder.copy_texture_to_buffer({&target.texture}, {&into, {offset, kReadbackPitch, target.texture.height()}},
                                   {target.texture.width(), target.texture.height(), 1});
  };
  copy(o_->luma, 0);
  copy(o_->chroma, kChromaOffset);
  copy(o_->preview, kPreviewOffset);
}

// Submits the encoder, then asks for the mapping of the buffer it copied into. The order matters:
// a buffer with a mapping under way cannot be used by a submission. The returned `Pending` has to
// end in `take` or `cancel_pending`, which unmap the buffer for its next turn.
std::expected<Compositor::Pending, std::string> Compositor::submit_mapped(gpu::CommandEncoder& encoder, int buffer) {
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(failed("readback", commands.error()));
  auto submitted = queue_.submit(*commands);
  if (!submitted) return std::unexpected(failed("readback", submitted.error()));
  auto outcome = std::make_shared<Pending::Outcome>();
  o_->readback[buffer].map_async(gpu::MapModeBit::Read, 0, kReadbackBytes,
                                 [outcome](gpu::MapAsyncStatus status, const std::string& message) {
                                   *outcome = {true, status, message};
                                 });
  return Pending{outcome, buffer, *submitted};
}

// Waits for one submission and unpacks its buffer. Every way out unmaps, because the buffer will
// be copied into again.
std::expected<void, std::string> Compositor::take(const Pending& pending, std::vector<std::uint8_t>& out,
                                                  std::vector<std::uint8_t>* preview) {
  const gpu::Buffer& buffer = o_->readback[pending.buffer];
  const auto start = Clock::now();
  if (auto waited = device_.wait(pending.submission, gpu_wait); !waited) {
    buffer.unmap();
    return std::unexpected(fmt::format("GPU readback: {}", waited.error().message));
  }
  if (!pending.outcome->arrived) {
    buffer.unmap();
    return std::unexpected(std::string("GPU readback did not finish"));
  }
  if (pending.outcome->status != gpu::MapAsyncStatus::Success) {
    buffer.unmap();
    return std::unexpected(fmt::format("GPU readback: {}", pending.outcome->message));
  }
  ++counters.frames_taken;
  const auto waited = Clock::now();
  const auto mapped = buffer.get_const_mapped_range(0, kReadbackBytes);
  out.clear();
  out.reserve(kNv12Bytes);
  // NV12 has half as many chroma rows as luma rows, each `kOutW` bytes of interleaved pairs, so a
  // height of 1080 would give 1620 rows. Reading them in one run relies on chroma starting right
  // after the last luma row, at `kReadbackPitch * kOutH`.
  append_rows(out, mapped, 0, kOutH + kOutH / 2, kOutW, kReadbackPitch);
  if (preview) {
    preview->clear();
    preview->reserve(kPreviewBytes);
    append_rows(*preview, mapped, kPreviewOffset, kPreviewH, kPreviewW * 4, kReadbackPitch);
  }
  buffer.unmap();
  counters.last_wait_ms = ms_between(start, waited);
  counters.last_copy_ms = ms_between(waited, Clock::now());
  return {};
}

// Normally hands out the previous frame while the current one is being copied. From a fresh start,
// the first call puts frame 1 in both buffers, takes buffer 0 and leaves 1 pending. The second
// copies frame 2 into 0 and returns frame 1 again from 1; the third copies frame 3 into 1 and
// returns frame 2 from 0.
std::expected<void, std::string> Compositor::read_out(gpu::CommandEncoder& encoder, std::vector<std::uint8_t>& out,
                                                      std::vector<std::uint8_t>* preview) {
  ++counters.frames_read_out;
  draw_full(encoder, "luma", o_->luma.view, o_->pipeline(Pipeline::Y), o_->output_group);
  draw_full(encoder, "chroma", o_->chroma.view, o_->pipeline(Pipeline::Uv), o_->output_group);
  draw_full(encoder, "preview", o_->preview.view, o_->pipeline(Pipeline::Rgba), o_->output_group);
  // Picks the buffer that is not pending, as the other may be mapped already.
  const int b = pending_ ? 1 - pending_->buffer : 0;
  copy_out(encoder, b);
  auto current = submit_mapped(encoder, b);
  if (!current) return std::unexpected(current.error());

  if (!pending_) {
    // Nothing in flight yet: a second copy of this frame stays pending, this one is handed out now.
    auto second = device_.create_command_encoder("readback");
    copy_out(second, 1 - b);
    auto next = submit_mapped(second, 1 - b);
    if (!next) return std::unexpected(next.error());
    pending_ = *next;
    return take(*current, out, preview);
  }
  // `pending_` names the current frame before the older one is taken, so a failed take does not
  // lose it.
  const Pending previous = *std::exchange(pending_, *current);
  return take(previous, out, preview);
}

// Gives up a read-back in flight without reading it, so that its buffer can be used again.
void Compositor::cancel_pending() {
  if (!pending_) return;
  // The mapping must settle before its buffer is mapped again.
  (void)device_.wait(pending_->submission, gpu_wait);
  o_->readback[pending_->buffer].unmap();
  pending_.reset();
}

// Returns the newest frame rather than the one before it, since the pending copy is the last one
// submitted. With nothing pending, as after a `surface_only` frame, it reads the output anew.
// Either way nothing stays pending, so the next `read_out` fills both buffers again.
std::expected<void, std::string> Compositor::latest(std::vector<std::uint8_t>& out,
                                                    std::vector<std::uint8_t>* preview) {
  if (pending_) {
    const Pending pending = *std::exchange(pending_, std::nullopt);
    return take(pending, out, preview);
  }
  auto encoder = device_.create_command_encoder("readback");
  auto read = read_out(encoder, out, preview);
  // `read_out` left a second copy of this same frame pending; kept, it would be handed out again
  // by the next call.
  cancel_pending();
  return read;
}

std::expected<void, std::string> Compositor::read_back_last(std::vector<std::uint8_t>& out) {
  return latest(out, nullptr);
}

// Maps a whole buffer and blocks for the result. On success the buffer stays mapped and the caller
// must unmap it, as `present` and `read_shared` do.
std::expected<void, std::string> Compositor::read_back(const gpu::Buffer& buffer) const {
  auto outcome = std::make_shared<Pending::Outcome>();
  buffer.map_async(gpu::MapModeBit::Read, 0, buffer.size(),
                   [outcome](gpu::MapAsyncStatus status, const std::string& message) {
                     *outcome = {true, status, message};
                   });
  if (auto waited = device_.wait(std::nullopt, gpu_wait); !waited)
    return std::unexpected(fmt::format("GPU readback: {}", waited.error().message));
  if (!outcome->arrived) return std::unexpected(std::string("GPU readback did not finish"));
  if (outcome->status != gpu::MapAsyncStatus::Success)
    return std::unexpected(fmt::format("GPU readback: {}", outcome->message));
  return {};
}

// Reads a phone picture back as tightly packed rows of four bytes a pixel, blocking until it has
// arrived. Texture and buffer are kept for the next picture of the same size.
std::expected<void, std::string> Compositor::read_shared(const PhoneFrame& frame, std::vector<std::uint8_t>& out) {
  if (frame.width == 0 || frame.height == 0) return std::unexpected(std::string("empty phone frame"));
  const std::uint32_t pitch = gpu::align_bytes_per_row(frame.width * 4);
  auto& cache = phone_readback_;
  if (!cache || cache->width != frame.width || cache->height != frame.height) {
    auto buffer = device_.create_buffer({"phone readback", std::uint64_t{pitch} * frame.height,
                                         gpu::BufferUsageBit::MapRead | gpu::BufferUsageBit::CopyDst, false});
    if (!buffer) return std::unexpected(failed("phone readback", buffer.error()));
    // The texture starts empty and is made below; if wrapping fails, the buffer stays and the next
    // call tries the texture again.
    cache = PhoneReadback{{}, *buffer, frame.width, frame.height};
  }
  if (!cache->texture) {
    auto texture = surface::wrap(device_, frame);
    if (!texture) return std::unexpected(texture.error());
    cache->texture = *texture;
  }
  // This has to come before the encoder's copy is submitted, or the buffer would get the previous
  // picture.
  if (auto copied = surface::copy_in(queue_, frame, cache->texture); !copied) return copied;
  auto encoder = device_.create_command_encoder("phone readback");
  encoder.copy_texture_to_buffer({&cache->texture}, {&cache->buffer, {0, pitch, frame.height}},
                                 {frame.width, frame.height, 1});
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(failed("phone readback", commands.error()));
  if (auto submitted = queue_.submit(*commands); !submitted)
    return std::unexpected(failed("phone readback", submitted.error()));
  if (auto mapped = read_back(cache->buffer); !mapped) return mapped;
  out.clear();
  append_rows(out, cache->buffer.get_const_mapped_range(0, cache->buffer.size()), 0, frame.height, frame.width * 4,
              pitch);
  cache->buffer.unmap();
  return {};
}

}  // namespace gpu_compositor
