#pragma once
// The music analysis of one video frame, as the visual elements hand it to
// the stage logic's per-frame operations.
namespace show_core::features {

struct MusicFrame {
  float time_s = 0.0f;     // music time
  float tempo_bpm = 0.0f;  // 0 when no tempo is known
  float energy = 0.0f;
  float sub = 0.0f;
  float bass = 0.0f;
  float mid = 0.0f;
  float high = 0.0f;
  float air = 0.0f;  // the band above `high`
  float onset = 0.0f;
  float kick = 0.0f;
  float beat = 0.0f;
  float bar = 0.0f;  // the position within the current bar, 0 up to 1
  float groove = 0.0f;
};

}  // namespace show_core::features
