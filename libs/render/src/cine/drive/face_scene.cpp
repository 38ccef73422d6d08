// The face-scene drive's steps of one frame.
#include "render/detail/cine/drive/face_scene.hpp"

#include <algorithm>
#include <cmath>

#include "core/color.hpp"
#include "core/face_moments.hpp"
#include "core/fx_eyes.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/drive/camera_kick.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/face_view.hpp"
#include "render/detail/cine/prep/scene_palette.hpp"

namespace render::cine::drive {
namespace {

using core::fx_channels::Channel;
using Active = std::optional<core::face_fx::FxActive>;

constexpr float kQuietLevels = 0.02f;
constexpr float kQuietRise = 0.6f;
constexpr float kQuietFall = 0.3f;
constexpr float kLongestGateStep = 0.25f;
constexpr float kShortestMoment = 0.25f;
constexpr float kBurstChannelBeats = 2.0f;
// The face's own palette hides the worlds by at most this much.
constexpr float kMostPaletteShare = 0.9f;
// How many of an orbit group's solid members a flare keeps, by flare mode.
constexpr std::array<float, 3> kFlareModeWeights{0.34f, 0.67f, 1.0f};

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// The director's choice reaches what is drawn: each world pass takes its
// row, the members of backdrop sets their set's share, and the lens the break.
void show_worlds(const DriveState& state, prep::CineScene& scene, std::span<CutPass* const> passes) {
  for (std::size_t i = 0; i < passes.size(); ++i) passes[i]->show(world_row(state.director, state.worlds, i));
  scene.show_values = element_shows(state.director);
  scene.face_world_focus = break_focus(state.director);
}

void step_quiet(DriveState& state, const core::features::MusicFrame& m, float dt) {
  const bool silent = m.energy + m.bass + m.kick + m.high < kQuietLevels;
  const float x = (state.quiet_mode == 2 && silent) || state.quiet_mode == 1 ? 1.0f : 0.0f;
  const float t = x > state.quiet ? kQuietRise : kQuietFall;
  state.quiet += std::min(dt / t, 1.0f) * (x - state.quiet);
}

// The quiet record of the first face that has one switched on.
const core::face_quiet::FaceQuiet* first_quiet(const prep::CineScene& scene) {
  for (const prep::ModelItem& item : scene.model_items) {
    const core::scene::FaceLook* face = prep::face_model_look(item);
    if (face && face->quiet && face->quiet->enabled) return &*face->quiet;
  }
  return nullptr;
}

void step_gate(DriveState& state, const prep::CineScene& scene, const DriveFrame& frame) {
  const float since = frame.music.time_s - state.previous_time;
  const float step = since > 0.0f && since <= kLongestGateStep ? since : frame.dt;
  state.previous_time = frame.music.time_s;
  if (const core::face_quiet::FaceQuiet* quiet = first_quiet(scene))
    state.gate.step(*quiet, frame.music, state.quiet > 0.5f, step);
  else
    state.gate = {};
}

// The outside colours of the frame, given to the director while it colours
// its worlds from outside.
void take_outside_colours(DriveState& state, const DriveFrame& frame) {
  state.director.outside.reset();
  if (!state.director.director || !frame.colours) return;
  std::vector<core::scene::LinearRgb> parsed;
  for (const std::string& text : *frame.colours)
    if (const auto colour = core::scene::parse_hex(text)) parsed.push_back(*colour);
  state.director.outside = core::face_worlds::fill(parsed);
}

// The scene's own colours with the renderer's strings over them while the
// worlds are not coloured from outside.
void reset_palette(prep::CineScene& scene, const DriveFrame& frame, bool outside) {
  scene.palette = scene.scene_colours;
  if (outside || !frame.colours) return;
  const core::scene::LinearRgb fallback{1.0f, 1.0f, 1.0f};
  for (std::size_t k = 0; k < frame.colours->size(); ++k) {
    const core::scene::LinearRgb colour = core::scene::parse_hex((*frame.colours)[k]).value_or(fallback);
    if (k < scene.palette.size()) scene.palette[k] = colour;
    else scene.palette.push_back(colour);
  }
}

void rest_faces(DriveState& state, prep::CineScene& scene) {
  const core::face_quiet::FaceQuiet* quiet = first_quiet(scene);
  state.awake = quiet ? state.gate.mask() : 1.0f;
  state.quiet_light = quiet ? state.gate.light(*quiet) : 1.0f;
  scene.light_level = state.quiet_light;
  const core::face_quiet::RestState rest = quiet ? state.gate.rest_now(*quiet) : core::face_quiet::RestState{};
  for (prep::ModelItem& item : scene.model_items) {
    auto* model = std::get_if<core::scene::Model>(&item.source);
    if (model && model->face) model->face->rest.state = rest;
  }
}

void set_burst(DriveState& state, const InnerDrive& inner, float target, float seconds) {
  state.burst.target = target;
  state.burst.ramp_s = std::max(seconds, 0.0f);
  if (inner.ramp) inner.ramp->set(state.burst.target, state.burst.ramp_s);
}

// The running moment of a face's effects: its start and end beats.
std::optional<std::array<float, 2>> current_moment(const core::face_fx::FxActive& active, float beat) {
  for (const core::face_fx::ActivePick& pick : active.picks) {
    if (!(pick.progress >= 0.0f && pick.progress <= 1.0f)) continue;
    const float start = beat - pick.progress * pick.duration;
    return std::array{start, start + pick.duration};
  }
  return std::nullopt;
}

Active step_moments(DriveState& state, const prep::CineScene& scene, const DriveFrame& frame) {
  const float beat = frame.music.beat;
  for (const prep::ModelItem& item : scene.model_items) {
    const core::scene::FaceLook* face = prep::face_model_look(item);
    if (!face) continue;
    Active active = prep::face_effects_at(scene, *face, beat);
    if (!active) continue;
    const std::optional<std::array<float, 2>> moment = current_moment(*active, beat);
    if (!moment) continue;
    note_moment(state, moment, beat, frame.music.tempo_bpm, frame.inner);
    return active;
  }
  note_moment(state, std::nullopt, beat, frame.music.tempo_bpm, frame.inner);
  if (std::optional<prep::LeadingFace> lead = prep::leading_face(scene, beat)) return std::move(lead->active);
  return std::nullopt;
}

float space_glitch(const prep::CineScene& scene, const Active& active, const core::features::MusicFrame& m) {
  const core::fx_channels::ChannelState* c = active ? active->channel(Channel::SpaceGlitch) : nullptr;
  const float own = c ? std::min(c->level * c->intensity, 1.0f) : 0.0f;
  if (!scene.runway) return own;
  const prep::RunwayDrive drive =
      prep::runway_drive_values(*scene.runway, scene.scene_seed, m, scene.forced, scene.face_fx_parameter);
  const float runway = std::min(std::max((0.3f + 0.7f * clamp01(m.high)) * 0.3f * drive.glitch,
                                         (0.45f + 0.55f * clamp01(m.onset)) * drive.space_glitch),
                                1.0f);
  return std::isnan(own) ? runway : std::max(own, runway);
}

// The eyes take the stage from the other channels, and the
// light levels of the effects and of the inner light follow.
void step_levels(DriveState& state, const prep::CineScene& scene, const Active& active, float beat) {
  const std::optional<core::fx_channels::ChannelState> eyes = eyes_channel(scene, active, beat);
  const core::fx_channels::EyesTake take = eyes ? core::fx_channels::eyes_take(*eyes, beat) : core::fx_channels::EyesTake{};
  state.eyes_level = take.model_off;
  state.eyes_share = take.take;
  state.eyes = eyes;
  const float e = take.take;
  const float awake = state.awake;
  const auto gain = [&](Channel c) { return core::face_fx::channel_gain(active, c); };
  const float faded = (1.0f - e) * awake;
  state.vfx_light = {.first_world_slot = prep::first_face_colour(scene),
                     .aura = gain(Channel::Aura) * faded,
                     .orbit = gain(Channel::Orbit) * faded,
                     .particles = gain(Channel::Particles) * faded,
                     .palette_value = state.palette_value};
  // The hover effects flare the orbit groups while their channel runs; each
  // run picks, from its seed, how many solid members the flare keeps.
  const core::fx_channels::ChannelState* hover = active ? active->channel(Channel::HoverFx) : nullptr;
  if (hover && hover->level > 0.0f) {
    state.vfx_light.flare = gain(Channel::HoverFx) * faded;
    state.vfx_light.flare_mode = kFlareModeWeights[hover->hash % kFlareModeWeights.size()];
  }
  const float leak = active ? active->inner_leak() * (1.0f - e) : 1.0f - e;
  state.inner_leak = std::max(leak * awake, 0.0f);
  state.inner_dust =
      std::max((std::min(gain(Channel::Particles) * (1.0f - e), 1.0f) + 1.0f) * faded, 0.0f);
}

// A "fire lasers" from the director fires the face lasers on demand, once,
// in the frame that applied it: a view that first sees the list later (the
// other scene of a crossfade starts with it) takes only this beat's fires.
void count_laser_fires(DriveState& state, prep::CineScene& scene, float beat) {
  const std::vector<core::fx_channels::FiredMoment>& fired = scene.forced.moments;
  const std::size_t fresh = new_fired(state.fired, fired);
  for (std::size_t i = fired.size() - fresh; i < fired.size(); ++i)
    if (fired[i].kind == core::face_fx::MomentKind::Lasers && fired[i].beat == beat)
      ++scene.beam_memory.pending_fires;
  state.fired = fired;
}

// Where each model's head sits for the camera's focus to follow: its
// mesh's centre and size in model units, before the model's motion.
void place_face_anchors(prep::CineScene& scene) {
  scene.face_anchors.clear();
  for (const prep::ModelItem& item : scene.model_items) scene.face_anchors.push_back({item.centre, item.scale});
}

// How far the eyes dim the face and its glows, and how far the face's own
// palette hides the worlds (which the world passes read on the next frame).
void step_shares(DriveState& state, prep::CineScene& scene) {
  const float p =
      prep::face_palette_on(scene) ? std::fmin(std::fmax(state.palette_value, 0.0f), kMostPaletteShare) : 0.0f;
  scene.face_dim = clamp01(state.eyes_level);
  scene.glow_dim = clamp01(state.eyes_share);
  state.hidden = std::fmin(std::fmax(p * state.eyes_share, 0.0f), 1.0f);
}

}  // namespace

std::optional<core::fx_channels::ChannelState> eyes_channel(const prep::CineScene& scene, const Active& active,
                                                            float beat) {
  if (const core::fx_channels::ChannelState* own = active ? active->channel(Channel::Eyes) : nullptr) return *own;
  for (const prep::ModelItem& item : scene.model_items) {
    const core::scene::FaceLook* face = prep::face_model_look(item);
    if (!face || !face->swarm || !face->swarm->enabled) continue;
    if (!face->swarm->schedule) return std::nullopt;
    const std::uint64_t seed = core::splitmix64(core::rotl32(face->swarm->seed) ^ scene.scene_seed);
    return core::fx_channels::swarm_eyes(*face->swarm->schedule, seed, scene.forced, beat, scene.face_fx_parameter);
  }
  return std::nullopt;
}

CommandFiles command_files(const std::filesystem::path& folder) {
  const std::filesystem::path at = folder / kCommandFolder;
  return {watch_file(at / kDirectorFile), watch_file(at / kTriggerFile), watch_file(at / kBurstFile)};
}

void set_drive_scene(DriveState& state, const prep::CineScene& scene, std::size_t element_count,
                     std::vector<std::vector<std::size_t>> set_members, std::vector<std::size_t> world_elements) {
  std::optional<prep::PaletteSchedule> plan = scene.world_palettes;
  if (plan) plan->seed = prep::rotation_key(plan->seed, scene.scene_seed);
  state.director = DirectorFrame{.director = scene.world_director,
                                 .seed = scene.world_director_seed,
                                 .roster = scene.world_roster,
                                 .set_members = std::move(set_members),
                                 .set_shares = std::vector<float>(element_count, 0.0f),
                                 .world_elements = std::move(world_elements),
                                 .plan = std::move(plan)};
  state.worlds.assign(element_count, WorldState{});
  state.grid = {};
}

float beats_to_seconds(float beats, float tempo) {
  const float per_beat = tempo > 1.0f ? 60.0f / tempo : 0.5f;
  return std::max(beats * per_beat, 0.0f);
}

void note_moment(DriveState& state, const std::optional<std::array<float, 2>>& moment, float beat, float tempo,
                 const InnerDrive& inner) {
  if (!moment) {
    if (!state.moment.started) return;
    state.moment.started.reset();
    set_burst(state, inner, 0.0f, beats_to_seconds(1.0f, tempo));
    return;
  }
  const auto [b0, b1] = *moment;
  if (beat >= b0 && state.moment.started != b1) {
    state.moment.started = b1;
    set_burst(state, inner, 1.0f, beats_to_seconds(std::max(b1 - b0, kShortestMoment), tempo));
  }
  if (beat >= b1 && state.moment.ended != b1) {
    state.moment.ended = b1;
    ++state.moment.ended_count;
  }
}

void note_burst_channel(DriveState& state, const core::fx_channels::ChannelState* channel, float tempo,
                        const InnerDrive& inner) {
  const float seconds = beats_to_seconds(kBurstChannelBeats, tempo);
  if (channel && channel->level > 0.0f && channel->status == core::fx_channels::Status::Running) {
    if (state.burst.event == channel->hash) return;
    state.burst.event = channel->hash;
    set_burst(state, inner, clamp01(channel->intensity), seconds);
  } else if (state.burst.event) {
    state.burst.event.reset();
    set_burst(state, inner, 0.0f, seconds);
  }
}

std::size_t new_fired(const std::vector<core::fx_channels::FiredMoment>& before,
                      const std::vector<core::fx_channels::FiredMoment>& now) {
  // The longest tail of `before` that `now` starts with was already seen.
  for (std::size_t kept = std::min(before.size(), now.size()); kept > 0; --kept) {
    if (std::equal(before.end() - static_cast<std::ptrdiff_t>(kept), before.end(), now.begin()))
      return now.size() - kept;
  }
  return now.size();
}

void drive_face_scene(DriveState& state, prep::CineScene& scene, const DriveFrame& frame) {
  const float beat = frame.music.beat;
  step_quiet(state, frame.music, frame.dt);
  step_gate(state, scene, frame);
  poll_director(state.files.director, frame.now, state.director_queue, frame.err);
  apply_director_queue(state.director_queue, scene.forced, beat, frame.err);
  // The flyers take the director's verb as it stands after this frame's commands.
  scene.flyers_verb = scene.forced.flyers;
  count_laser_fires(state, scene, beat);
  take_outside_colours(state, frame);
  world_director_frame(state.director, scene.forced, state.worlds, beat);
  show_worlds(state, scene, frame.passes);
  const WorldOverride cut = frame_override(frame.passes, state.hidden, frame.music);
  if (frame.triggers) poll_triggers(state.files.triggers, frame.now, true, *frame.triggers);
  reset_palette(scene, frame, state.director.outside.has_value());
  state.palette_value = prep::scene_palette_at(scene, beat);
  const std::optional<std::array<Vec3, 4>> block =
      state.director.block.on ? std::optional(state.director.block.colours) : std::nullopt;
  scene.world_palette = limited_world_colours(block, scene.palette);
  state.palette = palette_table(scene.palette, scene.world_palette);
  scene.world_override = cut;
  scene.set_pose(frame.pose);
  rest_faces(state, scene);
  place_face_anchors(scene);
  const Active active = step_moments(state, scene, frame);
  if (frame.inner.ramp)
    poll_burst(state.files.burst, frame.now, frame.inner.strength > 0.0f, *frame.inner.ramp, frame.inner.default_ramp_s);
  note_burst_channel(state, active ? active->channel(Channel::InnerBurst) : nullptr, frame.music.tempo_bpm,
                     frame.inner);
  step_levels(state, scene, active, beat);
  step_shares(state, scene);
  state.glitch = space_glitch(scene, active, frame.music);
  scene.camera_kick = camera_kick(scene, frame.music);
}

}  // namespace render::cine::drive
