/*
 * Computes where each letter of a word stands and how solid, scattered or bright it is at one
 * moment. The cue's clock gives the phase and its progress, the music adds kicks and flashes, and
 * random values are hashes of seed and letter. Nothing is kept between calls, so the same input
 * gives the same poses and any moment can be computed on its own. Each letter starts from its hold
 * motion and defaults, which the enter or exit effect then overrides or adds to.
 */
#include "render/detail/cine/text/letter_poses.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render::cine::text {
namespace {

using core::text::CuePhase;
using core::text::TextEnter;
using core::text::TextExit;
using core::text::TextHold;
using frame::math::Mat4;
using frame::math::Quat;
using frame::math::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Eases from 0 to 1 with zero slope at both ends, but only for x within 0 to 1; S clamps first and
// is the one for unbounded input. S(0.25) is 0.15625 and S(0.5) is 0.5.
float smooth(float x) { return x * x * (3.0f - 2.0f * x); }
float S(float x) { return smooth(clamp01(x)); }
float fract(float x) { return x - std::floor(x); }
// A bell curve that is 1 at the centre and about 0.37 one width away. It never quite reaches zero,
// and width must not be zero.
float bump(float x, float centre, float width) {
  const float d = (x - centre) / width;
  return std::exp(-d * d);
}

std::uint64_t mix_step(std::uint64_t x) { return render_text::mesh::splitmix64(x); }

Quat about(Vec3 axis, float angle) { return frame::math::axis_angle(axis, angle); }
// Rotations about x, then y, then z, as one quaternion qx · qy · qz.
Quat from_angles(float x, float y, float z) {
  return about({1, 0, 0}, x) * about({0, 1, 0}, y) * about({0, 0, 1}, z);
}

Mat4 uniform_scale(float s) { return frame::math::placement({}, {}, s); }
Mat4 placed_at(Vec3 t) { return frame::math::placement(t, {}, 1.0f); }

// The enter or exit effect of one letter, on top of its hold defaults.
struct Effect {
  Vec3 offset;
  Quat rotation;
};

struct LetterIn {
  std::uint64_t seed;
  std::uint32_t i, n;
  float p;
  const render_text::mesh::GlyphInfo& box;
  float word_width;
};

// Delay of a letter as a part of the phase, growing from 0 for the first to share for the last:
// five letters with 0.4 get 0, 0.1, 0.2, 0.3 and 0.4. A single letter is handled apart, since n -
// 1 would divide by zero.
float stagger(const LetterIn& in, float share) {
  return in.n == 1 ? 0.0f : share * static_cast<float>(in.i) / static_cast<float>(in.n - 1);
}
// In the calls below share and span add up to 1, so the last letter finishes exactly when the
// phase does. Keep that sum when tuning, or letters end early or are cut off.
float own_progress(const LetterIn& in, float share, float span) { return clamp01((in.p - stagger(in, share)) / span); }

// Assigns to the pose fields an effect controls and leaves the others at their hold values; glow
// is added to, so a burst flash survives.
Effect enter(TextEnter kind, const LetterIn& in, LetterPose& pose, float& glow) {
  Effect fx;
  switch (kind) {
    case TextEnter::Assemble: {
      // Particles come first, reaching full strength at q = 0.08. The form closes at about 0.77,
      // and the solid letter fades in only from 0.5 on.
      const float q = own_progress(in, 0.45f, 0.55f);
      pose.solid = S(2 * q - 1);
      pose.form = 1 - std::pow(1 - std::min(1.0f, 1.3f * q), 3.0f);
      pose.particles = S(q / 0.08f) * (1 - 0.9f * S(2 * q - 1));
      glow += 1.4f * bump(q, 0.95f, 0.12f);
      break;
    }
    case TextEnter::FlyIn: {
      const float q = own_progress(in, 0.6f, 0.4f);
      // The offsets follow a quadratic curve with weights l * l and e * l, both zero at q = 1, so
      // each letter lands exactly on its place. At q = 0.5, e is 0.875 and l is 0.125, so most of
      // the way is already done.
      const float e = 1 - std::pow(1 - q, 3.0f), l = 1 - e;
      auto r = [&](std::uint32_t k) { return letter_random(in.seed, in.i, k); };
      // Even letters come from negative x and odd ones from positive x, 3 to 6 units out.
      const float side = (3 + 3 * r(1)) * (in.i % 2 == 0 ? -1.0f : 1.0f);
      fx.offset.x += side * (l * l + 0.4f * e * l);
      fx.offset.y += 4 * (r(2) - 0.5f) * l * l + 2 * e * l * (4 * (r(2) - 0.5f) + 2 * (r(4) - 0.3f));
      fx.offset.z += (6 + 6 * r(3)) * l * l - 4 * e * l;
      fx.rotation = from_angles((r(5) - 0.5f) * 4 * kPi * l, (r(6) - 0.5f) * 4 * kPi * l, 1.5f * (r(7) - 0.5f) * l);
      pose.solid = S(q / 0.12f);
      glow += 1.2f * bump(q, 1.0f, 0.1f);
      break;
    }
    case TextEnter::Sweep:
      // Uses the phase's progress without a stagger: all letters share one value, and letter_poses
      // selects the Reveal field to go with it.
      pose.solid = S(in.p);
      glow += 0.3f * bump(in.p, 1.0f, 0.1f);
      break;
    case TextEnter::Reform: {
      const float q = own_progress(in, 0.3f, 0.7f);
      pose.solid = S(q / 0.3f);
      // Shatter and particles run out as the form closes: at q = 0.5 shatter is 0.125, form 0.7
      // and particles 0.3.
      pose.shatter = std::pow(1 - q, 3.0f);
      pose.form = 0.4f + 0.6f * q;
      pose.particles = 0.6f * (1 - q) * S(q / 0.1f);
      glow += 1.4f * bump(q, 0.97f, 0.1f);
      break;
    }
  }
  return fx;
}

Effect exit(TextExit kind, const LetterIn& in, LetterPose& pose, float& glow) {
  Effect fx;
  switch (kind) {
    case TextExit::Dissolve: {
      const float q = own_progress(in, 0.4f, 0.6f);
      pose.solid = 1 - S(q / 0.7f);
      // The form holds until q = 0.15 and loosens to 0 at the end. The solid letter is gone by
      // 0.7, while the particles stay full until 0.75, so they outlast it.
      pose.form = std::pow(1 - S((q - 0.15f) / 0.85f), 3.0f);
      pose.particles = S(q / 0.1f) * (1 - S(4 * (q - 0.75f)));
      glow += 0.6f * bump(q, 0.1f, 0.15f);
      break;
    }
    case TextExit::Explode: {
      const float q = own_progress(in, 0.25f, 0.75f);
      auto r = [&](std::uint32_t k) { return letter_random(in.seed, in.i, k); };
      // Letters left of the middle lean left and those on the right lean right, with random
      // spread. The width is floored at 0.1 to keep the division bounded. Random indices 8 to 13
      // are separate from the 1 to 7 of FlyIn, so the two effects do not repeat each other's
      // values.
      const Vec3 d = frame::math::normalize_or(
          {(r(8) - 0.5f) + 2 * in.box.centre_x / std::max(in.word_width, 0.1f), 1.6f * (r(9) - 0.5f), -(0.5f + r(10))},
          {0, 0, -1});
      // The cube makes a slow start and a fast end: 1.125 units at q = 0.5, 9 at q = 1.
      fx.offset = fx.offset + d * (9 * q * q * q);
      fx.rotation = from_angles((r(11) - 0.5f) * 6 * kPi * q, (r(12) - 0.5f) * 6 * kPi * q, (r(13) - 0.5f) * 2 * kPi * q);
      pose.solid = 1 - S((q - 0.65f) / 0.35f);
      pose.shatter = 0.25f * S((q - 0.3f) / 0.7f);
      glow += 1.5f * bump(q, 0.03f, 0.08f);
      break;
    }
    case TextExit::Shatter: {
      const float q = own_progress(in, 0.15f, 0.85f);
      pose.solid = 1 - S((q - 0.45f) / 0.55f);
      pose.shatter = 1 - std::pow(1 - q, 3.0f);
      pose.form = 1 - q;
      pose.particles = 0.4f * S(q / 0.05f) * (1 - S(2 * q - 1));
      glow += 2 * bump(q, 0.02f, 0.06f);
      break;
    }
    case TextExit::Melt: {
      const float q = own_progress(in, 0.35f, 0.65f);
      // Complete at q of about 0.91, slightly before the letter's own time is over.
      pose.melt = std::pow(clamp01(1.1f * q), 3.0f);
      pose.solid = 1 - S((q - 0.55f) / 0.45f);
      pose.form = 1 - S((q - 0.2f) / 0.8f);
      pose.particles = S((q - 0.2f) / 0.3f) * (1 - S((q - 0.85f) / 0.15f));
      break;
    }
    case TextExit::Sweep:
      pose.solid = 1 - S(in.p);
      glow += 0.3f * bump(in.p, 0.0f, 0.1f);
      break;
  }
  return fx;
}

// The hold motion of letter `fi` with the hold ramp `o` at `h` bars held.
Effect hold_motion(TextHold kind, float o, float h, float fi, float n) {
  Effect fx;
  // Half a turn of the wave per bar, so these motions repeat every two bars; the term in fi shifts
  // each letter's phase.
  const float wave = kPi * h;
  switch (kind) {
    case TextHold::Float:
      fx.offset.y = 0.045f * o * std::sin(wave + 0.55f * fi);
      fx.rotation = about({0, 0, 1}, 0.03f * o * std::cos(wave + 0.715f * fi));
      break;
    case TextHold::Orbit:
      fx.offset.y = 0.05f * o * std::sin(wave + 0.55f * fi);
      fx.offset.z = 0.14f * o * std::cos(wave + 0.55f * fi);
      break;
    case TextHold::Spin:
      // One turn per bar and letter. With four letters they start at 0, 0.1375, 0.275 and 0.4125
      // of the bar and take 0.45 each. The jump back at the next bar is invisible because o has
      // reached 1 by then, making the angle a full turn.
      fx.rotation = about({0, 1, 0}, 2 * kPi * o * S((fract(h) - 0.55f * fi / n) / 0.45f));
      break;
    case TextHold::Wave:
      fx.offset.y = 0.12f * o * std::sin(wave - 0.55f * fi);
      fx.rotation = about({1, 0, 0}, 0.35f * o * std::cos(wave - 0.55f * fi));
      break;
    case TextHold::Burst:
      // Burst moves no letter; letter_poses handles it through shatter, form, particles and glow.
      break;
  }
  return fx;
}

}  // namespace

float letter_random(std::uint64_t seed, std::uint32_t letter, std::uint32_t k) {
  const std::uint64_t h = mix_step(seed ^ (std::uint64_t{letter} << 32));
  // The shift leaves 24 bits, which a float holds exactly, so the result lies in 0 to 1 with 1
  // itself excluded.
  return static_cast<float>(mix_step(h ^ (std::uint64_t{k} << 32)) >> 40) * 0x1p-24f;
}

WordPose letter_poses(std::vector<LetterPose>& out, const SeededCue& cue, const core::text::CueClock& clock,
                      const core::features::MusicFrame& music, std::span<const render_text::mesh::GlyphInfo> letters,
                      float word_width) {
  out.clear();
  const core::text::Text& record = cue.cue.text;
  const core::text::TextAnim& anim = record.anim;
  const float p = clock.progress, h = clock.held;
  // The hold motion fades in over the first half bar, so letters do not jump when it begins.
  const float o = S(2 * h);
  const float kick = record.kick * music.kick;
  Mat4 word = uniform_scale(1 + 0.12f * kick);
  if (anim.hold == TextHold::Orbit)
    word = word * frame::math::placement({}, about({0, 1, 0}, 0.55f * o * std::sin(2 * kPi * h / 8)), 1.0f);

  WordPose result;
  switch (clock.phase) {
    case CuePhase::Enter:
      result.visibility = S(p / 0.35f);
      if (anim.enter == TextEnter::Sweep) result.field = DissolveField::Reveal;
      break;
    case CuePhase::Hold:
      result.visibility = 1;
      break;
    case CuePhase::Exit:
      result.visibility = 1 - S((p - 0.6f) / 0.4f);
      if (anim.exit == TextExit::Sweep) result.field = DissolveField::Erase;
      if (anim.exit == TextExit::Melt) result.cloud = CloudMode::Drip;
      break;
  }
  // Must come before the code below, which takes a remainder by the letter count. The field and
  // cloud modes return to their defaults here.
  if (letters.empty()) return {DissolveField::Noise, CloudMode::World, result.visibility};

  const auto n = static_cast<std::uint32_t>(letters.size());
  const float fn = static_cast<float>(n);
  // Burst runs on a cycle of two bars, with c as the position in it. At h = 2.06, c is 0.06, e is
  // 0.125 and dip is 0.875: the word breaks open within 0.12 bars, closes again by c = 1 and rests
  // for the second bar. The test on h suppresses the dip during the first quarter bar.
  const float c = 2 * fract(h / 2);
  const float e = c < 0.12f ? std::pow(1 - clamp01(c / 0.12f), 3.0f) : S((c - 0.12f) / 0.88f);
  const float dip = h >= 0.25f && c < 1 ? 1 - e : 0.0f;
  const float burst_flash = 1.2f * o * bump(c, 0.05f, 0.08f);
  const float beat2 = 2 * music.beat;
  const float flash =
      std::pow(1 - fract(beat2), 2.0f) * (0.4f + 0.6f * std::min(1.0f, std::max(0.0f, music.high + music.onset)));
  // Moves on one letter every half beat and wraps around: beat 3.5 with five letters gives 7 mod
  // 5, letter 2. The clamp keeps a negative beat from reaching the unsigned cast, where it would
  // be undefined.
  const auto lit = static_cast<std::uint32_t>(std::fmod(std::floor(std::max(0.0f, beat2)), fn));
  const float base_glow = 0.8f * kick + record.glow;
  const bool burst = anim.hold == TextHold::Burst;

  for (std::uint32_t i = 0; i < n; ++i) {
    const float fi = static_cast<float>(i);
    const Effect held = hold_motion(anim.hold, o, h, fi, fn);
    LetterPose pose;
    pose.shatter = burst ? dip * o : 0.0f;
    pose.form = burst ? 1 - 0.4f * dip : 1.0f;
    pose.particles = burst ? 0.5f * dip * o : 0.0f;
    float glow = burst ? burst_flash : 0.0f;

    const LetterIn in{cue.seed, i, n, p, letters[i], word_width};
    Effect fx;
    if (clock.phase == CuePhase::Enter) fx = enter(anim.enter, in, pose, glow);
    if (clock.phase == CuePhase::Exit) fx = exit(anim.exit, in, pose, glow);
    pose.light_up = record.melody && i == lit ? flash : 0.0f;

    const Vec3 centre{letters[i].centre_x, letters[i].centre_y, letters[i].centre_z};
    // The kick swells the first letter most and fades along the word: of four letters, the last
    // gets a quarter of it.
    const float s = 1 + 0.05f * kick * (1 - fi / fn);
    // Read from right to left: the letter's centre goes to the origin, so turning and scaling
    // happen about it, then it returns to its place plus the offsets, and last the whole word is
    // transformed.
    pose.matrix = word * frame::math::placement(centre + held.offset + fx.offset, held.rotation * fx.rotation, s) *
                  placed_at(-centre);
    pose.glow = glow + base_glow;
    out.push_back(pose);
  }
  return result;
}

}  // namespace render::cine::text
