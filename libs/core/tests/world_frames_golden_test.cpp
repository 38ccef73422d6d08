// The effect scheduler and the prism and tunnel frames against the tables
// that tests/data/world_frames_reference.py, a second writing of them, made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/prism_frame.hpp"
#include "core/tunnel_frame.hpp"
#include "core/world_looks.hpp"
#include "golden_tables.hpp"

namespace {

using core_test::case_lines;
using core_test::number;
using core::worlds::ActiveFx;
using core::worlds::FxSchedule;
using core::worlds::ScheduledFx;
using core::worlds::Scheduler;

// Both the scheduler cases and the frame cases live in this one table, so a case name built below
// must match the table's letter for letter.
constexpr const char* kWorldFramesTable = "world_frames_golden.txt";

// Empty pieces are dropped, so two spaces in a row part words just as one does, and an empty line
// gives no words.
std::vector<std::string> split_words(const std::string& line, char split = ' ') {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; std::getline(in, word, split);)
    if (!word.empty()) words.push_back(word);
  return words;
}

// A slot as the table writes it: "-" or "effect:start:bars".
std::string slot_text(const std::optional<ScheduledFx>& slot) {
  if (!slot) return "-";
  // A default stream writes floats with up to six significant digits and no trailing zeros, so
  // effect 2 from bar 4 for 8 bars reads "2:4:8". The slots are compared as this text, not as
  // floats.
  std::ostringstream text;
  text << slot->effect << ':' << slot->start << ':' << slot->bars;
  return text.str();
}

// Within float rounding of the reference's libm, relative for large values.
void expect_close(float got, const std::string& want, const std::string& what) {
  const float wanted = number<float>(want);
  // The tolerance is 2e-5 up to a magnitude of 1 and grows from there: a wanted 500 may be off by
  // 0.01.
  EXPECT_NEAR(got, wanted, 2e-5f * std::max(1.0f, std::abs(wanted))) << what;
}

TEST(WorldFramesGolden, TheSchedulersSlotsAtEveryBar) {
  // `off` holds one effect of each world, wave from the prism field's list and zoom from the
  // tunnel's, so the changed schedule touches both kinds.
  FxSchedule changed;
  changed.first = 6.0f;
  changed.long_chance = 0.7f;
  changed.rest = 0.1f;
  changed.pair = 0.6f;
  changed.cooldown = {12.0f, 5.0f};
  changed.off = {"wave", "zoom"};
  changed.seed = 7;
  const core::prism::PrismField prism;
  const core::tunnel::FractalTunnel tunnel;
  for (const auto& [kind, names] : {std::pair{"prism", core::worlds::effects(prism)},
                                    std::pair{"tunnel", core::worlds::effects(tunnel)}}) {
    for (const std::uint64_t seed : {1u, 99u}) {
      for (const auto& [fx_name, fx] : {std::pair{"default", FxSchedule{}}, std::pair{"changed", changed}}) {
        // Two kinds, two seeds and two schedules make eight cases, named like
        // "sched-prism-99-changed".
        const std::string name = std::string("sched-") + kind + "-" + std::to_string(seed) + "-" + fx_name;
        const auto lines = case_lines(kWorldFramesTable, name);
        // Bars 0 to 256 with both ends counted. The assertion also keeps the index into `lines`
        // below in range.
        ASSERT_EQ(lines.size(), 257u) << name;
        // A new scheduler for each case keeps one seed's or schedule's state out of the next.
        // Within a case it is advanced one bar at a time in rising order.
        Scheduler scheduler(seed, fx);
        for (int bar = 0; bar <= 256; ++bar) {
          const ActiveFx active = scheduler.advance(fx, names, static_cast<float>(bar));
          const auto want = split_words(lines[static_cast<std::size_t>(bar)]);
          ASSERT_EQ(want.size(), 3u);
          // The line's first word is not compared; the two slots are joined so that a failure
          // shows both at once.
          EXPECT_EQ(slot_text(active[0]) + " " + slot_text(active[1]), want[1] + " " + want[2]) << name << " bar " << bar;
        }
      }
    }
  }
}

// At four beats to a bar the single effects run over beats 16 to 48 and the pair over 8 to 24. The
// list holds these edges, points shortly after a start, where an effect is still easing in, and
// beats long after the end.
constexpr std::array<float, 20> kBeats{0.0f,  3.7f,  8.0f,  12.5f, 16.0f,  16.75f, 17.3f, 20.0f, 22.1f, 24.0f,
                                       25.99f, 31.25f, 32.0f, 37.5f, 40.0f, 45.2f, 47.9f, 48.0f, 61.0f, 1000.3f};

// The tables' slots: none, each effect alone over bars 4..12, and the last
// effect with effect 1 over bars 2..6.
std::vector<std::pair<std::string, ActiveFx>> frame_slots(std::size_t count) {
  std::vector<std::pair<std::string, ActiveFx>> slots{{"none", ActiveFx{}}};
  for (std::size_t effect = 0; effect < count; ++effect)
    slots.push_back({"fx" + std::to_string(effect), ActiveFx{ScheduledFx{effect, 4.0f, 8.0f}}});
  // `count` must be above 2 for the pair to be two different effects. With 6 it is effects 5 and
  // 1, with 7 it is 6 and 1.
  slots.push_back({"pair", ActiveFx{ScheduledFx{count - 1, 2.0f, 4.0f}, ScheduledFx{1, 2.0f, 4.0f}}});
  return slots;
}

// Each line of the case: the beat, then the frame's values in order.
template <typename Values>
void expect_frames(const std::string& name, Values values_at) {
  const auto lines = case_lines(kWorldFramesTable, name);
  // A failed assertion leaves only this helper, so the calling test goes on with its next case.
  ASSERT_EQ(lines.size(), kBeats.size()) << name;
  for (std::size_t i = 0; i < kBeats.size(); ++i) {
    const auto want = split_words(lines[i]);
    const std::vector<float> got = values_at(kBeats[i]);
    ASSERT_EQ(want.size(), got.size() + 1) << name;
    for (std::size_t v = 0; v < got.size(); ++v)
      expect_close(got[v], want[v + 1], name + " beat " + want[0] + " value " + std::to_string(v));
  }
}

TEST(WorldFramesGolden, PrismFrames) {
  core::prism::PrismField field;
  field.seed = 3;
  field.look = 1;
  for (const std::uint64_t seed : {1u, 7777u}) {
    // The 6 is the number of prism effects. It gives eight slot sets, so the two seeds make
    // sixteen cases of 20 beats each.
    for (const auto& [slots_name, active] : frame_slots(6)) {
      expect_frames("prism-" + std::to_string(seed) + "-" + slots_name, [&](float beat) {
        const auto f = core::prism::frame(field, seed, {}, active, beat);
        // These 17 values must stay in the order of the table's columns. A failure gives only the
        // position, so "value 4" is `mirror_from`. The fold counts become floats to fit the one
        // vector.
        return std::vector<float>{f.shape[0],
                                  f.shape[1],
                                  f.shape[2],
                                  f.shape[3],
                                  static_cast<float>(f.mirror_from),
                                  static_cast<float>(f.mirror_to),
                                  f.mirror_blend,
                                  f.mirror,
                                  f.shatter,
                                  f.wave,
                                  f.lens,
                                  f.steps,
                                  f.depth_flip,
                                  f.spin,
                                  f.travel,
                                  f.presence,
                                  f.intro};
      });
    }
  }
}

TEST(WorldFramesGolden, TunnelFrames) {
  core::tunnel::FractalTunnel tunnel;
  tunnel.seed = 3;
  for (const std::uint64_t seed : {1u, 7777u}) {
    // Seven effects give nine slot sets. The look stays at its default here, while the prism case
    // above sets look 1.
    for (const auto& [slots_name, active] : frame_slots(7)) {
      expect_frames("tunnel-" + std::to_string(seed) + "-" + slots_name, [&](float beat) {
        const auto f = core::tunnel::frame(tunnel, seed, {}, active, beat);
        // Fourteen values in column order, so "value 9" in a failure is the zoom.
        return std::vector<float>{static_cast<float>(f.sides_from),
                                  static_cast<float>(f.sides_to),
                                  f.sides_blend,
                                  f.fold,
                                  f.ratio,
                                  f.twist,
                                  f.counter,
                                  f.scale,
                                  f.spin,
                                  f.zoom,
                                  f.depth_flip,
                                  f.travel,
                                  f.presence,
                                  f.intro};
      });
    }
  }
}

}  // namespace
