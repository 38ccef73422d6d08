// The march motion's frame steps. Times are seconds of the music clock,
// beats the frame's beat clock; events back-dated into the frame make the
// turns they queue finish on the frames that follow.
#include "core/march_motion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "base/numeric.hpp"
#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"

namespace core::march_motion {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// How far the beat (in beats) or the time (in seconds) may slip back between frames before `frame`
// takes it for a jump and restarts.
constexpr float kBackStep = 0.001f;
constexpr float kFollowGap = 0.25f;  // seconds; a longer gap jumps to the raw level

// The parameters the motion reads, by their place in `kParams`.
constexpr std::size_t param(std::string_view name) { return *march::param_number(name); }
// Found at compile time: reading an empty optional is no constant expression, so a name missing
// from the table stops the build.
constexpr std::size_t kGrid = param("grid");
constexpr std::size_t kTwistEvery = param("twist_every");
constexpr std::size_t kTwistMs = param("twist_ms");
constexpr std::size_t kTwistTurns = param("twist_turns");
constexpr std::size_t kTwistGap = param("twist_gap");
constexpr std::size_t kSpin = param("spin");
constexpr std::size_t kTumble = param("tumble");
constexpr std::size_t kYaw = param("yaw");
constexpr std::size_t kTilt = param("tilt");
constexpr std::size_t kFlashMs = param("flash_ms");
constexpr std::size_t kTwistFlash = param("twist_flash");
constexpr std::size_t kStepBeats = param("step_beats");
constexpr std::size_t kPlayFace = param("play_face");
constexpr std::size_t kPlayOffset = param("play_offset");

DriveKind kind_of(std::string_view to) {
  if (to == "twist") return DriveKind::Twist;
  if (to == "scramble") return DriveKind::Scramble;
  if (to == "solve") return DriveKind::Solve;
  if (to == "preset") return DriveKind::Preset;
  return DriveKind::Param;
}

float source_level(march::Source source, const features::MusicFrame& m) {
  switch (source) {
    case march::Source::Energy: return m.energy;
    case march::Source::Sub: return m.sub;
    case march::Source::Bass: return m.bass;
    case march::Source::Mid: return m.mid;
    case march::Source::High: return m.high;
    case march::Source::Air: return m.air;
    case march::Source::Onset: return m.onset;
    case march::Source::Kick: return m.kick;
    case march::Source::Beat: return m.beat_level;
    // The fraction of the bar count, so the level climbs from 0 towards 1 across each bar.
    case march::Source::Bar: return m.bar - std::floor(m.bar);
    case march::Source::Groove: return m.groove;
  }
  return 0.0f;
}

// A param drive on neither a grid nor a pulse adds its level every frame.
bool steady(const march::Drive& drive) { return drive.every <= 0.0f && drive.ms <= 0.0f; }

// `x` wrapped into 0..2π.
float wrapped(float x) {
  const float r = std::fmod(x, kTwoPi);
  return r < 0.0f ? r + kTwoPi : r;
}

// The first whole number above `x`, held within 64 bits.
std::int64_t next_whole(float x) {
  // A whole `x` gives the one above it, 2.0 giving 3, so a grid beat raised on one frame is not
  // raised again on the next.
  const auto k = base::saturate_cast<std::int64_t>(std::floor(x));
  return k == std::numeric_limits<std::int64_t>::max() ? k : k + 1;
}

// The non-negative remainder of `x` by `m`.
std::int64_t modulo(std::int64_t x, std::int64_t m) { return ((x % m) + m) % m; }

// Calls `raise(k)` for each grid number k from `first` on whose grid beat
// offset + every * k is at most `beat`, in order. When more than
// kMaxGridEvents lie there (a jump forwards, or a grid finer than the float
// beat), only the last ones are raised.
template <typename Raise>
void raise_grid(float offset, float every, std::int64_t first, float beat, Raise raise) {
  std::int64_t k = first;
  const auto last = base::saturate_cast<std::int64_t>(std::floor((beat - offset) / every));
  // last - k may not fit a signed 64-bit value; taken unsigned it is exact.
  if (last > k && static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(k) >= kMaxGridEvents)
    k = last - (kMaxGridEvents - 1);
  // The division for `last` can round, so the loop tests each grid beat itself; the count bounds
  // it where adding one to `k` no longer changes the float.
  for (std::int64_t n = 0; n < kMaxGridEvents && offset + every * static_cast<float>(k) <= beat; ++n) {
    raise(k);
    if (k == std::numeric_limits<std::int64_t>::max()) return;
    ++k;
  }
}

// Prepares what a drive needs before the first frame. Moves that do not parse leave an empty list,
// which `fire` answers with random turns.
DriveState state_for(const march::Drive& drive, const march::MarchWorld& world, std::uint8_t size) {
  DriveState state;
  state.kind = kind_of(drive.to);
  if (state.kind == DriveKind::Param) state.param = march::param_number(drive.to).value_or(0);
  state.moves = parse_moves(drive.moves, size).value_or(std::vector<Move>{});
  for (const std::string& name : drive.presets) {
    // An entry is made even for an unknown preset, so that both lists keep the numbering of
    // `drive.presets`.
    auto& pairs = state.preset_params.emplace_back();
    auto& shot = state.preset_shots.emplace_back();
    const auto preset = world.presets.find(name);
    if (preset == world.presets.end()) continue;
    for (const auto& [key, value] : preset->second.params)
      if (const auto number = march::param_number(key)) pairs.emplace_back(*number, value);
    shot = preset->second.shot;
  }
  return state;
}

}  // namespace

Motion::Motion(const march::MarchWorld& world, std::uint64_t seed)
    : drives_(world.drives), cube_(cube_size(world.base()[kGrid])), seed_(seed), base_(world.base()) {
  states_.reserve(drives_.size());
  for (const march::Drive& drive : drives_) states_.push_back(state_for(drive, world, cube_.size()));
}

// Clears the state built up by events but keeps the parsed moves and presets. With `fires` at 0
// again, each drive's draws repeat in the same order. The spin and tumble phases are left to
// `frame`, which starts them from 0 on a fresh frame.
void Motion::restart() {
  cube_ = Cube(cube_.size());
  queue_.clear();
  head_ = 0;
  history_.clear();
  last_end_ = last_start_ = kNever;
  for (DriveState& state : states_) {
    state.active = false;
    state.preset = 0;
    state.fires = 0;
    state.level = 0.0f;
    state.fired_at = kNever;
    state.fired_level = 0.0f;
    state.above = false;
  }
}

// A drive without a source sits at full level. Others ease towards the raw level by the elapsed
// time, closing about 63% of the distance when the gap equals `follow`; the first frame, a step
// back and a long gap take the raw level at once.
void Motion::update_levels(const features::MusicFrame& music, bool first) {
  const float gap = music.time_s - last_time_;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const march::Drive& drive = drives_[i];
    DriveState& state = states_[i];
    if (!drive.from) {
      state.level = 1.0f;
      continue;
    }
    const float raw = unit_clamp(source_level(*drive.from, music));
    if (!first && gap >= 0.0f && gap < kFollowGap && drive.follow > 0.0f)
      state.level += (raw - state.level) * (1.0f - std::exp(-gap / drive.follow));
    else
      state.level = raw;
  }
}

march::ParamValues Motion::current_params() const {
  march::ParamValues params = base_;
  // Presets replace values in drive order, so the later drive wins where two set the same
  // parameter.
  for (const DriveState& state : states_)
    if (state.active && state.preset < state.preset_params.size())
      for (const auto& [number, value] : state.preset_params[state.preset]) params[number] = value;
  // Steady drives add after the presets, so they build on the preset's value. The threshold is a
  // gate: above it the whole level counts, not just the excess.
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const DriveState& state = states_[i];
    if (state.kind == DriveKind::Param && steady(drives_[i]) && state.level > drives_[i].threshold)
      params[state.param] += state.level * drives_[i].gain;
  }
  return params;
}

void Motion::collect_events(const march::ParamValues& params, float previous, float beat) {
  events_.clear();
  if (!std::isfinite(beat) || bar(beat / 4.0f) >= kTopBar) return;
  // The cycle begins at grid number 1, so beat 0 has no turn. With every = 4, going from beat 7.9
  // to 8.1 starts at number 2 and raises beat 8 once.
  if (const float every = params[kTwistEvery]; every > 0.0f)
    raise_grid(0.0f, every, std::max<std::int64_t>(next_whole(previous / every), 1), beat, [&](std::int64_t k) {
      events_.push_back({every * static_cast<float>(k), kCycleSource, static_cast<std::uint32_t>(k)});
    });

  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const march::Drive& drive = drives_[i];
    DriveState& state = states_[i];
    const bool above = state.level > drive.threshold;
    if (state.kind == DriveKind::Param && steady(drive)) {
      state.above = above;
      continue;
    }
    if (drive.every > 0.0f) {
      // A grid drive with a source needs its level above the threshold on this frame; grid beats
      // passed while below it are dropped, not held back.
      if (!drive.from || above)
        raise_grid(drive.offset, drive.every, next_whole((previous - drive.offset) / drive.every), beat,
                   [&](std::int64_t k) {
                     events_.push_back(
                         {drive.offset + drive.every * static_cast<float>(k), i, static_cast<std::uint32_t>(k)});
                   });
    } else if (drive.from && above && !state.above) {
      // Only the upward crossing fires: the level must come back down to the threshold before the
      // next pulse.
      events_.push_back({beat, i, 0});
    }
    state.above = above;
  }
  order_motion_events(events_);
}

// The hash alone picks axis, layer and direction, so the same draw repeats the same choice. On
// size 3, 0x100205 gives axis 2, layer 0 and a negative turn.
Move Motion::random_turn(std::uint64_t h, const march::ParamValues& params) const {
  const auto turns = base::saturate_cast<std::int8_t>(std::fmin(std::fmax(rounded(params[kTwistTurns]), 1.0f), 2.0f));
  const auto layer = static_cast<std::uint8_t>((h >> 8) % cube_.size());
  return {.axis = static_cast<std::uint8_t>(h % 3),
          .lo = layer,
          .hi = layer,
          .turn = static_cast<std::int8_t>((h >> 20) & 1 ? -turns : turns)};
}

// Queues the turn and records it in the history; false, changing nothing,
// when the queue is full.
bool Motion::enqueue(const Move& move, const march::ParamValues& params, float time) {
  // Counts only turns not yet played, as entries before `head_` are done.
  if (queue_.size() - head_ >= kMaxQueuedTurns) return false;
  // Turns run one after another: with a twist of 200 ms and a gap of 50 ms, events at 10.00 s and
  // 10.10 s run from 10.00 to 10.20 and from 10.25 to 10.45.
  const float start = std::max(time, last_end_ + std::max(params[kTwistGap], 0.0f) / 1000.0f);
  // At least 1 ms, as `play` divides by it.
  const float duration = std::max(params[kTwistMs] / 1000.0f, 0.001f);
  last_end_ = start + duration;
  queue_.push_back({move, start, duration});

  // Turns of one layer set in a row count as one, so a solve unwinds the fewest.
  if (!history_.empty()) {
    Move& last = history_.back();
    if (last.axis == move.axis && last.lo == move.lo && last.hi == move.hi) {
      // Summed in quarters modulo 4: 1 and 1 give 2, 2 and 1 give 3, stored as -1, and 1 and -1
      // cancel the entry.
      const int sum = ((last.turn + move.turn) % 4 + 4) % 4;
      if (sum == 0)
        history_.pop_back();
      else
        last.turn = static_cast<std::int8_t>(sum == 3 ? -1 : sum);
      return true;
    }
  }
  history_.push_back(move);
  return true;
}

void Motion::fire(std::size_t i, const march::ParamValues& params, float time) {
  const march::Drive& drive = drives_[i];
  DriveState& state = states_[i];
  const std::uint64_t drive_seed = keyed_hash(seed_, i);
  auto draw = [&](std::uint64_t j) { return keyed_hash(drive_seed, std::uint64_t{state.fires} << 16 | j); };
  switch (state.kind) {
    case DriveKind::Twist:
      if (state.moves.empty())
        enqueue(random_turn(draw(0), params), params, time);
      else
        enqueue(state.moves[(drive.random ? draw(0) : state.fires) % state.moves.size()], params, time);
      break;
    case DriveKind::Scramble:
      for (std::uint32_t j = 0; j < drive.count; ++j)
        if (!enqueue(state.moves.empty() ? random_turn(draw(j), params) : state.moves[draw(j) % state.moves.size()],
                     params, time))
          break;
      break;
    case DriveKind::Solve:
      // Each inverse cancels the newest history entry as it is queued; what
      // does not fit stays for the next solve.
      while (!history_.empty()) {
        Move undo = history_.back();
        undo.turn = static_cast<std::int8_t>(-undo.turn);
        if (!enqueue(undo, params, time)) break;
      }
      break;
    case DriveKind::Preset:
      if (!drive.presets.empty()) {
        // The preset stays on until another firing replaces it or `restart` clears it; firings
        // step through the list in order and wrap at its end.
        state.active = true;
        state.preset = static_cast<std::uint32_t>(state.fires % drive.presets.size());
        state.fired_at = time;
      }
      break;
    case DriveKind::Param:
      state.fired_at = time;
      state.fired_level = state.level;
      break;
  }
  ++state.fires;
}

void Motion::carry_out(const MotionEvent& event, const march::ParamValues& params, float time) {
  // The cycle is keyed by its grid number, not by a counter, so a grid beat gets the same draw
  // however the frames fell around it.
  if (event.source == kCycleSource)
    enqueue(random_turn(keyed_hash(seed_, event.occurrence), params), params, time);
  else
    fire(event.source, params, time);
}

void Motion::play(MotionFrame& out, float time) {
  // Turns that have ended are applied to the cube in queue order. `last_start_` takes their starts
  // too, so a turn that began and ended between two frames still sets off the flash.
  for (; head_ < queue_.size() && queue_[head_].start + queue_[head_].duration <= time; ++head_) {
    cube_.apply(queue_[head_].move);
    last_start_ = std::max(last_start_, queue_[head_].start);
  }
  if (head_ == queue_.size()) {
    queue_.clear();
    head_ = 0;
    return;
  }
  if (head_ > queue_.size() / 2) {
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
  }
  const QueuedTurn& turn = queue_[head_];
  out.axis = turn.move.axis;
  out.lo = turn.move.lo;
  out.hi = turn.move.hi;
  if (time >= turn.start) {
    out.twisting = true;
    out.angle = static_cast<float>(turn.move.turn) * smooth((time - turn.start) / turn.duration) *
                std::numbers::pi_v<float> / 2.0f;
    last_start_ = std::max(last_start_, turn.start);
  }
}

void Motion::add_pulses(march::ParamValues& params, float time) const {
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const march::Drive& drive = drives_[i];
    const DriveState& state = states_[i];
    if (state.kind != DriveKind::Param || steady(drive) || !(time >= state.fired_at)) continue;
    const float span = drive.ms > 0.0f ? drive.ms : 100.0f;
    // Falls to 0 over the span along a square: with ms = 200, 100 ms after firing r is 0.5 and a
    // quarter of the pulse is left.
    const float r = std::max(1.0f - (time - state.fired_at) * 1000.0f / span, 0.0f);
    params[state.param] += drive.gain * state.fired_level * r * r;
  }
}

void Motion::place_playhead(MotionFrame& out, float beat) const {
  const march::ParamValues& p = out.params;
  const int face = base::saturate_cast<int>(std::clamp(p[kPlayFace], 0.0f, 5.0f));
  const int axis = face / 2;
  const bool high = face % 2 == 1;
  const std::int64_t n = cube_.size();
  const std::int64_t layer = high ? n - 1 : 0;
  const std::int64_t cells = n * n;
  const auto offset = base::saturate_cast<std::int64_t>(std::floor(std::max(p[kPlayOffset], 0.0f)));
  const auto step = base::saturate_cast<std::int64_t>(std::floor(beat / std::max(p[kStepBeats], 0.01f)));
  // Each term is reduced before the sum, as two saturated values could overflow. With no offset, a
  // step of -1 on 9 cells becomes cell 8.
  const std::int64_t cell = modulo(modulo(offset, cells) + modulo(step, cells), cells);
  // Cell 0 is the first column of the top row. On size 3, face 5 and cell 4 give home (1, 1, 2),
  // which is piece 22.
  const std::int64_t row = n - 1 - cell / n;
  const std::int64_t column = cell % n;
  std::array<std::int64_t, 3> home{column, row, layer};
  if (axis == 0) home = {layer, row, column};
  if (axis == 1) home = {column, layer, row};
  std::array<int, 3> normal{};
  normal[static_cast<std::size_t>(axis)] = high ? 1 : -1;
  // Looked up by home index, so the playhead rides on its piece wherever the turns have carried
  // it.
  const auto located = cube_.locate(static_cast<std::uint16_t>(home[0] + n * (home[1] + n * home[2])), normal);
  out.play_pos = located.position;
  out.play_normal = located.direction;
}

MotionFrame Motion::frame(const features::MusicFrame& music) {
  const float t = music.time_s;
  const float b = music.beat;
  if (!fresh_ && (last_beat_ - kBackStep > b || last_time_ - kBackStep > t)) {
    restart();
    fresh_ = true;
  }
  const bool first = fresh_;
  // A fresh start counts from beat 0, so a start further on replays the grid events since then, up
  // to the limit in `raise_grid`.
  const float previous = first ? 0.0f : last_beat_;

  update_levels(music, first);
  // This frame's events all read these values, so a preset fired now cannot change the turns
  // queued beside it.
  const march::ParamValues before = current_params();
  collect_events(before, previous, b);
  const float seconds_per_beat = 60.0f / std::max(music.tempo_bpm, 1.0f);
  // Converts the event's beat into music time: at 120 bpm, a frame at beat 8.1 and 4.05 s puts an
  // event on beat 8 at 4.00 s.
  for (const MotionEvent& event : events_) carry_out(event, before, t - (b - event.time) * seconds_per_beat);

  MotionFrame out;
  play(out, t);
  out.params = current_params();
  add_pulses(out.params, t);

  march::ParamValues& p = out.params;
  // Sums the speed per beat into a phase, so a change of speed bends the motion without a jump.
  spin_phase_ = wrapped((first ? 0.0f : spin_phase_) + p[kSpin] * (b - previous));
  tumble_phase_ = wrapped((first ? 0.0f : tumble_phase_) + p[kTumble] * (b - previous));
  p[kYaw] += spin_phase_;
  p[kTilt] += tumble_phase_;
  p[kSpin] = 0.0f;
  p[kTumble] = 0.0f;

  const float r = std::max(1.0f - (t - last_start_) * 1000.0f / std::max(p[kFlashMs], 1.0f), 0.0f);
  out.flash = p[kTwistFlash] * r * r;
  place_playhead(out, b);

  last_beat_ = b;
  last_time_ = t;
  fresh_ = false;
  return out;
}

// Takes the preset drive that fired last, a tie going to the later drive, among those with a shot
// in at least one preset. If its current preset has none, the result carries a null pointer;
// otherwise the pointer leads into `states_` and is valid no longer than that entry.
std::optional<MotionShot> Motion::shot() const {
  std::optional<std::size_t> latest;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    const DriveState& state = states_[i];
    const bool has_shot = std::any_of(state.preset_shots.begin(), state.preset_shots.end(),
                                      [](const auto& shot) { return shot.has_value(); });
    if (state.kind != DriveKind::Preset || !state.active || !has_shot) continue;
    if (!latest || std::strong_order(state.fired_at, states_[*latest].fired_at) >= 0) latest = i;
  }
  if (!latest) return std::nullopt;
  const DriveState& state = states_[*latest];
  const auto& shot = state.preset_shots[state.preset];
  return MotionShot{shot ? &*shot : nullptr,
                    static_cast<std::uint32_t>(keyed_hash(*latest, state.fires) & 0x7FFFFFFF), state.fired_at};
}

}  // namespace core::march_motion
