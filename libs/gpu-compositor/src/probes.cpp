// Probes: small read-backs of one source picture for the processor side,
// started on one tick and collected on a later one, so they never block.
#include <algorithm>
#include <cmath>

#include "objects.hpp"

namespace gpu_compositor {
namespace {

// Runs before any sizing, since a 0x0 picture would make `probe_size` divide by zero.
std::expected<void, std::string> check_source(const SourcePicture& source) {
  if (const auto* frame = std::get_if<BgraFrame>(&source)) return check_frame(*frame);
  const PhoneFrame& phone = std::get<PhoneFrame>(source);
  if (phone.width == 0 || phone.height == 0) return std::unexpected(std::string("empty phone frame"));
  return {};
}

std::pair<std::uint32_t, std::uint32_t> size_of(const SourcePicture& source) {
  return std::visit([](const auto& picture) { return std::pair{picture.width, picture.height}; }, source);
}

}  // namespace

// Scales the longer side to `longest` and keeps the aspect: 1920x1080 with 160 gives 160x90, whose
// rows are 640 bytes before `align_bytes_per_row` pads them. A smaller source is enlarged. At
// least one side must be above zero.
ProbeSize probe_size(std::uint32_t width, std::uint32_t height, std::uint32_t longest) {
  const double scale = static_cast<double>(longest) / std::max(width, height);
  // std::lround rounds halves away from zero.
  const auto side = [&](std::uint32_t s) {
    // A very flat picture keeps one pixel: 4000x10 with 100 would otherwise round to a height of
    // 0.
    return static_cast<std::uint32_t>(std::max(1L, std::lround(s * scale)));
  };
  const std::uint32_t w = side(width), h = side(height);
  return {w, h, gpu::align_bytes_per_row(w * 4)};
}

std::expected<Compositor::Probe, std::string> Compositor::new_probe(std::uint32_t key, const ProbeSize& size) {
  using enum gpu::BufferUsageBit;
  auto params = device_.create_buffer({"probe params", sizeof(LayerUniform), Uniform | CopyDst, false});
  if (!params) return std::unexpected(failed("probe params", params.error()));
  auto target = Compositor::target(device_, size.width, size.height, gpu::TextureFormat::Rgba8Unorm);
  if (!target) return std::unexpected(target.error());
  auto readback =
      device_.create_buffer({"probe readback", std::uint64_t{size.pitch} * size.height, MapRead | CopyDst, false});
  if (!readback) return std::unexpected(failed("probe readback", readback.error()));
  return Probe{key, size, std::move(*target), *params, *readback, std::nullopt, std::nullopt, nullptr};
}

// Draws the source small, copies it to the probe's buffer and asks for the mapping without waiting
// for it; `probe_take` collects the result. While one is pending for the key, even if it has
// arrived but was not taken, the call succeeds and the new source is ignored.
std::expected<void, std::string> Compositor::probe_start(std::uint32_t key, const SourcePicture& source,
                                                         std::uint32_t longest_side) {
  if (auto checked = check_source(source); !checked) return checked;
  const auto [width, height] = size_of(source);
  const ProbeSize size = probe_size(width, height, longest_side);

  std::optional<Probe> probe;
  if (auto held = std::ranges::find(probes_, key, &Probe::key); held != probes_.end()) {
    if (held->pending) return {};  // one read-back in flight per key
    // The probe leaves the list while it is worked on: a failure below drops it, and the next
    // start makes a new one. Another size needs another target and buffer, so such a probe is not
    // reused.
    if (held->size == size) probe = std::move(*held);
    probes_.erase(held);
  }
  if (!probe) {
    auto made = new_probe(key, size);
    if (!made) return std::unexpected(made.error());
    probe = std::move(*made);
  }
  if (auto layered = source_layer(source, probe->source, probe->phone, probe->params); !layered) return layered;
  // The identity placement stretches the source over the whole target.
  write_uniform(probe->params, identity_uniform());

  auto encoder = device_.create_command_encoder("probe");
  draw_full(encoder, "compose", probe->target.view, o_->pipeline(Pipeline::Layer), probe->source->group);
  encoder.copy_texture_to_buffer({&probe->target.texture}, {&probe->readback, {0, size.pitch, size.height}},
                                 {size.width, size.height, 1});
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(failed("probe", commands.error()));
  if (auto submitted = queue_.submit(*commands); !submitted) return std::unexpected(failed("probe", submitted.error()));
  auto outcome = std::make_shared<Pending::Outcome>();
  // Mapping comes after the submission, as a buffer being mapped cannot be the target of a
  // submitted copy. The callback holds its own share of `outcome`, so it stays valid when the
  // probe moves into the list.
  probe->readback.map_async(gpu::MapModeBit::Read, 0, probe->readback.size(),
                            [outcome](gpu::MapAsyncStatus status, const std::string& message) {
                              *outcome = {true, status, message};
                            });
  probe->pending = std::move(outcome);
  probes_.push_back(std::move(*probe));
  return {};
}

// Fills `out` with tightly packed BGRA and returns the size, or returns nothing and leaves `out`
// alone when no result is ready. The poll gives finished mappings the chance to call back.
std::optional<std::pair<std::uint32_t, std::uint32_t>> Compositor::probe_take(std::uint32_t key,
                                                                               std::vector<std::uint8_t>& out) {
  (void)device_.poll();
  const auto held = std::ranges::find(probes_, key, &Probe::key);
  if (held == probes_.end() || !held->pending || !held->pending->arrived) return std::nullopt;
  if (held->pending->status != gpu::MapAsyncStatus::Success) {
    probes_.erase(held);  // the caller starts a new one
    return std::nullopt;
  }
  // From here the key is free for the next `probe_start`, which may copy into this same buffer, so
  // it is unmapped before returning.
  held->pending.reset();
  const ProbeSize size = held->size;
  const auto mapped = held->readback.get_const_mapped_range(0, held->readback.size());
  const auto* rows = reinterpret_cast<const std::uint8_t*>(mapped.data());
  out.clear();
  out.reserve(std::size_t{size.width} * size.height * 4);
  for (std::uint32_t y = 0; y < size.height; ++y) {
    const std::uint8_t* px = rows + std::size_t{y} * size.pitch;
    // The target is RGBA, so bytes 0 and 2 change places: 10 20 30 255 becomes 30 20 10 255.
    // Starting each row at `y * pitch` skips the padding.
    for (std::uint32_t x = 0; x < size.width; ++x, px += 4) out.insert(out.end(), {px[2], px[1], px[0], px[3]});
  }
  held->readback.unmap();
  return std::pair{size.width, size.height};
}

// Drops the probes whose keys are not listed; an empty list drops them all.
void Compositor::keep_probes(std::span<const std::uint32_t> keys) {
  std::erase_if(probes_, [&](const Probe& probe) {
    if (std::ranges::find(keys, probe.key) != keys.end()) return false;
    // A mapping in flight must settle before its buffer goes.
    if (probe.pending) (void)device_.wait(std::nullopt, gpu_wait);
    return true;
  });
}

}  // namespace gpu_compositor
