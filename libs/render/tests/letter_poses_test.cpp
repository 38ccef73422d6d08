// The letter poses of the 3-D text: the hold ramp and motions, the burst
// cycle, the melody flash, the kick, the seeded enter and exit paths, the
// word-wide dissolve field, cloud mode and visibility.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render/detail/cine/text/letter_poses.hpp"

namespace {

using core::text::CueClock;
using core::text::CuePhase;
using core::text::TextCue;
using core::text::TextEnter;
using core::text::TextExit;
using core::text::TextHold;
using render::frame::math::Mat4;
using render::cine::text::CloudMode;
using render::cine::text::DissolveField;
using render::cine::text::letter_poses;
using render::cine::text::letter_random;
using render::cine::text::LetterPose;
using render::cine::text::SeededCue;
using render::cine::text::WordPose;
using render_text::mesh::GlyphInfo;

constexpr float kPi = std::numbers::pi_v<float>;

// Letter i is centred at x = 0.6i - 1, y = 0.35 and z = 0.11. The place does not depend on n, so
// letter 0 of a one-letter word can be compared directly with letter 0 of a longer one.
std::vector<GlyphInfo> letters(std::size_t n) {
  std::vector<GlyphInfo> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({0.3f, 0.35f, 0.6f * static_cast<float>(i) - 1.0f, 0.35f, 0.11f});
  return out;
}

// Melody and glow are switched off, so light or glow in a pose comes from what the test itself
// turns on. The seed matters only to the kinds that draw random paths.
SeededCue cue(TextEnter enter, TextHold hold, TextExit exit, std::uint64_t seed = 7) {
  SeededCue c{TextCue{core::text::Text::from_word("WORD")}, seed};
  c.cue.text.anim.enter = enter;
  c.cue.text.anim.hold = hold;
  c.cue.text.anim.exit = exit;
  c.cue.text.melody = false;
  c.cue.text.glow = 0;
  return c;
}

// Takes the phase first for readability, though CueClock stores it last. Progress runs from 0 to 1
// within the phase, while held counts bars since the hold began and goes on counting in the exit.
CueClock clock(CuePhase phase, float progress, float held = 0) { return {progress, 0, held, phase}; }

core::features::MusicFrame quiet() { return {}; }

// Keeps the per-letter poses together with the word-wide values that letter_poses returns
// separately.
struct PosedWord {
  std::vector<LetterPose> poses;
  WordPose word;
};

// A width of 0 stands for the natural width of 0.6 per letter. Passing one explicitly separates
// the effect of the word's width from that of its number of letters.
PosedWord pose(const SeededCue& c, const CueClock& k, std::size_t n, const core::features::MusicFrame& music = quiet(),
           float width = 0) {
  PosedWord out;
  const auto boxes = letters(n);
  out.word = letter_poses(out.poses, c, k, music, boxes, width > 0 ? width : 0.6f * static_cast<float>(n));
  return out;
}

// Matrices are indexed column first, so c[3] holds the translation and axis 0, 1 or 2 picks x, y
// or z.
float translation(const Mat4& m, int axis) { return m.c[3][axis]; }
// A rotation keeps lengths, so for a matrix made of rotation and scale this is the scale along
// that column, however the letter is turned.
float column_length(const Mat4& m, int column) {
  return std::hypot(m.c[column][0], m.c[column][1], m.c[column][2]);
}

// Compares the matrix and six of the scalars. It leaves out light_up, which follows the beat and
// the number of letters and has a test of its own.
void expect_same(const LetterPose& a, const LetterPose& b, const std::string& what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a.matrix.c[c][r], b.matrix.c[c][r], 1e-5f) << what;
  EXPECT_FLOAT_EQ(a.solid, b.solid) << what;
  EXPECT_FLOAT_EQ(a.shatter, b.shatter) << what;
  EXPECT_FLOAT_EQ(a.glow, b.glow) << what;
  EXPECT_FLOAT_EQ(a.form, b.form) << what;
  EXPECT_FLOAT_EQ(a.particles, b.particles) << what;
  EXPECT_FLOAT_EQ(a.melt, b.melt) << what;
}

void expect_identity(const Mat4& m, const std::string& what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(m.c[c][r], c == r ? 1.0f : 0.0f, 1e-5f) << what << " [" << c << r << "]";
}

TEST(LetterPoses, OneLetterWordHasNoStaggerInAnyKind) {
  // Letter 0 never waits, so a one-letter word poses as the first letter of a
  // longer one as wide; without the stagger rule n - 1 = 0 would divide by zero.
  for (const TextEnter enter : {TextEnter::Assemble, TextEnter::FlyIn, TextEnter::Sweep, TextEnter::Reform})
    for (const float p : {0.0f, 0.3f, 0.7f, 1.0f}) {
      // Neither word is given a width here, so they are 0.6 and 2.4 wide; the equality shows that
      // the first letter's entrance depends on neither the width nor the number of letters.
      const SeededCue c = cue(enter, TextHold::Float, TextExit::Dissolve);
      const PosedWord one = pose(c, clock(CuePhase::Enter, p), 1), four = pose(c, clock(CuePhase::Enter, p), 4);
      ASSERT_EQ(one.poses.size(), 1u);
      expect_same(one.poses[0], four.poses[0], "enter " + std::to_string(int(enter)) + " p " + std::to_string(p));
    }
  for (const TextExit exit : {TextExit::Dissolve, TextExit::Explode, TextExit::Shatter, TextExit::Melt, TextExit::Sweep})
    for (const float p : {0.0f, 0.3f, 0.7f, 1.0f}) {
      const SeededCue c = cue(TextEnter::Assemble, TextHold::Burst, exit);
      // Both words are given the width 2.4 = 4 * 0.6, so they differ only in their number of
      // letters. Held 5.5 bars is 1.5 bars into a two-bar burst cycle, when the hold itself adds
      // no shatter.
      const PosedWord one = pose(c, clock(CuePhase::Exit, p, 5.5f), 1, quiet(), 2.4f),
                  four = pose(c, clock(CuePhase::Exit, p, 5.5f), 4, quiet(), 2.4f);
      ASSERT_EQ(one.poses.size(), 1u);
      expect_same(one.poses[0], four.poses[0], "exit " + std::to_string(int(exit)) + " p " + std::to_string(p));
    }
}

TEST(LetterPoses, HoldMotionIsAbsentInTheEnterAndRampsInOverHalfABar) {
  // A sweep entrance moves no letter by itself, so an identity matrix during the enter proves that
  // the hold motion has not begun.
  const SeededCue c = cue(TextEnter::Sweep, TextHold::Float, TextExit::Dissolve);
  for (const float p : {0.2f, 0.9f}) {
    const PosedWord entering = pose(c, clock(CuePhase::Enter, p), 3);
    for (const LetterPose& letter : entering.poses) expect_identity(letter.matrix, "enter");
  }
  struct Case {
    float held, ramp;
  };
  for (const Case& k : {Case{0.0f, 0.0f}, Case{0.25f, 0.5f}, Case{0.5f, 1.0f}, Case{3.0f, 1.0f}}) {
    const PosedWord held = pose(c, clock(CuePhase::Hold, 0.5f, k.held), 3);
    for (std::size_t i = 0; i < 3; ++i) {
      // The ramp is held / 0.5, capped at 1. At 0.25 bars letter 0 rises by 0.045 * 0.5 * sin(pi /
      // 4), about 0.016. Each next letter runs 0.55 radians ahead, which makes the wave travel
      // through the word.
      const float expected = 0.045f * k.ramp * std::sin(kPi * k.held + 0.55f * static_cast<float>(i));
      // The letter turns about its own centre, so its centre moves only by the offset.
      const float centre_y = held.poses[i].matrix.c[0][1] * letters(3)[i].centre_x +
                             held.poses[i].matrix.c[1][1] * 0.35f + held.poses[i].matrix.c[2][1] * 0.11f +
                             translation(held.poses[i].matrix, 1);
      // 0.35 is the resting height of the centre; taking it off leaves just the offset of the
      // float motion.
      EXPECT_NEAR(centre_y - 0.35f, expected, 1e-5f) << "held " << k.held << " letter " << i;
    }
  }
  // The motion goes on through the exit.
  const PosedWord leaving = pose(c, clock(CuePhase::Exit, 0.1f, 4.3f), 3);
  // The clock gives 4.3 bars held, so the wave carries on from where the hold left it. Falling
  // back to rest when the exit starts would make the word jump.
  EXPECT_GT(std::abs(translation(leaving.poses[1].matrix, 1)), 1e-3f);
}

TEST(LetterPoses, BurstHoldCyclesEveryTwoBars) {
  const SeededCue c = cue(TextEnter::Assemble, TextHold::Burst, TextExit::Dissolve);
  struct Case {
    const char* name;
    float held;
    float solid, shatter, form, particles;
  };
  // The burst comes early in each two-bar cycle, but not in the first quarter bar of the hold:
  // 0.12 shows nothing while 2.12, the same place one cycle later, is at full shatter. The letters
  // stay solid throughout; the dip shows in form and particles.
  const Case cases[] = {
      {"before a quarter bar", 0.12f, 1, 0, 1, 0},
      {"at the burst of the second cycle", 2.12f, 1, 1, 0.6f, 0.5f},
      {"second bar of the cycle", 3.0f, 1, 0, 1, 0},
      {"late in the second bar", 3.9f, 1, 0, 1, 0},
  };
  for (const Case& k : cases) {
    const PosedWord held = pose(c, clock(CuePhase::Hold, 0.5f, k.held), 2);
    for (const LetterPose& letter : held.poses) {
      EXPECT_NEAR(letter.solid, k.solid, 1e-5f) << k.name;
      EXPECT_NEAR(letter.shatter, k.shatter, 1e-5f) << k.name;
      EXPECT_NEAR(letter.form, k.form, 1e-5f) << k.name;
      EXPECT_NEAR(letter.particles, k.particles, 1e-5f) << k.name;
    }
  }
  // Half way back: the dip has partly recovered.
  const PosedWord recovering = pose(c, clock(CuePhase::Hold, 0.5f, 2.5f), 2);
  EXPECT_GT(recovering.poses[0].shatter, 0.0f);
  EXPECT_LT(recovering.poses[0].shatter, 1.0f);
}

TEST(LetterPoses, WordWideValuesFollowTheKindsAndPhases) {
  struct Case {
    const char* name;
    TextEnter enter;
    TextExit exit;
    CueClock at;
    DissolveField field;
    CloudMode cloud;
    float visibility;
  };
  // Exit visibility is 1 up to progress 0.6 and then falls in a line to 0 at the end: (1 - 0.8) /
  // 0.4 = 0.5. The rows set an exit kind even outside the exit, to show that Erase and Drip take
  // effect in that phase alone.
  const Case cases[] = {
      {"sweep enter reveals", TextEnter::Sweep, TextExit::Sweep, clock(CuePhase::Enter, 0.35f), DissolveField::Reveal,
       CloudMode::World, 1},
      {"enter fades in", TextEnter::Assemble, TextExit::Sweep, clock(CuePhase::Enter, 0.0f), DissolveField::Noise,
       CloudMode::World, 0},
      {"hold", TextEnter::Sweep, TextExit::Sweep, clock(CuePhase::Hold, 0.5f, 1), DissolveField::Noise,
       CloudMode::World, 1},
      {"sweep exit erases", TextEnter::Sweep, TextExit::Sweep, clock(CuePhase::Exit, 0.3f, 4), DissolveField::Erase,
       CloudMode::World, 1},
      {"exit visible until 60 %", TextEnter::Sweep, TextExit::Dissolve, clock(CuePhase::Exit, 0.6f, 4),
       DissolveField::Noise, CloudMode::World, 1},
      {"exit half way down", TextEnter::Sweep, TextExit::Dissolve, clock(CuePhase::Exit, 0.8f, 4),
       DissolveField::Noise, CloudMode::World, 0.5f},
      {"exit gone at its end", TextEnter::Sweep, TextExit::Dissolve, clock(CuePhase::Exit, 1.0f, 4),
       DissolveField::Noise, CloudMode::World, 0},
      {"melt drips", TextEnter::Sweep, TextExit::Melt, clock(CuePhase::Exit, 0.1f, 4), DissolveField::Noise,
       CloudMode::Drip, 1},
      {"melt only in the exit", TextEnter::Sweep, TextExit::Melt, clock(CuePhase::Hold, 0.1f, 4), DissolveField::Noise,
       CloudMode::World, 1},
  };
  for (const Case& k : cases) {
    const PosedWord posed = pose(cue(k.enter, TextHold::Float, k.exit), k.at, 3);
    EXPECT_EQ(posed.word.field, k.field) << k.name;
    EXPECT_EQ(posed.word.cloud, k.cloud) << k.name;
    EXPECT_NEAR(posed.word.visibility, k.visibility, 1e-5f) << k.name;
  }
  // No letters: no poses, and only the visibility.
  std::vector<LetterPose> out(3);
  // The vector starts with three poses, so it must be emptied, not just left alone. The exit is
  // Melt, yet the cloud stays World because there are no letters to drip.
  const WordPose empty = letter_poses(out, cue(TextEnter::Sweep, TextHold::Float, TextExit::Melt),
                                      clock(CuePhase::Exit, 0.8f, 4), quiet(), {}, 1);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(empty.cloud, CloudMode::World);
  EXPECT_NEAR(empty.visibility, 0.5f, 1e-5f);
}

TEST(LetterPoses, MelodyFlashMovesEveryHalfBeatAndWraps) {
  SeededCue c = cue(TextEnter::Assemble, TextHold::Float, TextExit::Dissolve);
  c.cue.text.melody = true;
  core::features::MusicFrame music;
  // The flash uses the sum of high and onset, 0.3 + 0.2 = 0.5, which gives a peak of 0.7.
  music.high = 0.3f;
  music.onset = 0.2f;  // 0.4 + 0.6 x 0.5
  struct Case {
    float beat;
    std::size_t lit;
    float value;
  };
  // The lit letter is twice the beat, rounded down, modulo the three letters: beat 1.5 gives 3,
  // which wraps to letter 0. Within its half beat the flash fades with the square of what is left,
  // so at 0.25, half way through, it is 0.7 * 0.5 * 0.5 = 0.175. A beat of -2 lights letter 0, as
  // beat 0 does.
  for (const Case& k : {Case{0.0f, 0, 0.7f}, Case{0.25f, 0, 0.7f * 0.25f}, Case{0.5f, 1, 0.7f}, Case{1.0f, 2, 0.7f},
                        Case{1.5f, 0, 0.7f}, Case{-2.0f, 0, 0.7f}}) {
    music.beat = k.beat;
    const PosedWord held = pose(c, clock(CuePhase::Hold, 0.5f, 1), 3, music);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(held.poses[i].light_up, i == k.lit ? k.value : 0.0f, 1e-5f) << "beat " << k.beat << " letter " << i;
  }
  // The beat still points at letter 1, so the dark letters below come from the switch and not from
  // the timing.
  c.cue.text.melody = false;
  music.beat = 0.5f;
  for (const LetterPose& letter : pose(c, clock(CuePhase::Hold, 0.5f, 1), 3, music).poses)
    EXPECT_EQ(letter.light_up, 0.0f);
}

TEST(LetterPoses, KickPulsesTheWordAndTheFirstLettersMost) {
  const SeededCue c = cue(TextEnter::Assemble, TextHold::Burst, TextExit::Dissolve);
  core::features::MusicFrame music;
  music.kick = 0;
  // The burst hold neither turns nor scales letters, and 1.5 bars is in its calm part, so without
  // a kick every column must have length 1.
  for (const LetterPose& letter : pose(c, clock(CuePhase::Hold, 0.5f, 1.5f), 4, music).poses)
    for (int column = 0; column < 3; ++column) EXPECT_NEAR(column_length(letter.matrix, column), 1.0f, 1e-5f);
  music.kick = 1;  // K = 0.25 (the record's kick): word 1.03, letters 1 + 0.0125 (1 - i / 4)
  const PosedWord kicked = pose(c, clock(CuePhase::Hold, 0.5f, 1.5f), 4, music);
  // The two scales multiply. Letter 0 gets 1.03 * 1.0125, about 1.043, and letter 3 gets 1.03 *
  // 1.003125, about 1.033, so the pulse is strongest at the start of the word.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(column_length(kicked.poses[i].matrix, 0), 1.03f * (1 + 0.0125f * (1 - float(i) / 4)), 1e-5f) << i;
  // The cue's own glow is 0, so this value, 0.8 * 0.25, is due to the kick alone.
  EXPECT_NEAR(kicked.poses[0].glow, 0.2f, 1e-5f) << "0.8 K";
}

TEST(LetterPoses, FlyInFollowsItsSeededCurve) {
  const SeededCue c = cue(TextEnter::FlyIn, TextHold::Float, TextExit::Explode, 42);
  const PosedWord start = pose(c, clock(CuePhase::Enter, 0.0f), 4);
  for (std::uint32_t i = 0; i < 4; ++i) {
    // Each number k names a separate draw for the letter: 1 sets the side, 2 the height and 3 the
    // depth. Changing which k goes where changes the path of every seeded word.
    const auto r = [&](std::uint32_t k) { return letter_random(42, i, k); };
    // The draw is in [0, 1), so the start lies 3 to 6 units to the side: left for even letters,
    // right for odd ones.
    const float side = (3 + 3 * r(1)) * (i % 2 == 0 ? -1.0f : 1.0f);
    const Mat4& m = start.poses[i].matrix;
    // At q = 0 the letter's centre sits at the curve's start.
    const GlyphInfo box = letters(4)[i];
    // Applies the matrix to the letter's centre by hand. The letter also turns on its way, so the
    // translation column alone would not tell where the centre is.
    const float cx = m.c[0][0] * box.centre_x + m.c[1][0] * box.centre_y + m.c[2][0] * box.centre_z + m.c[3][0];
    const float cy = m.c[0][1] * box.centre_x + m.c[1][1] * box.centre_y + m.c[2][1] * box.centre_z + m.c[3][1];
    const float cz = m.c[0][2] * box.centre_x + m.c[1][2] * box.centre_y + m.c[2][2] * box.centre_z + m.c[3][2];
    EXPECT_NEAR(cx - box.centre_x, side, 1e-4f) << i;
    EXPECT_EQ(cx - box.centre_x < 0, i % 2 == 0) << "even letters come from the left";
    // The height starts within 2 units either side of the resting place, and the depth below
    // between 6 and 12 units behind it.
    EXPECT_NEAR(cy - box.centre_y, 4 * (r(2) - 0.5f), 1e-4f) << i;
    EXPECT_NEAR(cz - box.centre_z, 6 + 6 * r(3), 1e-4f) << i;
    EXPECT_NEAR(start.poses[i].solid, 0.0f, 1e-6f);
  }
  // At q = 1 every letter rests where it belongs, unturned.
  for (const LetterPose& letter : pose(c, clock(CuePhase::Enter, 1.0f), 4).poses) expect_identity(letter.matrix, "rest");
  // The same seed flies the same path; another seed another.
  const PosedWord again = pose(c, clock(CuePhase::Enter, 0.3f), 4);
  const PosedWord other =
      pose(cue(TextEnter::FlyIn, TextHold::Float, TextExit::Explode, 43), clock(CuePhase::Enter, 0.3f), 4);
  expect_same(pose(c, clock(CuePhase::Enter, 0.3f), 4).poses[1], again.poses[1], "same seed");
  // Looks at letter 1's x alone: the seed must change the path itself, not only the timing.
  EXPECT_NE(again.poses[1].matrix.c[3][0], other.poses[1].matrix.c[3][0]);
}

TEST(LetterPoses, ExplodeIsTheSameForTheSameSeed) {
  const SeededCue c = cue(TextEnter::FlyIn, TextHold::Float, TextExit::Explode, 9);
  const PosedWord a = pose(c, clock(CuePhase::Exit, 0.6f, 4), 4), b = pose(c, clock(CuePhase::Exit, 0.6f, 4), 4);
  for (std::size_t i = 0; i < 4; ++i) expect_same(a.poses[i], b.poses[i], "letter " + std::to_string(i));
  // Letters fly toward the camera (em-space z decreases).
  for (const LetterPose& letter : a.poses) EXPECT_LT(letter.matrix.c[3][2], 0.0f);
  const PosedWord other =
      pose(cue(TextEnter::FlyIn, TextHold::Float, TextExit::Explode, 10), clock(CuePhase::Exit, 0.6f, 4), 4);
  // Both words are at the same progress and differ only in the seed, 9 against 10, so a different
  // x must come from the random draws.
  EXPECT_NE(a.poses[2].matrix.c[3][0], other.poses[2].matrix.c[3][0]);
}

TEST(LetterPoses, LetterRandomIsTheSeededSplitMixValue) {
  // H = splitmix64(seed ^ (i << 32)); value = (splitmix64(H ^ (k << 32)) >> 40) / 2^24.
  auto step = [](std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  };
  for (const std::uint64_t seed : {0ull, 1ull, 0xdeadbeefcafeull})
    for (const std::uint32_t i : {0u, 3u})
      for (const std::uint32_t k : {1u, 13u}) {
        // The letter number goes into the upper half of the word: seed 1 and letter 3 give
        // 0x300000001. Small seeds and small letter numbers therefore cannot cancel each other, as
        // they could if both sat in the low bits.
        const std::uint64_t h = step(seed ^ (std::uint64_t{i} << 32));
        // The draw number is mixed into the hashed value in the same way. The shift leaves 24
        // bits, which a float holds exactly, and dividing by 2^24 = 16777216 is exact too, so the
        // result is below 1 and can be compared with ==.
        const float expected = static_cast<float>(step(h ^ (std::uint64_t{k} << 32)) >> 40) / 16777216.0f;
        EXPECT_EQ(letter_random(seed, i, k), expected);
      }
}

}  // namespace
