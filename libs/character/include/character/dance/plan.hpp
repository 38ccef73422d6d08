#pragma once
// The bar planner: one bar of music at a time it picks the stretch of
// captured dance a dancer performs, a segment of 2, 4 or 8 consecutive beats
// of one take, as recorded or mirrored, scored against the bar's music, the
// transition graph, recent use, the dancer's drift from its spot and its
// facing, plus a seeded jitter. The same seed, music and requests give the
// same plans. Positions are whole millimetres on the floor, headings 1/1024
// of a turn. Single-threaded; nothing allocates after creation.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "character/dance/library.hpp"

namespace character::dance::plan {

// The music of one bar: bits 0-15 the beat length in ms (0 read as 1),
// 16-23 the energy, 24-31 the tempo class (above 3 read as 3).
using BarIn = std::uint32_t;

// Calls a caller's function from a bar index to its music without owning or
// copying it (so asking for a bar never allocates).
class BarLookup {
 public:
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, BarLookup> && std::is_object_v<std::remove_reference_t<F>> &&
             std::is_invocable_r_v<BarIn, F&, std::uint32_t>)
  BarLookup(F&& function)  // NOLINT(google-explicit-constructor): passed in place of the function
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(function)))),
        call_([](void* object, std::uint32_t bar) -> BarIn {
          return (*static_cast<std::remove_reference_t<F>*>(object))(bar);
        }) {}

  BarIn operator()(std::uint32_t bar) const { return call_(object_, bar); }

 private:
  void* object_;
  BarIn (*call_)(void*, std::uint32_t);
};

struct BarPlan {
  std::int32_t x = 0, z = 0;      // planned floor position at the start of the bar, mm
  std::uint32_t start = 0;        // the segment's first node
  std::uint32_t heading = 0;      // heading at the start of the bar, 0..1023
  std::uint8_t count = 0;         // beats in the segment: 2, 4 or 8
  bool operator==(const BarPlan&) const = default;
};

// A floor position and heading, advanced one node at a time.
struct Walk {
  std::int32_t x = 0, z = 0;
  std::uint32_t heading = 0;
  bool operator==(const Walk&) const = default;
};

// The best candidate so far of one bar.
struct Scored {
  std::int64_t cost = 0;
  std::uint32_t node = 0;
  std::uint8_t count = 0;
  bool continuation = false;
  bool operator==(const Scored&) const = default;
};

struct Planner {
  static constexpr std::uint32_t no_node = 0xFFFFFFFF;
  static constexpr std::uint32_t catch_up_bars = 8;

  Planner() = default;
  Planner(const Library& library, std::uint32_t seed);

  // Plans every bar up to `bar` not planned yet (asking `lookup` once for
  // each, in order) and returns the plan of `bar`. A bar `catch_up_bars` or
  // more past the planned ones, or older than the four newest plans, starts
  // over from the bar before it: a dancer who joins late, or whose music
  // jumps, dances only to what plays now, so that one call never plans more
  // than `catch_up_bars` bars.
  BarPlan bar(const Library& library, std::uint32_t bar, BarLookup lookup);
  // Forgets every plan; the next bar planned is `from`, from the spot and
  // heading 0 with no node used.
  void start_at(std::uint32_t from);

  std::vector<std::uint32_t> usage;  // per node: 1 + the bar it was last planned in, 0 = never
  Walk walk;                         // at the start of next_bar
  std::array<BarPlan, 4> plans{};    // bar b at b mod 4
  std::uint32_t seed = 0;
  std::uint32_t next_bar = 0;        // bars below it are planned
  std::uint32_t node = no_node;      // the node after the last planned segment
  std::uint32_t run = 0;             // consecutive bars that continued the one before
  std::uint32_t min_gap = 0;         // min(B / 10, 200)

 private:
  void plan_bar(const Library& library, std::uint32_t bar, BarIn music);
};

// The 32-bit hash finaliser every seeded choice goes through.
std::uint32_t fmix32(std::uint32_t h);

// `from` after the displacement and turn of one node (mirrored nodes step
// sideways and turn the other way).
Walk step(const Library& library, Walk from, std::uint32_t node);

// The cost of playing the m beats from node c in bar `bar` with music
// `music`, as a continuation or as a jump along an edge of weight `weight`.
// Every term is summed in 64 bits, so a cost never wraps. The caller makes
// sure the segment lies inside one take.
std::int64_t segment_cost(const Planner& planner, const Library& library, std::uint32_t bar, BarIn music,
                          std::uint32_t c, std::uint32_t m, bool continuation, std::uint8_t weight);

// Scores the segments of 4, 2 and 8 beats from node c that end before the
// take's last beat, keeping the first cheapest in `best`.
void score_candidate(const Planner& planner, const Library& library, std::uint32_t bar, BarIn music, std::uint32_t c,
                     bool continuation, std::uint8_t weight, std::optional<Scored>& best);

}  // namespace character::dance::plan
