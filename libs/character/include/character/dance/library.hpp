#pragma once
// A dance pack once read: captured takes cut into beats, linked by a
// transition graph over 2B nodes (node n < B is beat n as recorded, node
// n >= B is beat n - B mirrored), with per-frame root motion, foot contacts
// and bone rotations. Plain data owned by the caller, never changed after
// reading.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "character/math.hpp"

namespace character::dance {

class Mirror;

// Where a point of the dance graph lies in the recordings.
struct FrameAt {
  std::size_t take = 0;
  float frame = 0;  // within the take
  bool mirrored = false;
  bool operator==(const FrameAt&) const = default;
};

struct Take {
  std::string name;
  std::uint32_t frame_start = 0;  // the take owns frames [frame_start, frame_start + frames)
  std::uint32_t frames = 0;       // at least 1
  std::uint32_t beat_start = 0;   // and beats [beat_start, beat_start + beats)
  std::uint32_t beats = 0;        // at least 10
  std::uint16_t beat_ms = 0;      // the take's beat length in milliseconds
  std::uint8_t tempo_class = 0;   // the planner reads values above 3 as 3
  bool operator==(const Take&) const = default;
};

struct Beat {
  float frame = 0;             // position in its take, 0 <= frame <= frames - 1
  std::uint16_t take = 0;      // the owning take
  std::int16_t side = 0;       // sideways root motion over the beat, mm, in the take's facing frame
  std::int16_t forward = 0;    // forward root motion over the beat, mm
  std::uint16_t turn = 0;      // change of facing over the beat, 1/1024 turn, modulo 1024
  std::int16_t facing = 0;     // facing of the take at the beat, 1/65536 turn
  std::uint8_t energy = 0;
  bool operator==(const Beat&) const = default;
};
static_assert(sizeof(Beat) == 16);

struct Edge {
  std::uint32_t target = 0;  // a node below 2B
  std::uint8_t weight = 0;   // 255: an unused entry
  bool operator==(const Edge&) const = default;
};
static_assert(sizeof(Edge) == 8);

struct Library {
  std::vector<Take> takes;
  std::vector<math::Vec3> roots;        // root translation per frame, metres
  std::vector<std::uint8_t> contacts;   // per frame: bit 0 left foot planted, bit 1 right foot
  std::vector<Beat> beats;
  std::vector<Edge> edges;              // node n's entries are n * K .. n * K + K - 1
  std::vector<std::int16_t> sine;       // 1024 headings, 16384 = 1.0
  std::size_t bones = 0;
  std::size_t edges_per_node = 0;
  float rate = 0;
  float ref_hip_height = 0;             // metres

  // The rotations, kept in proportion to the file: every bone's default
  // pose once, and a track of one rotation per frame for each animated bone
  // (empty for the others).
  std::vector<math::Quat> default_pose;
  std::vector<std::vector<math::Quat>> tracks;

  std::size_t frames() const { return roots.size(); }

  // Bone `bone` in frame `frame` (both in range): its track's rotation, or
  // its default pose when it has no track.
  const math::Quat& rotation(std::size_t frame, std::size_t bone) const {
    const auto& track = tracks[bone];
    return track.empty() ? default_pose[bone] : track[frame];
  }

  // The take, fractional frame and mirrored flag of a fractional node
  // position: inside a beat the frame moves linearly towards the next beat's
  // frame (not past a take's last beat). Past the node range lands on the
  // last beat mirrored, a negative position (or NaN) on beat 0.
  FrameAt frame_at(double position) const;

  // Interpolates the root and the first min(rotations.size(), bones)
  // rotations of the take owning frames [frame_start, frame_start + frames)
  // at `frame` (0 .. frames - 1), then mirrors them when a mirror is given.
  // Allocates nothing.
  void sample(std::size_t frame_start, std::size_t frames, const Mirror* mirror, math::Vec3& root,
              std::span<math::Quat> rotations, float frame) const;

  bool operator==(const Library&) const = default;
};

}  // namespace character::dance
