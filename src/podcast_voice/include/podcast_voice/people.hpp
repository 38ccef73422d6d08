#pragma once
// The voices of the podcast's people: their levels for the meters and the
// switcher, and the gains the mixer applies to each of them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "podcast_voice/switcher.hpp"

namespace shell {
class App;
}

namespace podcast_voice {

// What the switcher reads of the audio mixer and writes into it.
class Mixer {
 public:
  virtual ~Mixer() = default;
  // Linear peaks per microphone input (0 the host's own); empty when the mix is not running.
  virtual std::vector<std::optional<float>> mic_levels() const = 0;
  // Linear peaks per phone lane 0 to 3; none for a lane silent for two seconds.
  virtual std::array<std::optional<float>, 4> guest_levels() const = 0;
  virtual void set_mic_gain(std::size_t index, float gain) = 0;
  virtual void set_guest_gain(std::size_t index, float gain) = 0;
};
struct HostSettings {
  std::uint8_t level = 100;
  bool live = true;
};

// One studio's voices: the mixer the switcher reads and writes, where the
// podcast guests' seats are read, and the host's settings. Kept with the
// app's state (`voices_of`); start-up hands it the mixer and the seats, and
// the guest commands are given it; each test makes its own.
class Voices {
 public:
  // None: no levels, gains dropped.
  void use_mixer(std::shared_ptr<Mixer> mixer);
  std::shared_ptr<Mixer> mixer() const;
  // None: no guests.
  void use_seats(std::function<std::vector<Seat>()> seats);
  std::vector<Seat> seats() const;

  // The host's volume and live switch; stored, then applied with `set_person`.
  void set_host(std::optional<std::uint8_t> level, std::optional<bool> live);
  HostSettings host() const;

 private:
  mutable std::mutex hooks_mutex_;
  std::shared_ptr<Mixer> mixer_;
  std::function<std::vector<Seat>()> seats_;
  mutable std::mutex host_mutex_;
  HostSettings host_;
};
std::shared_ptr<Voices> voices_of(shell::App& app);

// A linear peak as a meter level: -60 dBFS and below is 0, 0 dBFS is 1.
float level_of(float peak);

// "host", then "mic:N" and "guest:N" for every level the mixer reports.
Levels levels(const Voices& voice);

struct PersonLevel {
  std::string person;
  float level = 0;
};
std::vector<PersonLevel> podcast_levels(const Voices& voice);

// Sets a person's gain: (level / 100)² when heard, 0 when not. "host" sets
// entry 0 of both tables; "mic:N" and "guest:N" entry N for N from 1 to 3.
// False, with nothing stored, for any other name.
bool set_person(const Voices& voice, std::string_view name, std::uint8_t level, bool on);

}  // namespace podcast_voice

template <>
inline constexpr auto json::shape<podcast_voice::PersonLevel> =
    json::record("PersonLevel", json::field("person", &podcast_voice::PersonLevel::person),
                 json::field("level", &podcast_voice::PersonLevel::level));
