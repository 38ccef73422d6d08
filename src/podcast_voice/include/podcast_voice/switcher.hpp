#pragma once
// Who is on camera in a podcast: every tick the voice levels of the people go
// in, with noise-floor tracking, hysteresis and hold times, and out comes the
// program (a speaker, or the group shot) when it changes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scenes/layouts.hpp"

namespace podcast_voice {

// One person this tick: "host", "mic:N" or "guest:N".
struct Person {
  std::optional<std::string> cam;  // the camera source that shows the person
  bool on = false;                 // may be put on camera
};
// By name, in byte order (every guest before "host").
using People = std::map<std::string, Person>;

// One podcast guest as the guest registry reports it.
struct Seat {
  std::uint32_t lane = 0;
  bool live = false;   // joined and set live
  bool video = false;  // the lane's newest video frame is less than a second old
};

// Person names with their levels (0 to 1), in the order `levels` gives them.
using Levels = std::vector<std::pair<std::string, float>>;

struct Voice {
  std::optional<std::uint64_t> since;  // start of the current talk spell
  std::uint64_t last = 0;              // the last tick counted as talking
  std::optional<float> floor;          // the tracked noise floor
  float level = 0;                     // smoothed
  bool talking = false;
};

struct Program {
  std::optional<std::string> speaker;  // none: the group shot
  std::optional<std::string> cam;
  friend bool operator==(const Program&, const Program&) = default;
};

class Switcher {
 public:
  // One decision step at `now` (milliseconds on the switcher's clock); a
  // program only when it differs from the last one handed out.
  std::optional<Program> feed(std::uint64_t now, const Levels& levels, const People& people);

 private:
  struct Talker {
    std::string name;
    float level;
  };
  std::vector<Talker> talkers(std::uint64_t now, const People& people) const;
  std::optional<std::string> choose(std::uint64_t now, const std::vector<Talker>& talkers, const People& people);

  std::optional<std::uint64_t> last_ms_;
  std::map<std::string, Voice> voices_;
  std::optional<std::string> speaker_;
  std::uint64_t switched_at_ = 0;
  std::uint64_t last_talk_ = 0;
  std::optional<std::string> challenger_;
  std::uint64_t challenger_since_ = 0;
  Program shown_;
};

// The people of one tick: the host, then every guest seat.
People people_of(bool host_live, const std::vector<Seat>& seats);

// The shot to show for a program: the speaker's camera large and the other
// cameras small, or everyone in a grid.
scenes::Shot shot(const Program& program, const People& people);

}  // namespace podcast_voice
