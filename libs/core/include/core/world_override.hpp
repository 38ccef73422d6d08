#pragma once
// The show director's live overrides of the world schedule and the stage's
// travel between the face and a world.
//
// The override chain is a stack of commands: each link owns the one below
// it and reads it only at its own time (`at`, in bars), so any beat can be
// asked in any order. The caller owns the chain; only `Override::parse` and
// `settle` change it, and neither may run while another call reads it.
// Every answer replays the schedule from bar 0 and allocates nothing for a
// settled chain. A command file stacks a link per line, so no walk over the
// chain recurses per link: answers, settling and freeing all take time
// linear in the chain's length and a fixed depth of stack.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/world_schedule.hpp"

namespace core::world_director {

// The camera's flight between the face and a world, and the distance the
// stage has travelled so far.
struct TravelState {
  float amount = 0.0f;      // sin²(pi x) inside a flight, else 0
  float progress = 0.0f;    // x, at least 0.000001 inside a flight, else 0
  float start_beat = 0.0f;  // the flight's first beat, else 0
  float distance = 0.0f;    // total distance covered, also between flights
  bool from_face = false;   // the flight leaves the face for a world
  friend bool operator==(const TravelState&, const TravelState&) = default;
};

struct Override;

// Frees a chain link by link from the top, so a long chain does not free
// itself by one nested call per link.
struct ChainDeleter {
  void operator()(Override* link) const;
};
using ChainLink = std::unique_ptr<Override, ChainDeleter>;

// A command link: its bar, at least 0, and the chain below it.
struct Command {
  float at = 0.0f;
  ChainLink previous;
};

struct Auto {};
struct Hold : Command {};     // keeps what is shown, its weight rising to 1
struct Next : Command {};     // the schedule's segment after the running one
struct ToFace : Command {};   // the face
struct ToWorld : Command {    // the first roster world of this name, or "face"
  std::string name;
};
struct Release : Command {};  // back to the schedule, fading across
struct Settled {              // a collapsed chain: what it gave at the link above
  float distance = 0.0f;
  WorldPick pick;
};

struct Override {
  std::variant<Auto, Hold, Next, ToFace, ToWorld, Release, Settled> link;

  // The chain after the `world` command's argument at `beat`: "auto" (a
  // Release, or Auto when `previous` already hands back to the schedule),
  // "hold", "next", "face", or any other text as a world's name. The empty
  // text fails, and `previous` is dropped.
  static std::expected<Override, std::string> parse(std::string_view text, Override previous, float beat);

  // The command link, or nothing for Auto and Settled.
  const Command* command() const;
  Command* command();
};

// A Next, ToFace or ToWorld link worked out: what it leaves and where to.
struct Jump {
  WorldPick from;  // the pick at the link's time under the link below
  SegmentKind kind = SegmentKind::World;
  std::uint64_t index = 0;
  std::uint64_t look = 0;
  bool travel = false;     // the change flies
  float travel_bar = 0.0f;  // ceil(at)
  float at = 0.0f;
};

// The pick at `beat` under the chain.
WorldPick now(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain,
              float beat);

// The jump of a Next, ToFace or ToWorld link; nothing for other links and
// for a world name the roster does not hold.
std::optional<Jump> jump_of(const WorldDirector& director, std::uint64_t seed, const Roster& roster,
                            const Override& chain);

// The flights of the automatic schedule alone: one centred on each boundary
// between a world and the face, each adding `travel_distance` when over.
TravelState travel_at(const WorldDirector& director, std::uint64_t seed, const Roster& roster, float beat);

// The flight at `beat` under the chain; links after `beat` are not yet
// there, and a name the roster does not hold has no flight of its own.
TravelState travel(const WorldDirector& director, std::uint64_t seed, const Roster& roster, const Override& chain,
                   float beat);

// c − sin(2πc) / 2π with c = `x` limited to 0..1: the share of a flight's
// distance covered at progress `x`, starting and ending with zero slope.
float travel_share(float x);

// Collapses the chain into one with the same answers: links below the top
// that name no roster world are dropped, and everything below the topmost
// link that names one (or is another command) becomes a Settled link.
// Afterwards at most one command, under an unknown name on top, sits above
// an Auto or a Settled. `beat` is not used.
void settle(const WorldDirector& director, std::uint64_t seed, const Roster& roster, Override& chain, float beat);

// A world director with its seed and roster: what a chain is worked out
// under.
struct Basis {
  WorldDirector director;
  std::uint64_t seed = 0;
  Roster roster;
};

// Keeps the top link over the chain's base and drops every link between:
// for a chain no director has worked out, so the first director to read it
// reads the last command over its own schedule.
void keep_last_command(Override& chain);

}  // namespace core::world_director
