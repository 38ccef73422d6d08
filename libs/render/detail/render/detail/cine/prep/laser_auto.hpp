#pragma once
// The laser beams that burst out of a face on the beat: the roots a face's
// wire dots offer (picked once per scene build), the fires of the automatic
// runs and of the cues asked for on demand, and each fire's beam directions.
// Pure functions of the beat, the tempo, the settings' seed and the roots;
// only the cue list is kept from frame to frame, by the caller.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/face_look.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/wire/inst.hpp"

namespace render::cine::prep::laser_auto {

using frame::math::Vec3;

// Where a face's roots are measured from: the wire face's reference point
// (its nose) and the head height, both in the face's model space.
struct Anchor {
  Vec3 point;
  float height = 0.0f;  // at least 1e-4 is used
};

// One root a beam may start from, with its mirror twin across the face's
// centre plane when it has one (an index into the same list).
struct Cand {
  bool has_twin = false;
  std::uint32_t twin = 0;
  Vec3 position;
  Vec3 normal{0.0f, 0.0f, 1.0f};
  friend bool operator==(const Cand&, const Cand&) = default;
};

struct AutoLaserSettings {
  std::array<std::uint32_t, 2> on_bars{1, 1};   // min 1..8, max min..8
  std::array<std::uint32_t, 2> off_bars{1, 1};  // min at least 1, max at least min
  std::uint64_t seed = 0;
  std::array<float, 2> lead{0.05f, 0.05f};  // seconds: min 0.05..0.5, max min..0.5
  float rate = 0.0f;    // 0..1: the share of off-downbeat beats that fire
  float single = 0.0f;  // 0..1: the share of twinned groups that fire one root only
  bool automatic = false;
  bool directed = false;  // the effect director decides when the lasers run
};

// The settings of a face look, in their ranges, not directed; a directed
// caller sets `directed` and puts the director's say in `automatic`.
AutoLaserSettings auto_laser_settings(const core::scene::FaceLook& face);

struct Fire {
  double beat = 0.0;
  std::uint32_t root = 0;  // into the candidates
  float lead = 0.0f;       // seconds the crack opens before the burst
  std::uint32_t band = 0;  // 0 bass, 1 mid, 2 high
  float seed = 0.0f;       // 0..1
  bool both = false;       // the root's twin fires with it
  bool on_demand = false;
  float age = 0.0f;  // seconds since the burst; negative while the crack leads
  friend bool operator==(const Fire&, const Fire&) = default;
};

struct FireBeams {
  Vec3 beam;
  bool has_twin = false;
  Vec3 twin_position;
  Vec3 twin_normal;
  Vec3 twin_beam;
};

// The roots of a face: its dots outside the excluded regions and zones,
// thinned by seeded weights to about 256 (at most 256), in item order, each
// with its mirror twin. An item's id is its position in `items`.
std::vector<Cand> laser_candidates(std::span<const wire::WireInst> items, const Anchor& anchor);

// The newest fires (at most four, newest first) whose crack has started at
// `beat`. Nothing for a beat or tempo that leaves the horizon undefined.
std::vector<Fire> fires(const AutoLaserSettings& settings, std::span<const double> cues, std::span<const Cand> cands,
                        double beat, float tempo);

// The automatic run [first bar, end bar) that holds `bar`, if any.
std::optional<std::pair<std::int64_t, std::int64_t>> laser_run_at(std::int64_t bar,
                                                                  const AutoLaserSettings& settings);

inline constexpr std::size_t kMostCues = 64;
// Adds a cue at `beat` unless one is there; keeps the list ascending and
// its highest kMostCues beats.
void push_laser_cue(std::vector<double>& cues, double beat);

FireBeams laser_beams(const Fire& fire, std::span<const Cand> cands, const Anchor& anchor);

// The beam of a root at `rel` (head heights from the anchor) before its last
// normalisation: outward from inside the head, never toward the face's
// front, sideways for side roots, up for centre-line ones.
Vec3 steer_beam(Vec3 rel, Vec3 normal, Vec3 jitter);
// `steer_beam` made unit length.
Vec3 beam_direction(Vec3 rel, Vec3 normal, Vec3 jitter);

}  // namespace render::cine::prep::laser_auto
