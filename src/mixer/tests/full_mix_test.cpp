// The full mix with capture ends made from rings: faders, ducking, the chat
// source's drift, the meter, the peaks and the extra outputs.
#include "mixer/full_mix.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "mixer/soft_clip.hpp"

namespace mixer::run {
namespace {

using Samples = std::vector<float>;

// A block is 480 interleaved samples, that is 240 stereo frames or 5 ms at 48 kHz. The block
// counts in the tests below rest on that.
Samples block_of(float value) { return Samples(core::kBlockSamples, value); }

// Only the reader of each ring is kept and its writer is dropped at once, so no audio can reach
// these four lanes. What the tests hear therefore comes from the capture ends alone.
std::vector<people::Lane> silent_lanes() {
  std::vector<people::Lane> lanes;
  for (int i = 0; i < 4; ++i) lanes.push_back({ring::ring(4'096).second});
  return lanes;
}

// The ends' feeding writers and output readers, kept by the test.
class FullMixTest : public ::testing::Test {
 protected:
  // The capacity of the chat output is a parameter so that a derived fixture can make it too small
  // for two blocks. At 65,536 samples a ring takes 136 whole blocks before it is full.
  explicit FullMixTest(std::uint64_t chat_out_capacity = 65'536) {
    auto [mic_w, mic_r] = ring::ring(65'536);
    auto [extra_w, extra_r] = ring::ring(65'536);
    auto [music_w, music_r] = ring::ring(65'536);
    auto [effects_w, effects_r] = ring::ring(65'536);
    auto [chat_w, chat_r] = ring::ring(16'384);
    auto [stage_w, stage_r] = ring::ring(65'536);
    auto [chat_out_w, chat_out_r] = ring::ring(chat_out_capacity);
    auto [tap_w, tap_r] = ring::ring(65'536);
    mic.emplace(std::move(mic_w));
    extra.emplace(std::move(extra_w));
    music.emplace(std::move(music_w));
    effects.emplace(std::move(effects_w));
    chat.emplace(std::move(chat_w));
    chat_out.emplace(std::move(chat_out_r));
    tap.emplace(std::move(tap_r));
    std::vector<ring::Reader> extras;
    extras.push_back(std::move(extra_r));
    // tap_on already exists here, because default member initialisers run before the constructor
    // body. The ends get a copy of the shared pointer, so a later store by the test is seen by the
    // mix. The stage writer is not kept, which leaves the stage source silent.
    ends.emplace(OnEnds{.main_mic = std::move(mic_r),
                        .extra_mics = std::move(extras),
                        .music = std::move(music_r),
                        .effects = std::move(effects_r),
                        .chat = std::move(chat_r),
                        .stage = std::move(stage_r),
                        .chat_out = std::move(chat_out_w),
                        .tap = std::move(tap_w),
                        .tap_on = tap_on});
    (void)stage_w;
    // Level 100 is unity gain, so a test that sets no fader can compare output with input
    // directly.
    for (auto& fader : live.faders) fader.level.store(100);
    tables.mic_level[0].store(0.0f);
    tables.mic_level[1].store(0.0f);
    // Zero marks that no level has been stored yet; MicLevelsEveryTenBlocks relies on this
    // starting value.
    tables.mic_at.store(0);
  }

  void block() { mix_block(*ends, phone, live, tables, mixed); }
  void set_fader(Channel channel, std::uint8_t level, bool muted) {
    live.faders[static_cast<std::size_t>(channel)].level.store(level);
    live.faders[static_cast<std::size_t>(channel)].muted.store(muted);
  }
  // The peak cells hold the bit pattern of a float in an integer atomic, so the load has to be
  // cast back bit by bit. A plain numeric conversion would give a meaningless number.
  float peak_cell(std::size_t cell) const { return std::bit_cast<float>(live.peaks[cell].load()); }

  // These are optional because the ring halves are made in the constructor body, after the members
  // have been initialised.
  std::optional<ring::Writer> mic, extra, music, effects, chat;
  std::optional<ring::Reader> chat_out, tap;
  std::shared_ptr<std::atomic<bool>> tap_on = std::make_shared<std::atomic<bool>>(false);
  std::optional<OnEnds> ends;
  // The phone bus works on this table, so the table has to be declared first: members are built in
  // declaration order and destroyed in reverse.
  people::GainTable gains;
  people::PhoneBus phone{silent_lanes(), gains};
  people::Tables tables;
  Live live{std::chrono::steady_clock::now()};
  std::array<float, core::kBlockSamples> mixed{};
};

// Each case sends one non-zero sample at the start of a block. The next sample must stay exactly
// 0, which shows that gain and clipping work on each sample by itself and nothing smears over.
TEST_F(FullMixTest, FadersShapeEachBus) {
  // A sample of 1.0 is bent by the soft clip to 0.7 + 0.3 · tanh(1), about 0.928. The 0.5 cases
  // come through with their plain gain.
  const float full_scale = 0.7f + 0.3f * std::tanh(1.0f);
  struct Case {
    const char* what;
    Channel channel;
    std::uint8_t level;
    bool muted;
    float in;
    float want;
  };
  // The gain is the square of level / 100 and levels above 100 are cut to 100: level 50 gives
  // 0.25, so 0.5 becomes 0.125, while level 150 leaves 0.5 as it is. Mute wins over any level.
  const std::vector<Case> cases{
      {"all at 100: a full-scale microphone sample", Channel::Mic, 100, false, 1.0f, full_scale},
      {"a muted microphone", Channel::Mic, 100, true, 1.0f, 0.0f},
      {"level 150 counts as 100", Channel::Music, 150, false, 0.5f, 0.5f},
      {"level 50 is a quarter", Channel::Music, 50, false, 0.5f, 0.125f},
      {"a muted fader at any level", Channel::Music, 150, true, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    set_fader(c.channel, c.level, c.muted);
    ring::Writer& into = c.channel == Channel::Mic ? *mic : *music;
    Samples one(core::kBlockSamples, 0.0f);
    one[0] = c.in;
    ASSERT_TRUE(into.write(one));
    block();
    EXPECT_NEAR(mixed[0], c.want, 1e-4) << c.what;
    EXPECT_EQ(mixed[1], 0.0f) << c.what;
    // The fader goes back to unity so that one case cannot colour the next.
    set_fader(c.channel, 100, false);
  }
}

TEST_F(FullMixTest, EffectsDuckMusicAndVoiceEffectsChangesNothing) {
  // The ducking state outlives a block, so it is cleared here. Otherwise the second run would
  // begin with music already at −3 dB and could not equal the first.
  const auto run = [this](bool voice_effects) {
    ends->ducking = {};
    live.voice_music.store(false);
    live.voice_effects.store(voice_effects);
    Samples out;
    for (int b = 0; b < 20; ++b) {
      // A peak of 0.01 is about −40 dBFS, above the −45 dBFS at which effects start to duck the
      // music.
      EXPECT_TRUE(effects->write(block_of(0.01f)));
      EXPECT_TRUE(music->write(block_of(0.5f)));
      block();
      out.insert(out.end(), mixed.begin(), mixed.end());
    }
    return out;
  };
  // At 0.2 dB a block, −3 dB takes 15 blocks, so the last of the 20 blocks is settled: 0.5 · 0.708
  // + 0.01, about 0.364.
  const Samples with = run(true);
  // 15 blocks bring music to −3 dB; the effects pass as they are.
  EXPECT_NEAR(with.back(), 0.5f * std::pow(10.0f, -3.0f / 20) + 0.01f, 1e-4);
  // The comparison is exact over all 20 blocks: with no voice in the mix, the voice-on-effects
  // switch must not change a single sample.
  EXPECT_EQ(run(false), with);
}

// Walks one ducking state through onset, fall, hold and return, counting blocks of 5 ms. Both
// edges of each phase are checked, so an error of one block in the onset or hold shows up.
TEST(Ducking, Timeline) {
  duck::State state;
  const duck::Ducking on;
  const auto speak = [&](float peak) { return duck::step(state, peak, 0.0f, on); };
  // Speech has to last 40 blocks (200 ms) before anything moves, so a short noise does not dip the
  // music. Through block 39 the gain stays exactly 1.
  for (int b = 1; b <= 39; ++b) ASSERT_EQ(speak(0.5f).to, 1.0f) << "block " << b;
  const duck::Ramp first = speak(0.5f);  // block 40: the score is full
  EXPECT_EQ(first.from, 1.0f);
  // The fall is 6 dB over 30 blocks, 0.2 dB each, and block 40 already takes the first step.
  EXPECT_NEAR(state.level_db, -0.2f, 1e-5);
  // Block 68 is the 29th step, at −5.8 dB, so the target is not reached yet.
  for (int b = 41; b <= 68; ++b) speak(0.5f);
  EXPECT_GT(state.level_db, -5.9f);
  speak(0.5f);  // block 69: 30 blocks of ducking
  EXPECT_NEAR(state.level_db, -6.0f, 1e-4);
  for (int b = 0; b < 30; ++b) speak(0.5f);

  // Quiet: held 600 ms (120 blocks) at −6 dB, then back over 300 blocks.
  for (int b = 1; b <= 119; ++b) speak(0.0f);
  // Exact equality holds only because the level stops on the target itself instead of hovering
  // near it through rounding.
  EXPECT_EQ(state.level_db, -6.0f);
  speak(0.0f);
  // The 120th quiet block takes the first step back: 6 dB over 300 blocks is 0.02 dB a block.
  EXPECT_NEAR(state.level_db, -5.98f, 1e-5);
  // After 298 steps the level is near −0.04 dB. Three more calls follow instead of two, which
  // leaves one block for accumulated rounding before the exact check for 0.
  for (int b = 2; b <= 298; ++b) speak(0.0f);
  EXPECT_LT(state.level_db, -0.01f);
  speak(0.0f);
  speak(0.0f);
  speak(0.0f);
  EXPECT_EQ(state.level_db, 0.0f);
  EXPECT_EQ(speak(0.0f).to, 1.0f);
}

TEST(Ducking, TargetsBySwitches) {
  // −45 dBFS is 10^(−45/20), about 0.005623, so these two values sit on either side of the
  // threshold.
  constexpr float kAudible = 0.0057f;    // just above −45 dBFS
  constexpr float kInaudible = 0.0056f;  // just below
  struct Case {
    const char* what;
    float voice;
    float effects;
    duck::Ducking switches;
    float want_db;
  };
  // In the switch triples the first value is voice on music and the third is effects on music.
  // When both holds apply, the deeper one wins: −6 dB and −3 dB give −6 dB, not −9 dB.
  const std::vector<Case> cases{
      {"effects alone", 0.0f, kAudible, {false, true, true}, -3.0f},
      {"effects below −45 dBFS", 0.0f, kInaudible, {true, true, true}, 0.0f},
      {"effects with effectsMusic off", 0.0f, kAudible, {true, true, false}, 0.0f},
      {"both holds, both switches: the lower", 0.5f, kAudible, {true, true, true}, -6.0f},
      {"voice with voiceMusic off", 0.5f, 0.0f, {false, true, true}, 0.0f},
  };
  for (const Case& c : cases) {
    duck::State state;
    // 200 blocks are well past the 40-block onset and the 30-block fall, so the level has settled
    // on its target.
    for (int b = 0; b < 200; ++b) duck::step(state, c.voice, c.effects, c.switches);
    EXPECT_NEAR(state.level_db, c.want_db, 1e-4) << c.what;
  }
}

// A chat source that runs slightly fast fills its ring bit by bit. The test watches the backlog
// from outside and waits for the first block in which the mix takes more than one block's worth.
TEST_F(FullMixTest, FastChatIsCutBackToItsLowPoint) {
  // 1,920 samples (20 ms) are what chat needs before it starts playing.
  ASSERT_TRUE(chat->write(Samples(1'920, 0.25f)));
  // 482.4 samples a block on average: 0.5 % fast, in whole stereo frames.
  const std::array<std::size_t, 5> pattern{482, 482, 484, 482, 482};
  std::vector<std::uint64_t> before;
  // The test holds only the writer, so the backlog is worked out as capacity minus free room.
  const auto unread = [this] { return chat->capacity() - chat->free_room(); };
  // The backlog grows by 2.4 samples a block from about 2,400, so its low point passes 3,840 near
  // block 700. The limit of 2,000 only ends the test if no cut comes.
  for (std::size_t b = 0; b < 2'000; ++b) {
    ASSERT_TRUE(chat->write(Samples(pattern[b % pattern.size()], 0.25f)));
    before.push_back(unread());
    block();
    const std::uint64_t read = before.back() - unread();
    if (read == core::kBlockSamples) continue;
    ASSERT_GT(read, core::kBlockSamples) << "block " << b;
    // A cut needs a full window of 100 blocks behind it. This also keeps the iterator arithmetic
    // below inside the vector.
    ASSERT_GE(b, 100u);
    const std::uint64_t low = *std::min_element(before.end() - 100, before.end());
    EXPECT_GT(low, 3'840u);
    // The cut is the low point, rounded down to an even count so that left and right stay paired,
    // less 1,440. With a low point of 3,842 the mix drops 2,402 samples.
    EXPECT_EQ(before.back() - (read - core::kBlockSamples), before.back() - (low & ~1ull) + 1'440)
        << "the window's low point is brought to 1,440 samples";
    return;
  }
  FAIL() << "never cut back";
}

// The 2,400 samples last exactly five blocks. The sixth finds nothing, and from then on chat stays
// silent until 1,920 samples wait again, so 1,900 are not played and 20 more start it.
TEST_F(FullMixTest, StoppedChatWaitsForABacklog) {
  ASSERT_TRUE(chat->write(Samples(1'920 + 480, 0.25f)));
  Samples heard(core::kBlockSamples);
  const auto chat_block = [&] {
    block();
    EXPECT_EQ(chat_out->read(heard), core::kBlockSamples);
    return heard[0];
  };
  for (int b = 0; b < 5; ++b) EXPECT_EQ(chat_block(), 0.25f) << b;
  EXPECT_EQ(chat_block(), 0.0f) << "the source stopped";
  ASSERT_TRUE(chat->write(Samples(1'900, 0.25f)));
  EXPECT_EQ(chat_block(), 0.0f) << "1,900 samples are not enough";
  ASSERT_TRUE(chat->write(Samples(20, 0.25f)));
  EXPECT_EQ(chat_block(), 0.25f);
}

// The levels are stored on the tenth block only, with the main microphone in slot 0 and the first
// extra one in slot 1. Until then the time stays 0.
TEST_F(FullMixTest, MicLevelsEveryTenBlocks) {
  for (int b = 1; b <= 10; ++b) {
    ASSERT_TRUE(mic->write(block_of(0.5f)));
    ASSERT_TRUE(extra->write(block_of(0.25f)));
    block();
    if (b < 10) {
      ASSERT_EQ(tables.mic_at.load(), 0u) << b;
    }
  }
  EXPECT_GT(tables.mic_at.load(), 0u);
  EXPECT_FLOAT_EQ(tables.mic_level[0].load(), 0.5f);
  EXPECT_FLOAT_EQ(tables.mic_level[1].load(), 0.25f);
}

// The cell keeps the highest level seen. A quieter block leaves 0.6 in place, a NaN must neither
// replace nor poison it, and an input of 3.0 is stored as 1.0.
TEST_F(FullMixTest, PeaksRiseAndNeverFall) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Step {
    float music;
    float want;
  };
  for (const Step& s : std::vector<Step>{{0.6f, 0.6f}, {0.1f, 0.6f}, {nan, 0.6f}, {0.8f, 0.8f}, {3.0f, 1.0f}}) {
    Samples in(core::kBlockSamples, 0.0f);
    in[7] = s.music;
    ASSERT_TRUE(music->write(in));
    block();
    EXPECT_FLOAT_EQ(peak_cell(0), s.want) << s.music;
  }
}

// With the flag off a block writes nothing to the tap, not even silence. With it on, the tap
// carries exactly the samples of the finished mix.
TEST_F(FullMixTest, TapOnlyWhileItsFlagIsOn) {
  block();
  EXPECT_EQ(tap->unread(), 0u);
  tap_on->store(true);
  ASSERT_TRUE(music->write(block_of(0.5f)));
  block();
  ASSERT_EQ(tap->unread(), core::kBlockSamples);
  Samples tapped(core::kBlockSamples);
  tap->read(tapped);
  EXPECT_TRUE(std::equal(tapped.begin(), tapped.end(), mixed.begin()));
}

class SmallChatOutput : public FullMixTest {
 protected:
  // 700 samples hold one block of 480 but not a second, since only 220 stay free.
  SmallChatOutput() : FullMixTest(700) {}
};

// A block goes out even when chat is silent, so the first call fills 480. The second must leave
// the count alone: a partly written block would cut the sound at an arbitrary sample.
TEST_F(SmallChatOutput, AChatBlockThatDoesNotFitIsDroppedWhole) {
  block();
  EXPECT_EQ(chat_out->unread(), 480u);
  block();
  EXPECT_EQ(chat_out->unread(), 480u);
}

}  // namespace
}  // namespace mixer::run
