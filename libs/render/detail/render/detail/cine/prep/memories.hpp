#pragma once
// What the prepared scene remembers from one frame to the next: the face
// models' bursts, the laser beams, the audio-driven lights' envelopes and the
// followed focus. Each starts in the state a new scene needs.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// The four latest bursts of all face models, shared by them. The default is
// the reset state: events far in the past, nothing recorded, armed.
struct BurstState {
  static constexpr Vec4 kResetEvent{-1000000.0f, 0.0f, 0.0f, 0.0f};

  std::array<Vec4, 4> events{kResetEvent, kResetEvent, kResetEvent, kResetEvent};  // start time, beat, strength, serial
  std::array<Vec4, 4> snapshots{};  // kick, bass, energy, high at each start
  std::array<float, 4> mids{};      // mid at each start
  float last_start = -std::numeric_limits<float>::infinity();
  std::uint32_t count = 0;
  bool armed = true;
};

// One beam remembered by its key: the level it holds.
struct BeamEntry {
  double key = 0.0;
  float peak = 0.0f;
  float kick = 0.0f;
};

// One beam of the frame: its root and direction, its twin's when it has
// one, and the level it holds.
struct BeamState {
  std::array<float, 3> root{};
  std::array<float, 3> direction{};
  bool has_twin = false;
  std::array<float, 3> twin_root{};
  std::array<float, 3> twin_direction{};
  float level = 0.0f;
};

// Empty at the start: no beam held, no fire pending, no cue.
struct BeamMemory {
  std::vector<BeamEntry> entries;
  std::vector<BeamState> frame_beams;  // replaced every frame
  std::vector<double> cues;            // beats of on-demand fires, ascending
  std::uint32_t pending_fires = 0;     // on-demand requests counted by the visuals driver
  double last_beat = 0.0;
};

// The attack and release state of one light. The time starts as not a
// number, so that a light's first frame takes its level as it is.
struct LightEnvelope {
  float level = 0.0f;
  float time = std::numeric_limits<float>::quiet_NaN();
};

// The followed focus distance and when it was taken; none at the start.
struct FocusMemory {
  std::optional<float> distance;
  float time = std::numeric_limits<float>::quiet_NaN();
};

}  // namespace render::cine::prep
