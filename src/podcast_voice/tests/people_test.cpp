// The people of a tick, the shot of a program, the level scale and list, and
// the voice gains.
#include "podcast_voice/people.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace podcast_voice {
namespace {

// Plays back the levels a test sets and records the gains it receives. An empty gain means none
// was ever set, which differs from a gain of 0.
class FakeMixer : public Mixer {
 public:
  std::vector<std::optional<float>> mics;
  std::array<std::optional<float>, 4> lanes{};
  std::array<std::optional<float>, 4> mic_gain{}, guest_gain{};

  std::vector<std::optional<float>> mic_levels() const override { return mics; }
  std::array<std::optional<float>, 4> guest_levels() const override { return lanes; }
  void set_mic_gain(std::size_t i, float g) override { mic_gain.at(i) = g; }
  void set_guest_gain(std::size_t i, float g) override { guest_gain.at(i) = g; }
};

class WithMixer : public ::testing::Test {
 protected:
  // The mixer is shared with the voices, so a test can change its levels after this and the next
  // read sees them.
  WithMixer() { voice.use_mixer(mixer); }
  std::shared_ptr<FakeMixer> mixer = std::make_shared<FakeMixer>();
  Voices voice;
};

TEST(People, CamerasOfTheLanes) {
  // Lane 1 has video but is not live and lane 2 is live without video, which shows that the camera
  // follows the video alone and `on` follows live alone.
  const People people = people_of(false, {{0, true, true}, {1, false, true}, {3, true, true}, {2, true, false}});
  EXPECT_EQ(people.at("host").on, false);
  EXPECT_EQ(people.at("guest:0").cam, "phone");
  EXPECT_EQ(people.at("guest:1").cam, "phone2");
  EXPECT_EQ(people.at("guest:3").cam, "phone4");
  EXPECT_EQ(people.at("guest:2").cam, std::nullopt);
  EXPECT_FALSE(people.at("guest:1").on);
  // A later seat of the same lane replaces the earlier one.
  EXPECT_TRUE(people_of(true, {{1, false, true}, {1, true, false}}).at("guest:1").on);
}

TEST(People, ShotsOfAProgram) {
  // Guest 1 is off, so "phone2" is missing from all the shots below although its video is fresh.
  const People people = people_of(true, {{0, true, true}, {1, false, true}, {2, true, true}});
  EXPECT_EQ(shot({}, people), scenes::Shot(scenes::Grid{{"", "phone", "phone3"}}));
  EXPECT_EQ(shot({"guest:2", "phone3"}, people), scenes::Shot(scenes::Speaker{"phone3", {"", "phone"}}));
  // No camera in the program means the host's own, the empty name, which then leaves the small
  // ones.
  EXPECT_EQ(shot({"host", std::nullopt}, people), scenes::Shot(scenes::Speaker{"", {"phone", "phone3"}}));
}

TEST(LevelScale, DecibelsToMeter) {
  EXPECT_EQ(level_of(0), 0);
  EXPECT_EQ(level_of(-1), 0);
  EXPECT_EQ(level_of(0.001f), 0);  // -60 dBFS
  EXPECT_FLOAT_EQ(level_of(1), 1);
  EXPECT_NEAR(level_of(0.5f), (20 * std::log10(0.5f) + 60) / 60, 1e-6);
  // A peak of 4 is about +12 dB, or 1.2 on the scale, and is cut to 1.
  EXPECT_FLOAT_EQ(level_of(4), 1);
}

TEST_F(WithMixer, LevelsInOrderWithTheHostFromLaneZeroWhenNeeded) {
  // Mic 0 has no reading, so the host's level comes from lane 0. The gap at mic 2 does not
  // renumber mic 3, and a guest at level 0 is still listed.
  mixer->mics = {std::nullopt, 1.0f, std::nullopt, 0.1f};
  mixer->lanes = {1.0f, std::nullopt, 0.001f, 1.0f};
  const Levels got = levels(voice);
  const Levels want = {{"host", 1.0f}, {"mic:1", 1.0f}, {"mic:3", level_of(0.1f)}, {"guest:2", 0.0f}, {"guest:3", 1.0f}};
  EXPECT_EQ(got, want);
  // Lane 0 still reads 1.0, but now mic 0 has a reading and takes precedence.
  mixer->mics = {0.5f};
  EXPECT_EQ(levels(voice).front(), (Levels::value_type{"host", level_of(0.5f)}));
}

TEST_F(WithMixer, SetPersonNamesAndGains) {
  // Index 0 is reachable only through "host", and 3 is the highest index accepted.
  EXPECT_FALSE(set_person(voice, "mic:0", 50, true));
  EXPECT_FALSE(set_person(voice, "guest:4", 50, true));
  EXPECT_FALSE(set_person(voice, "guest", 50, true));
  EXPECT_FALSE(set_person(voice, "guest:2x", 50, true));
  EXPECT_FALSE(set_person(voice, "guest:++2", 50, true));
  // Twenty digits overflow 64 bits, so the name is refused instead of wrapping to some index.
  EXPECT_FALSE(set_person(voice, "guest:99999999999999999999", 50, true));
  EXPECT_FALSE(set_person(voice, "cam:1", 50, true));
  // The refused names must not have reached the mixer, not even with a gain of 0.
  EXPECT_EQ(mixer->guest_gain, (std::array<std::optional<float>, 4>{}));

  EXPECT_TRUE(set_person(voice, "guest:+2", 50, true));
  EXPECT_FLOAT_EQ(*mixer->guest_gain[2], 0.25f);
  EXPECT_TRUE(set_person(voice, "mic:3", 80, false));
  EXPECT_FLOAT_EQ(*mixer->mic_gain[3], 0.0f);
  // The level is cut to 100, and the host's gain goes to both mic 0 and lane 0.
  EXPECT_TRUE(set_person(voice, "host", 150, true));
  EXPECT_FLOAT_EQ(*mixer->mic_gain[0], 1.0f);
  EXPECT_FLOAT_EQ(*mixer->guest_gain[0], 1.0f);
}

TEST_F(WithMixer, HostSettingsAreStoredThenApplied) {
  voice.set_host(std::uint8_t{200}, std::nullopt);
  EXPECT_EQ(voice.host().level, 100);
  voice.set_host(std::uint8_t{50}, false);
  EXPECT_FLOAT_EQ(*mixer->mic_gain[0], 0.0f);
  // Only live is passed here, so the gain of 0.25 proves that the 50 stored while the host was off
  // was kept: 0.5 squared.
  voice.set_host(std::nullopt, true);
  EXPECT_FLOAT_EQ(*mixer->mic_gain[0], 0.25f);
  voice.set_host(100, true);
}

}  // namespace
}  // namespace podcast_voice
