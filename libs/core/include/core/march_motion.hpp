#pragma once
// The march world's motion: per frame it turns music and clock events into
// queued layer turns, plays them as animated quarter turns on the cube,
// fires the drives that pulse parameters or switch presets, spins the body
// and walks the playhead across a face. Owned by the renderer's march world
// pass on the render thread; one `frame` call per rendered frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/camera.hpp"
#include "core/march.hpp"
#include "core/march_cube.hpp"
#include "core/march_moves.hpp"
#include "core/motion_event.hpp"
#include "core/music_frame.hpp"

namespace core::march_motion {

enum class DriveKind : std::uint8_t { Param, Twist, Scramble, Solve, Preset };

inline constexpr float kNever = -std::numeric_limits<float>::infinity();

// The most turns waiting to play. A turn that finds the queue full is
// dropped, from the history too, so that a solve still ends solved; a
// scramble or a solve queues what fits.
inline constexpr std::size_t kMaxQueuedTurns = 4096;

// The most events one clock (the clock twists, or one drive's grid) raises in
// a frame: after a jump forwards past more, the last ones before its beat.
inline constexpr std::int64_t kMaxGridEvents = 4096;

// One drive's standing, built from the drive and the world when the motion
// is made; the counters go back to new when the motion restarts.
struct DriveState {
  DriveKind kind = DriveKind::Param;
  std::size_t param = 0;     // the parameter a param drive moves (0 when `to` names none)
  std::vector<Move> moves;   // empty when the drive's moves do not read
  // Per name in the drive's presets: its (parameter, value) pairs and its shot.
  std::vector<std::vector<std::pair<std::size_t, float>>> preset_params;
  std::vector<std::optional<scene::Shot>> preset_shots;
  bool active = false;       // a preset drive has fired
  std::uint32_t preset = 0;  // the current one of its presets
  float level = 0.0f;        // smoothed source level, 0..1
  std::uint32_t fires = 0;
  float fired_at = kNever;   // seconds
  float fired_level = 0.0f;
  bool above = false;        // the level was above the threshold in the previous frame
};

// A layer turn waiting to play, in seconds of the music clock.
struct QueuedTurn {
  Move move;
  float start = 0.0f;
  float duration = 0.0f;
  friend bool operator==(const QueuedTurn&, const QueuedTurn&) = default;
};

struct MotionFrame {
  bool twisting = false;
  float angle = 0.0f;  // radians turned so far by the animating layers
  std::uint8_t axis = 0;
  std::uint8_t lo = 0;
  std::uint8_t hi = 0;
  march::ParamValues params{};
  float flash = 0.0f;
  std::array<float, 3> play_pos{};
  std::array<float, 3> play_normal{};
};

// The camera shot of the preset drive that fired last.
struct MotionShot {
  const scene::Shot* shot = nullptr;  // its current preset's shot; null when that preset has none
  std::uint32_t key = 0;              // below 2^31, new at each firing
  float since = 0.0f;                 // seconds: when it fired
};

class Motion {
 public:
  Motion(const march::MarchWorld& world, std::uint64_t seed);

  // Advances to the music frame's time and beat. A step back of more than
  // 0.001 in either restarts from a solved cube; a frame whose beat is not
  // finite or lies beyond the bar range raises no events. The work of a frame
  // is bounded whatever the jump: see kMaxGridEvents and kMaxQueuedTurns.
  MotionFrame frame(const features::MusicFrame& music);

  std::optional<MotionShot> shot() const;

  const Cube& cube() const { return cube_; }
  // The turns still to play, oldest first.
  std::span<const QueuedTurn> queue() const { return std::span(queue_).subspan(head_); }
  // The turns played or queued since the last solve, merged.
  const std::vector<Move>& history() const { return history_; }
  const std::vector<DriveState>& states() const { return states_; }

 private:
  void restart();
  void update_levels(const features::MusicFrame& music, bool first);
  march::ParamValues current_params() const;
  void collect_events(const march::ParamValues& params, float previous, float beat);
  void carry_out(const MotionEvent& event, const march::ParamValues& params, float time);
  void fire(std::size_t drive, const march::ParamValues& params, float time);
  bool enqueue(const Move& move, const march::ParamValues& params, float time);
  Move random_turn(std::uint64_t h, const march::ParamValues& params) const;
  void play(MotionFrame& out, float time);
  void add_pulses(march::ParamValues& params, float time) const;
  void place_playhead(MotionFrame& out, float beat) const;

  std::vector<march::Drive> drives_;
  std::vector<DriveState> states_;
  Cube cube_;
  std::vector<QueuedTurn> queue_;
  std::size_t head_ = 0;  // queue_[head_] is the oldest turn still to play
  std::vector<Move> history_;
  std::vector<MotionEvent> events_;
  std::uint64_t seed_;
  march::ParamValues base_;
  float last_end_ = kNever;
  float last_start_ = kNever;
  float last_beat_ = 0.0f;
  float last_time_ = 0.0f;
  float spin_phase_ = 0.0f;
  float tumble_phase_ = 0.0f;
  bool fresh_ = true;
};

}  // namespace core::march_motion
