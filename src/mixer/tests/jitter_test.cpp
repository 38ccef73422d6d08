/*
 * Checks the jitter buffer, which smooths uneven arrival of stereo audio, and the resampler that
 * brings other rates to 48 kHz. The jitter tests write frames into a ring, pull blocks of 240
 * frames through the buffer and compare single samples with worked-out fades. The buffer stays
 * silent until its target plus one block waits, raises the target when it runs dry and lowers it
 * after a long steady run. The resampler keeps its position and previous frame between calls, so
 * its tests feed it in several chunks.
 */
#include "mixer/jitter.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace mixer::jitter {
namespace {

// A ring, a jitter buffer with a target of 180 frames, and one output block. Sizes in the helpers
// are in frames, while the ring counts samples, two for each frame.
struct Feed {
  std::pair<ring::Writer, ring::Reader> ends = ring::ring(65'536);
  Jitter jitter{180};
  std::array<float, 480> out{};

  void push_frames(std::size_t frames, float value) {
    ASSERT_TRUE(ends.first.write(std::vector<float>(2 * frames, value)));
  }
  // Frame i of the stream is i / 1000 on both channels.
  void push_ramp(std::size_t frames, std::size_t& next) {
    // The counter next runs on across calls, so each output value tells which input frame it came
    // from.
    std::vector<float> samples;
    for (std::size_t i = 0; i < frames; ++i, ++next) samples.insert(samples.end(), 2, static_cast<float>(next) / 1000);
    ASSERT_TRUE(ends.first.write(samples));
  }
  void pull() { jitter.pull(ends.second, out); }
};

// Priming takes the target plus one block, 180 + 240 = 420 frames; 419 are not enough and must
// stay in the ring. The first 96 frames then fade in with gain i / 96, so frame 48 plays at one
// half and frame 96 at full level.
TEST(Jitter, SilentUntilPrimedThenFadesIn) {
  Feed f;
  f.push_frames(180 + 239, 1.0f);
  f.pull();
  EXPECT_EQ(f.out, (std::array<float, 480>{}));
  EXPECT_EQ(f.ends.second.unread(), 2u * 419) << "nothing read before priming";
  f.push_frames(1, 1.0f);
  f.pull();
  EXPECT_TRUE(f.jitter.primed());
  EXPECT_EQ(f.out[0], 0.0f);
  EXPECT_FLOAT_EQ(f.out[2 * 48], 0.5f);
  EXPECT_FLOAT_EQ(f.out[2 * 95 + 1], 95.0f / 96);
  EXPECT_EQ(f.out[2 * 96], 1.0f);
}

// When the ring runs dry, the last block is played in reverse under a fade of 96 frames, which
// avoids a click. Output frame k is old frame 239 − k times 1 − (k + 1) / 96: frame 10 is old
// frame 229 at 85/96. The target goes from 180 to 300.
TEST(Jitter, UnderrunFadesTheLastBlockBackwardsAndRaisesTheTarget) {
  Feed f;
  std::size_t next = 0;
  f.push_ramp(420, next);
  f.pull();  // primes; reads one block of frames 0..239
  const auto last = f.out;
  f.ends.second.drain();
  f.pull();
  EXPECT_FALSE(f.jitter.primed());
  EXPECT_EQ(f.jitter.target(), 300u);
  EXPECT_FLOAT_EQ(f.out[0], last[2 * 239] * 95 / 96);
  EXPECT_FLOAT_EQ(f.out[2 * 10 + 1], last[2 * 229 + 1] * (1 - 11.0f / 96));
  EXPECT_EQ(f.out[2 * 95], 0.0f);
  for (std::size_t i = 2 * 96; i < 480; ++i) ASSERT_EQ(f.out[i], 0.0f) << i;

  // Each round supplies just enough to prime and then runs dry again, so the target is pushed up
  // until its upper limit holds it.
  for (int underrun = 0; underrun < 20; ++underrun) {
    f.push_frames(f.jitter.target() + 240, 0.5f);
    f.pull();  // primes
    f.ends.second.drain();
    f.pull();  // runs dry
  }
  EXPECT_EQ(f.jitter.target(), Jitter::kMaxTarget);
}

// 399 blocks leave the target at 204 and block 400 brings it to 192. Block 800 gives 180, and
// block 1,200 would give 168 if the floor did not hold it.
TEST(Jitter, TargetSinksByTwelveEveryFourHundredBlocksToTheFloor) {
  Feed f;
  f.jitter = Jitter(204);
  std::size_t blocks = 0;
  const auto pull_with_room = [&] {
    f.push_frames(240, 0.25f);
    f.pull();
    ++blocks;
  };
  // The first push alone is enough to prime. Each pull then adds as much as it takes, so the
  // buffer cannot run dry and reset the count.
  f.push_frames(204 + 240, 0.25f);
  while (blocks < 399) pull_with_room();
  EXPECT_EQ(f.jitter.target(), 204u);
  pull_with_room();
  EXPECT_EQ(f.jitter.target(), 192u);
  while (blocks < 1'200) pull_with_room();
  EXPECT_EQ(f.jitter.target(), 180u) << "never below 180";
  EXPECT_TRUE(f.jitter.primed());
}

// A backlog far over the target is cut to the target plus one block. The old audio fades out under
// the new: output frame 10 mixes 10/96 of frame 4,511 with 86/96 of frame 250.
TEST(Jitter, BurstIsCutWithACrossfadeFromTheOldestAudio) {
  Feed f;
  std::size_t next = 0;
  f.push_ramp(180 + 240, next);
  f.pull();                  // primes at target 180 and plays frames 0..239
  f.push_ramp(4'501, next);  // 4,681 frames wait: more than 180 + 4,080
  f.pull();
  // Frames 240..335 went to the skip store; the ring kept its newest 420
  // frames (4,501..4,920), of which one block played.
  EXPECT_EQ(f.ends.second.unread(), 2u * 180);
  const auto frame = [](float n) { return n / 1000; };
  EXPECT_FLOAT_EQ(f.out[0], frame(240)) << "the crossfade starts on the dropped audio";
  EXPECT_FLOAT_EQ(f.out[2 * 10 + 1], frame(4'511) * 10 / 96 + frame(250) * (1 - 10.0f / 96));
  EXPECT_FLOAT_EQ(f.out[2 * 96], frame(4'597)) << "past 96 frames only the newest audio";
  EXPECT_FLOAT_EQ(f.out[479], frame(4'740));
}

// The step is the number of input frames per output frame. With zero, a negative value or NaN the
// position would never pass the end of a chunk, so such steps are refused when the resampler is
// made.
TEST(Resample, StepsThatWouldNeverEndAChunkAreRefused) {
  for (const double step : {0.0, -0.0, -1.0, Resample::kMinStep / 2, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    const auto made = Resample::make(step);
    ASSERT_FALSE(made) << step;
    EXPECT_EQ(made.error(), "resample step must be a finite number from 1/48000 up") << step;
  }
  auto slowest = Resample::make(Resample::kMinStep);
  ASSERT_TRUE(slowest);
  std::vector<float> out;
  // The first frame only becomes the previous one and yields nothing. The second lets the position
  // cross one whole frame in 48,000 steps.
  slowest->run(std::vector<float>(2, 0.25f), out);
  slowest->run(std::vector<float>(2, 0.25f), out);
  EXPECT_EQ(out.size(), 2u * 48'000) << "a 1 Hz source gives 48,000 frames a frame";
}

// Each output frame lies between two input frames, so the newest one is held until another
// follows: three frames in give two out, and the third opens the next call. A lone sample is no
// frame and changes nothing.
TEST(Resample, StepOneDelaysByOneFrame) {
  auto resample = *Resample::make(1.0);
  std::vector<float> out;
  resample.run(std::vector<float>{1, -1, 2, -2, 3, -3}, out);
  EXPECT_EQ(out, (std::vector<float>{1, -1, 2, -2}));
  out.clear();
  resample.run(std::vector<float>{4, -4, 5, -5}, out);
  EXPECT_EQ(out, (std::vector<float>{3, -3, 4, -4}));
  out.clear();
  resample.run(std::vector<float>{9}, out);
  EXPECT_TRUE(out.empty());
  resample.run(std::vector<float>{6, -6}, out);
  EXPECT_EQ(out, (std::vector<float>{5, -5})) << "one sample changed neither position nor the previous frame";
}

// The chunk lengths run from 441 to 447 frames, so the position rarely ends at the same place.
// 443,997 frames in must give about 483,262 out; a position lost at each chunk edge would add up
// over 1,000 chunks and break the limit of two frames.
TEST(Resample, FromFortyFourPointOneKilohertzOverManyChunks) {
  auto resample = *Resample::make(44'100.0 / 48'000);
  std::vector<float> out;
  std::size_t in_frames = 0;
  for (int chunk = 0; chunk < 1'000; ++chunk) {
    const std::size_t frames = 441 + chunk % 7;
    resample.run(std::vector<float>(2 * frames, 0.5f), out);
    in_frames += frames;
  }
  const double expected = static_cast<double>(in_frames) * 48'000 / 44'100;
  EXPECT_NEAR(static_cast<double>(out.size() / 2), expected, 2.0);
  EXPECT_EQ(out.size() % 2, 0u);
}

}  // namespace
}  // namespace mixer::jitter
