// The flyers' rows: the live parts by verb and schedule, each flying through
// the view in its lane, snapping on the beat and glowing with the kick.
#include "render/detail/cine/elements/flyer_rows.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "base/numeric.hpp"
#include "render/detail/cine/elements/face_rows.hpp"
#include "render/detail/cine/elements/gear_rows.hpp"
#include "render/detail/cine/elements/math.hpp"
#include "render/detail/cine/elements/piece_pose.hpp"
#include "render/detail/cine/elements/runs.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"

namespace render::cine::elements {
namespace flyers {

// Walks the slots from `offset`, wrapping at the end and skipping taken ones, until `limit` picks
// are made or each slot was seen. With offset 7, 5 slots, slot 3 taken and a limit of 2, it starts
// at 2 and picks 2 and 4. With no slots the loop never runs, so the remainder by zero is never
// reached.
std::vector<elements::Run> flyer_pick_slots(std::size_t offset, std::size_t slots, std::span<const std::size_t> taken,
                                            std::size_t limit, float start, float end) {
  std::vector<elements::Run> picks;
  for (std::size_t m = 0; m < slots && picks.size() < limit; ++m) {
    const std::size_t slot = (offset % slots + m) % slots;
    if (std::ranges::find(taken, slot) == taken.end()) picks.push_back({slot, start, end});
  }
  return picks;
}

// A run is live from its start up to but not at its end, so back-to-back runs do not overlap: 4 to
// 8 is live at bar 4 and over at bar 8. Matches are added after what `out` already holds.
void ranges_at(std::span<const elements::Run> runs, float bar, std::size_t parts, std::vector<elements::Run>& out) {
  for (const elements::Run& run : runs)
    if (run.start <= bar && bar < run.end && run.index < parts) out.push_back(run);
}

// Indices past the end wrap, so 7 in a table of 5 reads entry 2. The table must not be empty when
// there are indices; the caller checks this.
std::vector<core::scene::LinearRgb> map_through_table(std::span<const std::size_t> indices,
                                                      std::span<const core::scene::LinearRgb> table) {
  std::vector<core::scene::LinearRgb> out;
  out.reserve(indices.size());
  for (const std::size_t i : indices) out.push_back(table[i % table.size()]);
  return out;
}

// Goes from 0 to 1 in the first half and back to 0 in the second, so a snap begins and ends at
// rest.
float snap_weight(float progress, float overshoot) {
  const float t = std::clamp(progress, 0.0f, 1.0f);
  // An overshoot of 0.1 gives the usual back-ease constant, which passes its goal by about a
  // tenth; 0 gives a plain cubic, where progress 0.25 returns 0.875.
  const float c1 = 1.70158f * std::fmax(overshoot, 0.0f) / 0.1f;
  const auto back = [c1](float x) {
    return 1.0f + (c1 + 1.0f) * (x - 1.0f) * (x - 1.0f) * (x - 1.0f) + c1 * (x - 1.0f) * (x - 1.0f);
  };
  return t < 0.5f ? back(2.0f * t) : 1.0f - back(2.0f * t - 1.0f);
}

}  // namespace flyers

namespace {

namespace el = elements;
namespace math = frame::math;
using core::features::MusicFrame;
using core::flyers::Override;
using math::Mat4;
using math::Vec3;

using math::kTwoPi;
// The end of a run that lasts as long as its verb; the flight code tests for it with `isfinite`.
constexpr float kEndless = std::numeric_limits<float>::infinity();
// One salt per choice, so that a flight's lane, motion, depth and side do not move together though
// they share a key.
constexpr std::uint64_t kLaneSalt = 0x1f00000;
constexpr std::uint64_t kMotionSalt = 0x2000000;
constexpr std::uint64_t kBandSalt = 0x2100000;
constexpr std::uint64_t kDepthSalt = 0x2200000;
constexpr std::uint64_t kFlyerSideSalt = 0x2300000;
constexpr std::uint64_t kPickSalt = 0x31713;
constexpr std::uint64_t kSnapSalt = 0x1956cf;
constexpr std::uint64_t kSnapLengthSalt = 0x19f506;
constexpr std::uint64_t kSnapKindSalt = 0x1a933d;
constexpr std::uint64_t kSparkleStep = 0x50f625;

std::uint64_t whole(float x) { return base::saturate_cast<std::uint64_t>(std::floor(x)); }

// The camera and beat values every flyers rig of the frame shares.
struct FlyerFrame {
  Vec3 eye, forward, right, up;
  Mat4 camera;  // x, y, z to right, up and backward
  float half_height = 0.0f;  // tan of half the field of view
  float beat = 0.0f, phase = 0.0f, envelope = 0.0f, attack = 0.0f, loud = 0.0f, sparkle_gate = 0.0f;
  std::uint64_t sixteenth_key = 0;
  std::uint32_t bar = 0;
  bool travel = false;
  // The share of the travel done, its whole length, and the beat it began on.
  float travel_share = 0.0f, travel_length = 0.0f, travel_start = 0.0f;
};

// The camera pose supplies the target and the field of view, while the position is the caller's
// `eye`.
FlyerFrame flyer_frame(const prep::CineScene& scene, const MusicFrame& music, Vec3 eye) {
  FlyerFrame f;
  const prep::CameraPose pose = prep::face_slot_pose(scene, music.time_s, music.beat, 0.0f);
  f.eye = eye;
  f.forward = math::normalize_or(pose.target - eye, {0.0f, 0.0f, -1.0f});
  // A view almost straight up or down is nearly parallel to the y axis and would give no usable
  // cross product, so z serves as the reference there.
  const Vec3 reference = std::abs(f.forward.y) > 0.99f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
  f.right = math::normalize_or(math::cross(f.forward, reference), {});
  f.up = math::cross(f.right, f.forward);
  // Backward rather than forward is the third axis, which keeps the basis right-handed and so a
  // pure rotation.
  f.camera = el::basis(f.right, f.up, -f.forward);
  // Half the view's height at distance 1: a field of 90 degrees gives 1. The clamp keeps the
  // tangent finite and above zero.
  f.half_height = std::tan(std::clamp(pose.fov, 5.0f, 150.0f) * 0.5f * math::kRadiansPerDegree);
  f.beat = 4.0f * music.bar;
  f.phase = f.beat - std::floor(f.beat);
  const float presence = std::fmin(std::fmax(music.kick_strength[3], 0.0f), 1.0f);
  f.envelope = el::element_envelope(music);
  // Rises over the first 0.06 of the beat, so the kick's light ramps up instead of jumping on.
  f.attack = presence * el::smoothstep(f.phase / 0.06f);
  f.loud = std::clamp(std::fmax(music.bass, f.envelope), 0.0f, 1.0f);
  f.sparkle_gate = std::fmin(std::fmax(music.high, 0.0f), 1.0f);
  // Changes sixteen times a bar, which sets how often sparkles are drawn anew.
  f.sixteenth_key = std::rotl(whole(16.0f * music.bar), 20);
  f.bar = base::saturate_cast<std::uint32_t>(std::floor(std::fmax(music.bar, 0.0f)));
  if (scene.world_director) {
    const core::world_director::WorldDirector& director = *scene.world_director;
    const core::world_director::TravelState travel = core::world_director::travel(
        director, scene.world_director_seed, scene.world_roster, scene.forced.world, music.beat);
    if (travel.progress > 0.0f && director.travel) {
      f.travel = true;
      f.travel_share = std::fmin(core::world_director::travel_share(travel.progress), 1.0f);
      f.travel_length = director.travel_distance * director.travel_rush;
      f.travel_start = travel.start_beat;
    }
  }
  return f;
}

// The beat clock the rig flies by: the music's, or sped up by the level when driven.
float driven_clock(elements::flyers::FlyersRig& rig, const FlyerFrame& f) {
  // Without drive the rig's stored clock and level are left untouched.
  const float drive = rig.flyers.drive;
  if (!(drive > 0.0f)) return f.beat;
  const float step = f.beat - rig.last_beat;
  double clock = f.beat;
  // A step back, a jump of more than two beats or a NaN counts as a seek: the level restarts at
  // zero and the clock at the music's beat, instead of flinging the flyers along by the gap.
  if (step < 0.0f || step > 2.0f || std::isnan(step)) {
    rig.level = 0.0f;
  } else {
    // The exponential makes the follow rate depend on beats passed and not on frames: a quarter
    // beat closes 1 - 1/e, about 63 percent, of the gap.
    rig.level += (f.loud - rig.level) * (1.0f - std::exp(-4.0f * step));
    // With drive 1 the clock runs at 1.25 times the music in silence and twice as fast at full
    // level. It adds up in double, so that small steps are not lost late in a track.
    clock = rig.clock + step * (1.0f + drive * (0.25f + 0.75f * std::clamp(rig.level, 0.0f, 1.0f)));
  }
  rig.clock = clock;
  rig.last_beat = f.beat;
  return static_cast<float>(clock);
}

// Stored runs take precedence; otherwise runs are made from the seed, with the density setting how
// many may be live in each bar.
std::vector<el::Run> scheduled(const elements::flyers::FlyersRig& rig, const FlyerFrame& f) {
  const el::ElementsRig& parts = rig.rig;
  if (parts.stored_runs) return *parts.stored_runs;
  const core::flyers::Density& density = rig.flyers.density;
  const std::uint32_t most = parts.settings.max_live;
  const float phase = rig.phase;
  return el::auto_runs(parts, parts.parts.size(), parts.seed, f.bar,
                       [&](std::uint32_t bar) { return density.cap(most, static_cast<float>(bar), phase); });
}

// The parts live this frame under the verb.
std::vector<el::Run> live_runs(const elements::flyers::FlyersRig& rig, Override verb, const MusicFrame& music,
                               const FlyerFrame& f) {
  const el::ElementsRig& parts = rig.rig;
  const std::size_t n = parts.parts.size();
  // The verb acts on automatic scheduling; other `active` settings, or a rig without parts, skip
  // it.
  if (parts.settings.active != "auto" || n == 0) return el::active_runs(parts, music.bar);
  std::vector<el::Run> runs;
  if (verb.verb == Override::Verb::Off) return runs;
  const float start = verb.at / 4.0f;
  // Drawn from the verb's own beat and the seed, so the same first slot is found again on each
  // frame while the verb lasts.
  const auto offset = static_cast<std::size_t>(
      static_cast<double>(n) *
      el::unit_draw(std::rotl(std::rotl(base::saturate_cast<std::uint64_t>(verb.at), 20) ^ kPickSalt, 32) ^ parts.seed));
  // This replaces the schedule with up to `count` parts whose runs have no end.
  if (verb.verb == Override::Verb::On) {
    const auto picks = elements::flyers::flyer_pick_slots(offset, n, {}, std::min<std::size_t>(verb.count, n), start, kEndless);
    elements::flyers::ranges_at(picks, music.bar, n, runs);
    return runs;
  }
  elements::flyers::ranges_at(scheduled(rig, f), music.bar, n, runs);
  // A burst adds to the schedule: up to `count` parts that are not live already, for four bars.
  // `at` is in beats, so a burst at beat 32 runs from bar 8 to bar 12.
  if (verb.verb == Override::Verb::Burst) {
    std::vector<std::size_t> taken;
    for (const el::Run& run : runs) taken.push_back(run.index);
    elements::flyers::ranges_at(elements::flyers::flyer_pick_slots(offset, n, taken, verb.count, start, start + 4.0f), music.bar, n, runs);
  }
  return runs;
}

// The choice among three by weight for draw `u`.
std::uint32_t weighted(const std::array<float, 3>& weights, float u) {
  // Compares `u` with the running share of the weights: 1, 1, 2 with u = 0.6 passes 0.25 and 0.5
  // and gives 2. Negative weights count as 0, and if none is above zero the first choice is taken.
  const float w0 = std::fmax(weights[0], 0.0f), w1 = std::fmax(weights[1], 0.0f), w2 = std::fmax(weights[2], 0.0f);
  const float total = w0 + w1 + w2;
  if (!(total > 0.0f) || w0 / total > u) return 0;
  return (w0 + w1) / total > u ? 1 : 2;
}

// A part's snap on the beat: its pose kind and progress.
struct Snap {
  // 0 slides the pieces apart, 1 turns them on a hinge or about themselves, 2 twists the halves
  // round the pivot.
  std::uint32_t kind = 0;
  float progress = 0.0f;
};

// A live part's flight this frame: its flyer matrix and snap.
struct Flight {
  std::uint64_t key = 0;
  Mat4 matrix;
  Vec3 pivot;
  std::optional<Snap> snap;
};

// Works out the whole flight from the run, the clock and seeded draws, so nothing about a flyer is
// stored between frames.
Flight flight_of(const elements::flyers::FlyersRig& rig, std::size_t p, const el::Run& run, float clock, const FlyerFrame& f,
                 const MusicFrame& music, float half_width) {
  const core::flyers::Flyers& s = rig.flyers;
  const el::ElementsRig& parts = rig.rig;
  const std::uint64_t seed = parts.seed;
  Flight flight;
  // Part and starting bar make the key: part 3 from bar 8 gives 3 * 1048576 + 8 = 3145736. The
  // choices therefore hold for one run and are drawn again for the part's next one.
  const std::uint64_t key = (static_cast<std::uint64_t>(p) << 20) | whole(std::fmax(run.start, 0.0f));
  flight.key = key;
  const auto draw = [&](std::uint64_t salt) { return el::salted_draw(key, salt, seed); };
  // Lane 0 flies on the left, 1 on the right and 2 in the middle; motion 0 drifts, 1 circles and 2
  // swoops.
  const std::uint32_t lane = weighted(s.lanes, draw(kLaneSalt));
  const std::uint32_t motion = weighted(s.motions, draw(kMotionSalt));
  std::array<float, 2> band{8.0f, 16.0f};
  if (!s.depths.empty()) {
    const std::size_t m = s.depths.size();
    // The cap at the last band keeps the index in range even for a draw that rounds up to the end.
    band = s.depths[std::min(m - 1, static_cast<std::size_t>(static_cast<double>(m) * draw(kBandSalt)))];
  }
  const float z = band[0] + draw(kDepthSalt) * (band[1] - band[0]);
  const float side = draw(kFlyerSideSalt);

  const float elapsed = 4.0f * (music.bar - run.start);
  // Motion follows the driven clock but never lags the music, while progress and snaps go by
  // `elapsed` so that they stay on the run and the beat.
  const float age = std::isnan(clock) ? elapsed : std::fmax(clock - 4.0f * run.start, elapsed);
  // Capped at 64 bars, which also gives an endless run a finite length of 256 beats; its progress
  // stays at 0.
  const float length = 4.0f * std::fmin(run.end - run.start, 64.0f);
  const float progress = std::isfinite(run.end) ? std::clamp(elapsed / std::fmax(length, 0.001f), 0.0f, 1.0f) : 0.0f;
  const auto named = parts.settings.scale.find(parts.parts[p].name);
  const float size = parts.settings.pulse.at(seed, key, music) *
                     (named != parts.settings.scale.end() ? std::fmax(named->second, 0.0f) : 1.0f) *
                     std::fmax(s.size, 0.0f);
  const float half = 0.6f * size;
  // The flyer nears by `approach` per beat and stops at 55 percent of its first depth: from 10 at
  // 0.5 a beat it is at 7 after 6 beats and rests at 5.5 from beat 9.
  float depth = std::fmax(z - std::fmax(s.approach, 0.0f) * age, 0.55f * z);
  // In units of half the view's width, so 1 is the edge of the picture at any depth. The side
  // lanes are worked out as positive here, and the left one is mirrored further down.
  float x = lane == 2 ? 1.3f * (side - 0.5f) : 0.55f + 0.35f * side;
  float wobble = 0.0f;
  if (motion == 0) {
    x += 0.04f * std::sin(kTwoPi * (age / 16.0f + side));
    wobble = 0.05f * std::sin(kTwoPi * (age / 12.0f + side));
  } else if (motion == 1) {
    const float theta = kTwoPi * (age / 8.0f + side);
    x += 0.12f * std::cos(theta);
    depth += 0.12f * z * std::sin(theta);
    wobble = 0.1f * std::sin(theta);
  } else {
    const float swoop = el::smoothstep(progress);
    x += 0.6f * swoop * swoop;
    // Replaces the approach depth: the swoop starts at 1.3 times z and ends at `swoop_near`. As it
    // hangs on progress, an endless run stays at its start.
    depth = std::fmax(s.swoop_near, 0.5f) * swoop + 1.3f * z * (1.0f - swoop);
    wobble = 0.15f * swoop;
  }
  if (f.travel_share > 0.0f && f.travel_length > 0.0f) {
    // Over a whole travel every flyer streams past the camera `wraps` times and ends where it started.
    const float near = std::fmax(s.swoop_near, 0.5f);
    const float span = std::fmax(1.3f * z - near, 1.0f);
    // Rounded to a whole number so that a full share brings each flyer back to its own depth: a
    // length of 100 over a span of 12 gives 8 wraps.
    const float wraps = std::fmax(std::round(f.travel_length / span), 1.0f);
    // `fmod` keeps the sign of its first argument, so a negative rest has one span added to land
    // in range.
    const float shifted = std::fmod(depth - near - wraps * span * f.travel_share, span);
    depth = near + (shifted < 0.0f ? shifted + span : shifted);
  }
  if (s.near > 0.0f) depth = std::fmax(depth, half + s.near);
  // The flyer's half size in view units at this depth: 0.6 at depth 6 with a half width of 1 is
  // 0.1. It must follow the last change of depth, or the gaps below would be measured for the
  // wrong distance.
  const float across = half / std::fmax(half_width * depth, 0.001f);
  // The inner edge is kept at least `clear` from the middle of the view, however close and large
  // the flyer gets; mirroring comes after that test.
  if (lane == 0) x = -std::fmax(x, across + s.clear);
  if (lane == 1) x = std::fmax(x, across + s.clear);
  const float y0 = lane == 2 ? 0.55f + 0.3f * side : -0.05f + 0.5f * side;
  // A big flyer is lifted until its lower edge is at `above` in the middle lane, or at -0.12 in
  // the side lanes.
  const float y = std::fmax(y0 + wobble, half / std::fmax(f.half_height * depth, 0.001f) + (lane == 2 ? s.above : -0.12f));
  const Vec3 at = f.eye + f.forward * depth + f.right * (x * depth * half_width) + f.up * (y * depth * f.half_height);

  const float yaw = 0.7f * std::sin(kTwoPi * (age / 16.0f + side));
  const float pitch = 0.35f * std::sin(kTwoPi * (age / 24.0f + 3.0f * side));
  // One roll in 48 beats, its direction set by whether the run began on an even or an odd bar.
  const float roll = (whole(std::fmax(run.start, 0.0f)) % 2 == 0 ? 1.0f : -1.0f) * kTwoPi * age / 48.0f;
  // The tumble is built on the camera's axes, so a flyer shows the same side to the view wherever
  // the camera points.
  const Mat4 turn = f.camera * el::rotation(math::axis_angle({0.0f, 1.0f, 0.0f}, yaw)) *
                    el::rotation(math::axis_angle({1.0f, 0.0f, 0.0f}, pitch)) *
                    el::rotation(math::axis_angle({0.0f, 0.0f, 1.0f}, roll));
  flight.pivot = parts.parts[p].pivot ? math::vec3(parts.centres[p]) : Vec3{};
  flight.matrix = el::translation(at) * turn * el::scaling({size, size, size}) * el::translation(-flight.pivot);

  // Snaps have two-beat windows counted from the run's start, kept clear of the assembly at both
  // ends. With 4 beats of assembly and a run of 32, windows start from beat 6 up to beat 24.
  const float even = 2.0f * std::floor(elapsed / 2.0f);
  const float settle = std::fmax(parts.settings.assemble_beats, 0.0f);
  if (!(even < settle + 1.0f) && !(even + 2.0f > length - settle - 1.0f)) {
    const std::uint64_t step = std::rotl(base::saturate_cast<std::uint64_t>(even), 20);
    const auto snap_draw = [&](std::uint64_t salt) { return el::keyed_draw(key, salt, step, seed); };
    const float beats = snap_draw(kSnapLengthSalt) < 0.5f ? 1.0f : 2.0f;
    const float at_snap = (elapsed - even) / beats;
    // A one-beat snap ends halfway through its window, and the part rests for the other beat.
    if (snap_draw(kSnapSalt) < s.snaps.share && at_snap < 1.0f)
      flight.snap = Snap{std::min(static_cast<std::uint32_t>(std::floor(3.0f * snap_draw(kSnapKindSalt))), 2u), at_snap};
  }
  return flight;
}

// The side a part's snap twists toward, and the way it opens: the flyer
// pieces' parts carry no direction of their own, so their tumble axis
// stands in, and the left half twists the other way.
Mat4 snap_matrix(const Snap& snap, const gear::PartMeta& meta, Vec3 pivot, const core::flyers::Snaps& settings) {
  const float w = elements::flyers::snap_weight(snap.progress, settings.overshoot);
  const Vec3 centre = math::vec3(meta.position);
  const Vec3 direction = math::vec3(meta.random_axis);
  switch (snap.kind) {
    case 0:
      // Pieces move straight away from the pivot; one that sits on it has no such direction and
      // uses its own axis.
      return el::translation(math::normalize_or(centre - pivot, direction) * (settings.split * w));
    case 1:
      // A hinged piece opens to 0.8 of its hinge's amount, and others turn up to 1.2 radians about
      // their centre, before any overshoot.
      if (meta.hinge)
        return el::turn_about(math::vec3(meta.hinge->point), math::vec3(meta.hinge->axis),
                              0.8f * w * meta.hinge->amount * math::kRadiansPerDegree);
      return el::turn_about(centre, direction, 1.2f * w);
    default:
      return el::turn_about(pivot, {0.0f, 0.0f, 1.0f},
                            (meta.position[0] < 0.0f ? -1.0f : 1.0f) * std::numbers::pi_v<float> / 4.0f * w);
  }
}

void rig_rows(elements::flyers::FlyersRig& rig, std::size_t k, const prep::CineScene& scene, const MusicFrame& music,
              const FlyerFrame& f, std::vector<world::GInst>& out) {
  const core::flyers::Flyers& s = rig.flyers;
  const el::ElementsRig& parts = rig.rig;
  const float half_width = std::fmax(s.aspect, 0.2f) * f.half_height;
  Override verb = scene.flyers_verb;
  // The order settles who wins: travel turns an automatic verb into a full burst from its first
  // beat but leaves an explicit verb alone, and a show value below 0.5 then overrides both with
  // Off.
  if (f.travel && verb.verb == Override::Verb::Auto)
    verb = {Override::Verb::Burst, parts.settings.max_live, f.travel_start};
  if (rig.element < scene.show_values.size() && scene.show_values[rig.element] < 0.5f) verb.verb = Override::Verb::Off;
  const auto row = static_cast<float>(prep::flyers_row_index(scene, k));
  std::vector<core::scene::LinearRgb> colours = scene.flyers_colours.empty() ? scene.palette : scene.flyers_colours;
  // Both must have entries, as the lookup takes a remainder by the table's size.
  if (!s.slots.empty() && !colours.empty()) colours = elements::flyers::map_through_table(s.slots, colours);
  const materials::PaletteRows rows = elements::palette_rows_at_bar(parts.gear, music, colours);
  // Runs whether or not a part is live, because it measures its step from the last call; skipping
  // quiet frames would look like a seek.
  const float clock = driven_clock(rig, f);
  const std::vector<el::Run> runs = live_runs(rig, verb, music, f);
  const float light_decay = std::exp(-f.phase / std::fmax(s.light.decay, 0.05f));
  for (std::size_t p = 0; p < parts.parts.size(); ++p) {
    const el::RigPart& part = parts.parts[p];
    const auto run = std::ranges::find(runs, p, &el::Run::index);
    const std::optional<Flight> flight =
        run == runs.end() ? std::nullopt : std::optional(flight_of(rig, p, *run, clock, f, music, half_width));
    for (std::size_t j = 0; j < part.sub_meshes.size(); ++j) {
      world::GInst r{};
      const gear::PartMeta* meta = el::part_meta_of(part, j);
      const auto pose =
          flight ? el::element_piece_pose(parts, p, j, *run, music, f.envelope, rows, colours) : std::nullopt;
      if (pose && meta) {
        const Mat4 snap = flight->snap ? snap_matrix(*flight->snap, *meta, flight->pivot, s.snaps) : math::kIdentity;
        // Each sub mesh draws anew every sixteenth, with a chance that follows the highs: a share
        // of 0.5 at a gate of 0.4 lights about one in five.
        const bool sparkles =
            el::unit_draw(std::rotl((flight->key * kSparkleStep + j * 40503u) ^ f.sixteenth_key, 32) ^ parts.seed) <
            s.light.sparkle_share * f.sparkle_gate;
        // With base 0.3, kick 1, a decay of 0.5 and full attack the light is 0.8; a sparkle of 2
        // triples it to 2.4.
        const float light = (std::fmax(s.light.base, 0.0f) + std::fmax(s.light.kick, 0.0f) * light_decay * f.attack) *
                            (sparkles ? 1.0f + std::fmax(s.light.sparkle, 0.0f) : 1.0f);
        // The piece's own pose comes first, then the snap in the part's space, then the flight.
        // Snapping after the flight would twist the piece about a point in the world.
        r = el::pose_row(flight->matrix * snap * pose->matrix, pose->emissive * light, parts.settings.normal);
      }
      const materials::PartLookRow look = el::world_look(parts, p, j, row);
      r.col = look.col;
      r.prm = look.prm;
      // Pushed for idle parts too, so each rig fills the same number of rows on every frame.
      out.push_back(r);
    }
  }
}

}  // namespace

// The scene is not const because each rig's clock, level and last beat are updated on the way.
// This expects one call per frame in playing order; a beat that goes back restarts the driven
// clocks.
void append_flyer_rows(prep::CineScene& scene, const MusicFrame& music, std::span<const ElemU>, Vec3 eye,
                       std::vector<world::GInst>& out) {
  if (scene.flyers_rigs.empty()) return;
  const FlyerFrame f = flyer_frame(scene, music, eye);
  for (std::size_t k = 0; k < scene.flyers_rigs.size(); ++k) rig_rows(scene.flyers_rigs[k], k, scene, music, f, out);
}

}  // namespace render::cine::elements
