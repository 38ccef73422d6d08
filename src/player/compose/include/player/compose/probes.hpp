#pragma once
// Small GPU read-backs ("probes") of pictures that live only on the GPU, for
// the processor-side consumers: the tiles' auto-follow, the person cut-out
// and body tracking of a phone camera, and the scene editor.
#include <cstdint>

#include "player/compose/gpu.hpp"
#include "player/compose/tiles.hpp"
#include "vcam_core/frame.hpp"

namespace player::compose {

// Probe ids: a phone lane (tiles), the lane with this bit set (the cut-out and
// tracking of a phone camera), and the scene editor's ids with kEditorProbeBit.
inline constexpr std::uint32_t kStageProbeBit = 0x8000'0000;
inline constexpr std::uint32_t kEditorProbeBit = 0x4000'0000;
inline constexpr std::uint32_t kStageProbeSize = 480;

// A taken probe: BGRA with its size, marked fresh when taken.
struct ProbeFrame {
  vcam_core::DecodedFrame frame;
  bool fresh = false;
};

// Reads the GPU picture of the camera frame's phone lane in full into
// `out`; false when the lane holds none or the read failed (dropped).
bool read_source(GpuCompositor& gpu, PhoneLanes* phones, const vcam_core::DecodedFrame& camera,
                 vcam_core::DecodedFrame& out);

// Takes the finished probe `key` into `out` (true when one was taken); with
// `start`, starts a new one of the lane's picture when lane 0 to 3 holds one.
// Errors are dropped: the caller's stages skip the frame.
bool probe_with(GpuCompositor& gpu, PhoneLanes* phones, std::uint32_t lane, std::uint32_t key, bool start,
                std::uint32_t size, ProbeFrame& out);

}  // namespace player::compose
