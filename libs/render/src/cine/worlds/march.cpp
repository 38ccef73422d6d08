// The march world's element row (kind 43), its motion row and its camera cut.
#include "render/detail/cine/worlds/march.hpp"

#include <algorithm>
#include <utility>

namespace render::cine::worlds::world_march {

namespace march = core::march;
namespace motion = core::march_motion;

// The motion is built from the full seed, while row() passes on only the seed's remainder.
MarchPass::MarchPass(const march::MarchWorld& settings, std::uint64_t seed)
    : settings_(settings), motion_(settings, seed), seed_(seed) {}

namespace {

// The name must be one that march::param_number knows, since its result is dereferenced without a
// check.
float param(const motion::MotionFrame& frame, std::string_view name) {
  return frame.params[*march::param_number(name)];
}

// Four of the frame's parameters, by name.
Vec4 params(const motion::MotionFrame& frame, const std::array<std::string_view, 4>& names) {
  return {param(frame, names[0]), param(frame, names[1]), param(frame, names[2]), param(frame, names[3])};
}

// Blends palette slots a and b channel by channel: m = 0 gives slot a and m = 1 gives slot b. A
// channel going from 0.2 to 0.6 with m = 0.25 comes out as 0.3. The fourth component stays 0.
Vec4 mixed(const worlds::Palette& palette, std::size_t a, std::size_t b, float m) {
  const std::array<float, 3> x = palette(a), y = palette(b);
  return {x[0] + (y[0] - x[0]) * m, x[1] + (y[1] - x[1]) * m, x[2] + (y[2] - x[2]) * m, 0.0f};
}

}  // namespace

std::optional<ElemU> MarchPass::row(const core::features::MusicFrame& music, const worlds::WorldRow& world,
                                    const worlds::Palette& palette) {
  // Takes the frame that cut() may have left and empties the cache, so it serves one row at most.
  // It is used only if beat and time both match exactly, which spares a second motion_.frame()
  // call for the same music.
  std::optional<CachedFrame> cached = std::exchange(cut_cache_, std::nullopt);
  const motion::MotionFrame frame =
      cached && cached->beat == music.beat && cached->time == music.time_s ? cached->frame : motion_.frame(music);
  // Kept for extra(), which needs the same frame as this row. If the row is dropped below, the
  // next call overwrites it.
  saved_ = frame;
  const float presence = std::clamp(worlds::row_amount(world, settings_.presence), 0.0f, 1.0f);
  // The negated test drops a NaN presence as well as zero.
  if (!(presence > 0.0f)) return std::nullopt;

  // The "look" parameter blends the first colour set into the second.
  const float m = std::clamp(param(frame, "look"), 0.0f, 1.0f);
  const march::MarchWorld& s = settings_;
  const std::array<float, 3>& c = s.center;
  ElemU row{};
  // The remainder keeps the seed within 0 to 9972, which a float holds exactly; seed 20000 becomes
  // 54. The floor of 0.001 keeps the size above zero.
  row.a = {43.0f, static_cast<float>(s.form), static_cast<float>(seed_ % 9973), std::max(s.size * world.scale, 0.001f)};
  row.b = {c[0] + world.offset[0], c[1] + world.offset[1], c[2] + world.offset[2], presence};
  row.c = params(frame, {"gap", "round", "spin", "tilt"});
  row.d = params(frame, {"expand", "twist_every", "twist_ms", "twist_turns"});
  row.e = params(frame, {"glow", "seam", "smoke_scale", "smoke_speed"});
  row.i = params(frame, {"rim", "outline", "body", "steps"});
  row.j = params(frame, {"yaw", "tumble", "smoke", "edge"});
  row.k = {music.beat, music.time_s, music.tempo_bpm, param(frame, "grid")};
  row.l = params(frame, {"playhead", "step_beats", "twist_flash", "face_shade"});
  // The fourth colour goes to n because i to l already hold parameters and the music clock.
  Vec4* colours[] = {&row.f, &row.g, &row.h, &row.n};
  for (std::size_t k = 0; k < 4; ++k) *colours[k] = mixed(palette, s.colors[k], s.colors_b[k], m);
  row.o = params(frame, {"vary", "heat", "seam_line", "seam_depth"});
  row.p = params(frame, {"seam_thin", "flash_ms", "halo", "halo_width"});
  row.q = params(frame, {"wall", "seam_break", "line_width", "hue"});
  row.r = params(frame, {"rim_width", "play_width", "play_face", "wall_fade"});
  row.s = params(frame, {"wall_edge", "gap_air", "top_gap", "gap_glow"});
  row.t = params(frame, {"halo_core", "twist_air", "line_vary", "play_core"});
  row.u = params(frame, {"play_offset", "gap_cells", "cell_scale", "flash_all"});
  return row;
}

// Builds the second row of the march world from the frame that row() saved. Taking the frame
// clears it, so a second call without a new row() returns nothing.
std::optional<ElemU> MarchPass::extra() {
  const std::optional<motion::MotionFrame> frame = std::exchange(saved_, std::nullopt);
  if (!frame) return std::nullopt;
  ElemU row{};
  const motion::Cube& cube = motion_.cube();
  // Widened before multiplying so that the product is formed in std::size_t. A cube of size 4 has
  // 64 blocks and just fits; size 5 has 125, so no codes are written and the last component of p
  // says so with 0. With size 3, slots 27 to 63 are filled with 0.
  const std::size_t blocks = std::size_t{cube.size()} * cube.size() * cube.size();
  const bool coded = blocks >= 1 && blocks <= 64;
  if (coded) {
    // The 64 slots fill the matrix and then `a` to `l`.
    const auto code = [&](std::size_t i) { return i < blocks ? cube.code(i) : 0.0f; };
    for (std::size_t i = 0; i < 16; ++i) row.m.c[i / 4][i % 4] = code(i);
    Vec4* const after[] = {&row.a, &row.b, &row.c, &row.d, &row.e, &row.f,
                           &row.g, &row.h, &row.i, &row.j, &row.k, &row.l};
    for (std::size_t v = 0; v < std::size(after); ++v) {
      // Continues after the 16 matrix slots: v = 2 and k = 1 puts code 25 into the second
      // component of c, and the last pass writes code 63.
      for (std::size_t k = 0; k < 4; ++k) (*after[v])[k] = code(16 + 4 * v + k);
    }
  }
  // An axis of -1 marks a frame without a twist, since 0 may be a real axis.
  row.n = frame->twisting ? Vec4{static_cast<float>(frame->axis), static_cast<float>(frame->lo),
                                 static_cast<float>(frame->hi), frame->angle}
                          : Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
  row.o = {frame->flash, frame->play_pos[0], frame->play_pos[1], frame->play_pos[2]};
  row.p = {frame->play_normal[0], frame->play_normal[1], frame->play_normal[2], coded ? 1.0f : 0.0f};
  return row;
}

// May run before row() in the same frame. The motion frame it computes stays in the cache for
// row(), and repeated calls with the same music reuse it.
std::optional<worlds::Cut> MarchPass::cut(const core::features::MusicFrame& music) {
  if (!cut_cache_ || cut_cache_->beat != music.beat || cut_cache_->time != music.time_s) {
    cut_cache_ = CachedFrame{music.beat, music.time_s, motion_.frame(music)};
  }
  const std::optional<motion::MotionShot> shot = motion_.shot();
  if (!shot) return std::nullopt;
  worlds::Cut cut;
  // Without a shot inside, the cut is still returned, with its start beat but with pose and lens
  // at their defaults.
  if (shot->shot) {
    cut.pose = *shot->shot;
    cut.lens = shot->shot->lens;
  }
  // Turns the seconds since the shot began into beats and counts back from now. At 120 bpm a beat
  // lasts 0.5 s, so at beat 40 a shot that began 2 s ago started at beat 36. The floor of 1 bpm
  // prevents a division by zero.
  cut.start_beat = music.beat - (music.time_s - shot->since) / (60.0f / std::max(music.tempo_bpm, 1.0f));
  return cut;
}

}  // namespace render::cine::worlds::world_march
