// Bursts and laser slots of the face rows.
#include "render/detail/cine/prep/face_lasers.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "core/band.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/laser_auto.hpp"
#include "render/detail/frame/react.hpp"
#include "render/detail/gear/place.hpp"
#include "render/detail/gear/rig.hpp"

namespace render::cine::prep {
namespace {

using core::face_fx::MomentKind;
using core::scene::FaceLook;

// The kick must drop below this to arm the next burst and then reach kBurstOn to start it. A kick
// that wavers between 0.3 and 0.55 therefore starts nothing new.
constexpr float kBurstOff = 0.3f;
constexpr float kBurstOn = 0.55f;
constexpr float kBurstGap = 0.12f;  // seconds
constexpr float kAttack = 0.12f;    // seconds in which a beam takes its level

using frame::math::with_w;
std::array<float, 3> arr(prep::laser_auto::Vec3 v) { return {v.x, v.y, v.z}; }

// The tempo, 120 while unknown, at least 1.
float bpm_of(const core::features::MusicFrame& music) {
  return music.tempo_bpm > 0.0f ? std::max(music.tempo_bpm, 1.0f) : 120.0f;
}

const gear::GearRig* rig_of(const CineScene& scene, const ModelItem& item) {
  // Runway pieces get no rig, even when one has the same source index.
  if (item.runway_piece()) return nullptr;
  const auto it = std::ranges::find(scene.gear_rigs, item.source_index, &gear::GearRig::element);
  return it == scene.gear_rigs.end() ? nullptr : &*it;
}

void write_burst_rows(ElemU& row, const CineScene& scene, const FaceLook& face,
                      const std::optional<core::face_fx::FxActive>& active, const core::features::MusicFrame& music) {
  const core::face_fx::Ambient bursts = core::face_fx::ambient(face.fx_director, active, MomentKind::Bursts);
  const float gain = face.bursts * bursts.level * (1.0f - scene.glow_dim) * scene.face_fx_gain;
  // The envelope scales the speed only while it is above 0; at 0 the plain speed stays. The last
  // value switches the bursts on or off.
  row.v = {gain, std::clamp(face.burst_life, 0.1f, 4.0f),
           std::max(face.burst_speed, 0.0f) * (bursts.envelope > 0.0f ? bursts.envelope : 1.0f),
           gain > 0.0f ? 1.0f : 0.0f};
  const BurstState& state = scene.bursts;
  for (std::size_t k = 0; k < 4; ++k) {
    const Vec4& event = state.events[k];
    // Stores the burst's age instead of its start time. Each of the four events takes three
    // vectors, w[0] to w[11], and the laser values follow from w[12].
    row.w[3 * k] = {music.time_s - event[0], event[1], event[2], event[3]};
    row.w[3 * k + 1] = state.snapshots[k];
    row.w[3 * k + 2] = {state.mids[k], 0.0f, 0.0f, 0.0f};
  }
}

void write_laser_gains(ElemU& row, const CineScene& scene, const FaceLook& face, float hue, const GearLasers& gear,
                       float multiplier, const std::optional<core::face_fx::FxActive>& active) {
  // Colour indices past the end of the palette fall back to its last entry.
  const std::size_t last = scene.palette.empty() ? 0 : scene.palette.size() - 1;
  for (std::size_t b = 0; b < 3; ++b) {
    const Vec3 colour = frame::hue_shift(resolve_colour(scene, std::min(face.laser_colors[b], last)), hue);
    row.w[12 + b] = {colour.x, colour.y, colour.z, 0.0f};
  }
  // Has to come after the loop, which sets the fourth component of w[12] to w[14] to zero. Without
  // gear lasers that zero remains.
  if (gear.gain)
    row.w[12][3] = *gear.gain * core::face_fx::channel_gain(active, core::fx_channels::Channel::Glasses) *
                   scene.face_fx_gain;
  row.w[13][3] = gear.armed_piece;
  // Worn glasses or a helmet cover the eyes: only the face's own beams go dark, the gear's roots
  // still take their length and hold from this row.
  const float gain = gear.covers_eyes ? 0.0f : std::max(face.lasers, 0.0f) * multiplier;
  row.w[15] = {gain, std::max(face.laser_width, 1.0f), std::max(face.laser_length, 0.0f),
               std::max(face.laser_hold, 0.05f)};
}

BeamEntry& entry_of(BeamMemory& memory, double key, bool& appended) {
  const auto it = std::ranges::find(memory.entries, key, &BeamEntry::key);
  appended = it == memory.entries.end();
  if (!appended) return *it;
  // The reference is good only until the next append, so it must not be kept from one beam to the
  // next.
  return memory.entries.emplace_back(BeamEntry{key, 0.0f, 0.0f});
}

}  // namespace

void detect_burst(BurstState& state, const FaceLook& face, const core::features::MusicFrame& music) {
  const float t = music.time_s;
  // Time has gone backwards, as after a seek: the stored events lie in the future, so all of them
  // are dropped.
  if (state.last_start > t) state = BurstState{};
  if (music.kick < kBurstOff) {
    state.armed = true;
    return;
  }
  if (!state.armed || music.kick < kBurstOn || t - state.last_start < kBurstGap) return;
  // Four events are kept in a ring: the fifth burst, at count 4, overwrites slot 0.
  const std::size_t k = state.count % 4;
  const float level = core::visuals::level(face.burst_band, music);
  // Even a silent band gives half strength: a level of 0.6 with bursts at 1 gives 0.8.
  state.events[k] = {t, music.beat, std::max((level * 0.5f + 0.5f) * face.bursts, 0.0f),
                     static_cast<float>(state.count)};
  // The levels are frozen at the start, so a burst keeps its look while the music moves on.
  state.snapshots[k] = {music.kick, music.bass, music.energy, music.high};
  state.mids[k] = music.mid;
  ++state.count;
  state.armed = false;
  state.last_start = t;
}

GearLasers gear_lasers(const CineScene& scene, std::size_t item, const core::features::MusicFrame& music) {
  GearLasers out;
  const gear::GearRig* rig = rig_of(scene, scene.model_items[item]);
  if (!rig) return out;
  // The rig counts in beats, four to a bar.
  const gear::GearSlot slot = gear::gear_frame(*rig, 4.0f * music.bar);
  if (slot.on && slot.piece < rig->pieces.size()) {
    const gear::LoadedGearPiece& piece = rig->pieces[slot.piece];
    out.covers_eyes = gear::piece_covers(piece, "eyes") || gear::piece_covers(piece, "full");
  }
  // An empty gain means the gear has no lasers to show, while a set gain without an armed piece
  // leaves armed_piece at its default.
  if (rig->gear.lasers > 0.0f && !gear::collect_gear_lasers(*rig).empty()) {
    out.gain = rig->gear.lasers;
    if (const std::optional<std::size_t> armed = gear::armed_laser_piece(*rig, music))
      out.armed_piece = static_cast<float>(*armed);
  }
  return out;
}

void write_bursts_and_lasers(ElemU& row, CineScene& scene, std::size_t item,
                             const std::optional<core::face_fx::FxActive>& active, float hue,
                             const core::features::MusicFrame& music) {
  // The item must carry a face look; nothing here checks for null.
  const FaceLook& face = *scene.model_items[item].face();
  const GearLasers gear = gear_lasers(scene, item, music);
  // With no bursts and no lasers the row and the burst state stay as they were.
  if (!(face.bursts > 0.0f || face.lasers > 0.0f || (gear.gain && *gear.gain > 0.0f))) return;
  // Runs before the rows are written, so a burst that starts on this frame already shows with age
  // 0. The state belongs to the scene: once one face has taken a kick, it is disarmed for the
  // faces after it.
  detect_burst(scene.bursts, face, music);
  write_burst_rows(row, scene, face, active, music);
  const float multiplier = core::face_fx::ambient(face.fx_director, active, MomentKind::Lasers).level *
                           (1.0f - scene.glow_dim) * scene.face_fx_gain;
  write_laser_gains(row, scene, face, hue, gear, multiplier, active);
  if (!(face.lasers > 0.0f)) return;
  const auto roots = std::ranges::find(scene.laser_roots, item, &LaserRoots::model);
  // Runs after the gains and only for faces with lasers of their own; gear lasers alone stop
  // before this point.
  if (roots != scene.laser_roots.end()) write_laser_slots(row, scene, *roots, face, multiplier, music);
}

void write_laser_slots(ElemU& row, CineScene& scene, const LaserRoots& roots, const FaceLook& face, float multiplier,
                       const core::features::MusicFrame& music) {
  prep::laser_auto::AutoLaserSettings settings = prep::laser_auto::auto_laser_settings(face);
  // With a director, automatic beams fire only while its laser level lets something through.
  if (face.fx_director.enabled) {
    settings.directed = true;
    settings.automatic = multiplier > 0.0f;
  }
  BeamMemory& memory = scene.beam_memory;
  const double beat = music.beat;
  const float bpm = bpm_of(music);
  // A step back of more than one beat counts as a seek and clears the memory; a smaller one keeps
  // it. From beat 33, beat 31.5 clears and 32.5 does not.
  if (memory.last_beat - 1.0 > beat) {
    memory.cues.clear();
    memory.entries.clear();
  }
  memory.last_beat = beat;
  // Each pending request becomes a cue on the first whole beat that leaves the full lead time. A
  // lead of 0.5 s at 120 bpm is one beat, so a request at beat 10.2 gives ceil(11.2) = 12.
  for (; memory.pending_fires > 0; --memory.pending_fires)
    prep::laser_auto::push_laser_cue(memory.cues, std::ceil(settings.lead[1] * bpm / 60.0 + beat));

  const std::vector<prep::laser_auto::Fire> beams = prep::laser_auto::fires(settings, memory.cues, roots.roots, beat, bpm);
  // Forgets beams that no longer fire, so the memory stays as small as the current list. Exact
  // comparison works because the keys are copies of the same beat values.
  std::erase_if(memory.entries, [&](const BeamEntry& e) {
    return std::ranges::none_of(beams, [&](const prep::laser_auto::Fire& f) { return f.beat == e.key; });
  });
  const std::array<float, 3> levels{music.bass, music.mid, music.high};
  std::vector<BeamState> states;
  std::size_t written = 0;
  for (const prep::laser_auto::Fire& fire : beams) {
    bool appended = false;
    BeamEntry& entry = entry_of(memory, fire.beat, appended);
    const float level = levels[std::min<std::size_t>(fire.band, 2)];
    // Peak and kick only gather during the attack and are frozen after it, so a beam keeps its
    // level while the music changes.
    if (fire.age >= 0.0f && fire.age <= kAttack) {
      entry.peak = std::max(entry.peak, level);
      entry.kick = std::max(entry.kick, music.kick);
    } else if (fire.age > kAttack && appended) {
      // First seen after its attack, for instance after a seek: the current level stands in for
      // the missed peak, and a kick of 1 lets the beam pass the test below.
      entry.peak = level;
      entry.kick = 1.0f;
    }
    // Requested beams hold at least 0.6. The others stay dark unless the kick reached 0.3 during
    // the attack.
    const float held = fire.on_demand ? std::max(entry.peak, 0.6f) : (entry.kick >= 0.3f ? entry.peak : 0.0f);
    const prep::laser_auto::FireBeams beam = prep::laser_auto::laser_beams(fire, roots.roots, roots.anchor);
    const prep::laser_auto::Cand& root = roots.roots[fire.root];
    // Seven vectors per beam, so four beams fill lc[0] to lc[27] and the shared values follow at
    // lc[28].
    auto* slot = &row.lc[7 * written];
    slot[0] = with_w(root.position, 1.0f);
    slot[1] = with_w(root.normal, held);
    slot[2] = with_w(beam.beam, static_cast<float>(fire.band));
    if (beam.has_twin) {
      slot[3] = with_w(beam.twin_position, 1.0f);
      slot[4] = with_w(beam.twin_normal, 0.0f);
      slot[5] = with_w(beam.twin_beam, 0.0f);
    }
    slot[6] = {fire.age, fire.lead, fire.seed, fire.on_demand ? 1.0f : 0.0f};
    states.push_back({arr(root.position), arr(beam.beam), beam.has_twin, arr(beam.twin_position),
                      arr(beam.twin_beam), held});
    ++written;
  }
  row.lc[28] = {std::max(face.cracks, 0.0f), std::max(face.crack_size, 0.0f) * roots.scale,
                static_cast<float>(std::clamp(face.crack_branches, 1u, 8u)), std::max(face.crack_glow, 0.0f)};
  // The finite check comes first so that the bar number is only worked out from a real beat.
  const bool run = std::isfinite(beat) &&
                   prep::laser_auto::laser_run_at(base::saturate_cast<std::int64_t>(std::floor(beat / 4.0)), settings);
  // A bar lasts 4 * 60 / bpm seconds, hence 240: healing over 2 bars at 120 bpm takes 4 s.
  row.lc[29] = {std::max(face.crack_heal_bars, 0.05f) * 240.0f / bpm, std::max(face.laser_hold, 0.05f),
                static_cast<float>(written), run ? 1.0f : 0.0f};
  // Replaces the whole list, so beams that have ended are gone from it.
  memory.frame_beams = std::move(states);
}

}  // namespace render::cine::prep
