#pragma once
// What the podcast guest tests share: a voice mixer that records the gains,
// an empty registry of every test's own, and sessions as the web service gives them.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "podcast_guests/registry.hpp"
#include "podcast_voice/people.hpp"

namespace podcast_guests::testing {

class GainMixer : public podcast_voice::Mixer {
 public:
  std::array<std::optional<float>, 4> guest_gain{};
  std::optional<float> host_gain;

  std::vector<std::optional<float>> mic_levels() const override { return {}; }
  std::array<std::optional<float>, 4> guest_levels() const override { return {}; }
  void set_mic_gain(std::size_t index, float gain) override {
    if (index == 0) host_gain = gain;
  }
  void set_guest_gain(std::size_t index, float gain) override { guest_gain.at(index) = gain; }
};

// A studio's empty registry of the test's own, whose voices it listens to.
class CleanRegistry {
 public:
  CleanRegistry() { voice->use_mixer(mixer); }
  CleanRegistry(const CleanRegistry&) = delete;
  CleanRegistry& operator=(const CleanRegistry&) = delete;

  std::shared_ptr<GainMixer> mixer = std::make_shared<GainMixer>();
  std::shared_ptr<podcast_voice::Voices> voice = std::make_shared<podcast_voice::Voices>();
  std::shared_ptr<Guests> guests = std::make_shared<Guests>(voice);

  void clear() {
    auto held = guests->hold();
    while (!held->guests().empty()) held->remove(held->guests().front().id);
  }
};

class WithRegistry : public ::testing::Test {
 protected:
  CleanRegistry clean;
  std::shared_ptr<GainMixer>& mixer = clean.mixer;
};

inline phonecam_records::Session session_of(std::string id, std::uint64_t expires_at = 100'000, std::uint64_t server_now = 40'000) {
  return phonecam_records::Session{.sessionId = std::move(id),
                           .joinUrl = "https://zarnell.app/studio/cam#t=abc",
                           .expiresAt = expires_at,
                           .serverNow = server_now,
                           .iceServers = {json::Value(json::String("stun:s"))}};
}

// A guest id of the right form, told apart by its last digit.
inline std::string id_of(char last) { return std::string(31, 'a') + last; }

}  // namespace podcast_guests::testing
