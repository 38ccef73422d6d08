/*
 * Gets camera pictures held in phone lanes back as pixels, either whole within the call or as
 * small probes that one call starts and a later one collects under the same key. The Studio's
 * methods choose the key, lend the caller's buffer to the probe and pass on whether a result was
 * taken. Editor probes are also listed with the time they were last asked for, and keep_probes
 * turns that list and the caller's ids into the set of keys the compositor is told to keep.
 */
#include "player/compose/probes.hpp"

#include <algorithm>
#include <chrono>

#include "studio_parts.hpp"

namespace player::compose {
namespace {

constexpr std::chrono::seconds kEditorProbeLife{1};

}  // namespace

// The size is written before the pixels are read, so out is a usable picture only when this
// returns true.
bool read_source(GpuCompositor& gpu, PhoneLanes* phones, const vcam_core::DecodedFrame& camera,
                 vcam_core::DecodedFrame& out) {
  bool read = false;
  if (phones && camera.lane < kPhoneLanes)
    phones->with_lane(camera.lane, [&](const gpu_compositor::PhoneFrame* picture) {
      if (!picture) return;
      out.width = picture->width;
      out.height = picture->height;
      out.lane = camera.lane;
      out.format = vcam_core::PixelFormat::Bgra;
      read = gpu.read_shared(*picture, out.data).has_value();
    });
  return read;
}

bool probe_with(GpuCompositor& gpu, PhoneLanes* phones, std::uint32_t lane, std::uint32_t key, bool start,
                std::uint32_t size, ProbeFrame& out) {
  // Taking comes before starting, so a picture returned here was asked for by an earlier call; the
  // first call for a key starts the work and normally returns false.
  const auto taken = gpu.probe_take(key, out.frame.data);
  if (taken) {
    out.frame.width = taken->first;
    out.frame.height = taken->second;
    out.frame.lane = 0;
    out.frame.format = vcam_core::PixelFormat::Bgra;
    out.fresh = true;
  }
  if (start && lane < kPhoneLanes && phones)
    phones->with_lane(lane, [&](const gpu_compositor::PhoneFrame* picture) {
      if (picture) (void)gpu.probe_start(key, *picture, size);
    });
  return taken.has_value();
}

void Studio::keep_probes(std::span<const std::uint32_t> ids) {
  const base::Clock::Instant now = composer_.clock()->now();
  // Expired editor keys go first, so that only those still asked for join the ids below.
  std::erase_if(editor_probes_, [&](const auto& probe) { return now - probe.second > kEditorProbeLife; });
  std::vector<std::uint32_t> keep(ids.begin(), ids.end());
  for (const auto& probe : editor_probes_) keep.push_back(probe.first);
  const CameraSource& camera = parts_->camera;
  // The stage probes have keys of their own beside the plain lane ids, and are kept only while
  // cut-out, tracking or a mask uses them.
  const bool stages = camera.effects().cut_or_track() || camera.has_mask();
  if (stages)
    for (const std::uint32_t id : ids) keep.push_back(id | kStageProbeBit);
  if (GpuCompositor* gpu = composer_.gpu()) gpu->keep_probes(keep);
}

bool Studio::TileProbe::probe_with(std::uint32_t lane, bool request, std::uint32_t size,
                                   vcam_core::DecodedFrame& out) {
  GpuCompositor* gpu = studio.composer_.gpu();
  if (!gpu) return false;
  // The caller's frame is moved in and back out whether or not a result came, so its buffer is
  // reused from call to call.
  ProbeFrame probe{std::move(out), false};
  const bool taken = compose::probe_with(*gpu, studio.parts_->phones.lanes(), lane, lane, request, size, probe);
  out = std::move(probe.frame);
  return taken;
}

bool Studio::phone_picture(const vcam_core::DecodedFrame& camera, vcam_core::DecodedFrame& out) {
  PhoneLanes* lanes = parts_->phones.lanes();
  if (GpuCompositor* gpu = composer_.gpu()) return read_source(*gpu, lanes, camera, out);
  return copy_lane(lanes, camera.lane, out);
}

bool Studio::probe_editor(const vcam_core::DecodedFrame& source, std::uint32_t size, vcam_core::DecodedFrame& out) {
  if (!composer_.ensure_gpu()) return false;
  const std::uint32_t key = source.lane | kEditorProbeBit;
  const base::Clock::Instant now = composer_.clock()->now();
  // The key's old entry goes too, leaving one per key with its newest time: asked for at 0 s and
  // again at 0.8 s, it lasts until 1.8 s.
  std::erase_if(editor_probes_,
                [&](const auto& probe) { return probe.first == key || now - probe.second > kEditorProbeLife; });
  editor_probes_.emplace_back(key, now);
  ProbeFrame probe{std::move(out), false};
  const bool taken = probe_with(*composer_.gpu(), parts_->phones.lanes(), source.lane, key, true, size, probe);
  out = std::move(probe.frame);
  return taken;
}

}  // namespace player::compose
