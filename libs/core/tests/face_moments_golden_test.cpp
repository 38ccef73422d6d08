// The face director's schedule and moments, the face deformation and the
// elements' beat pulse against tables written by a second, independent
// writing (tests/data/face_moments_reference.py, not run here).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/elements.hpp"
#include "core/face_deform.hpp"
#include "golden_tables.hpp"

namespace {

using namespace show_core::face_fx;
using show_core::features::MusicFrame;
using show_core::fx_channels::Forced;
using show_core::visuals::Band;

constexpr const char* kTable = "face_moments_golden.txt";

std::string g(float x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
  return text;
}

// The three directors of the table with their heavy-moment gaps.
std::map<std::string, std::pair<FxDirector, float>> directors() {
  FxDirector plain;
  plain.enabled = true;
  FxDirector changed = plain;
  changed.bars = {4, 8};
  changed.moments = {MomentKind::Explode, MomentKind::Sweep, MomentKind::Ripple, MomentKind::Twist, MomentKind::Grid};
  changed.transition_bars = 16;
  changed.transition_beats = 6.0f;
  changed.pair_chance = 0.6f;
  changed.blend_chance = 0.3f;
  changed.length_beats = {2.0f, 4.0f};
  changed.seed = 9;
  FxDirector cycled = plain;
  cycled.cycle = true;
  cycled.moments = {MomentKind::Implode, MomentKind::Extrude, MomentKind::Skin, MomentKind::Breathe};
  cycled.bars = {2, 3, 0, 5};
  cycled.seed = 0xFFFFFFFFFFFFull;
  cycled.size = {1.2f, 0.2f};
  cycled.speed = {2.0f, 0.5f};
  return {{"default", {plain, 0.0f}}, {"changed", {changed, 16.0f}}, {"cycled", {cycled, 8.0f}}};
}

TEST(FaceMomentsGolden, ScheduleToBar512) {
  for (const auto& [name, entry] : directors()) {
    for (const std::uint64_t seed : {0ull, 5ull}) {
      std::vector<std::string> got;
      for (const FxStep& step : schedule(entry.first, seed, 512, entry.second)) {
        std::string line = std::to_string(step.bar) + " " + g(step.beats);
        for (const MomentPick& pick : step.picks)
          line += " " + std::to_string(static_cast<int>(pick.kind)) + ":" + g(pick.size) + ":" + g(pick.speed);
        got.push_back(line);
      }
      EXPECT_EQ(got, core_test::case_lines(kTable, "schedule_" + name + "_" + std::to_string(seed)));
    }
  }
}

TEST(FaceMomentsGolden, ScheduleModeMomentsEveryThreeQuartersOfABeat) {
  const Forced forced;
  for (const auto& [name, entry] : directors()) {
    std::vector<std::string> got;
    for (int i = 0; i < 342; ++i) {
      const float beat = static_cast<float>(i) * 0.75f;
      const auto active = active_with(entry.first, 5, forced, beat, entry.second, 0.0f);
      if (!active) {
        got.push_back(g(beat) + " none");
        continue;
      }
      std::string line = g(beat) + " " + std::to_string(active->phrase_start) + " " + std::to_string(active->phrase_end);
      const FxTransition& t = active->transition;
      line += t.on ? " on " + g(t.progress) + " " + g(t.envelope) + " " + g(t.amount) + " " + g(t.start_beat) + " " +
                         g(t.swap_beat) + " " + g(t.end_beat)
                   : " off";
      for (const ActivePick& pick : active->picks)
        line += " " + std::to_string(static_cast<int>(pick.kind)) + ":" + g(pick.size) + ":" + g(pick.speed) + ":" +
                g(pick.duration) + ":" + g(pick.progress) + ":" + g(pick.envelope);
      got.push_back(line);
    }
    EXPECT_EQ(got, core_test::case_lines(kTable, "active_" + name));
  }
}

TEST(FaceMomentsGolden, DeformationOver64Beats) {
  auto [director, gap] = directors().at("changed");
  const Deform deform{.breathe = 0.5f, .breathe_band = Band::Lowmid, .sweep_chance = 0.5f};
  std::vector<std::string> got;
  for (int b = 0; b <= 256; ++b) {
    MusicFrame music;
    music.beat = static_cast<float>(b) * 0.25f;
    music.bass = static_cast<float>(b % 7) / 7.0f;
    music.mid = static_cast<float>(b % 5) / 4.0f;
    music.high = static_cast<float>(b % 3) / 2.0f;
    music.kick = static_cast<float>(b % 4) / 3.0f;
    const FaceDeform out = deform_with(deform, director, 5, music, Forced{}, gap, 0.0f);
    std::string line = g(music.beat);
    for (const float value : {out.explode, out.extrude, out.shatter, out.breathe, out.ripple, out.twist,
                              out.sweep_phase, out.sweep_dir, out.sweep, out.high_moment, out.transition_envelope,
                              out.transition_amount})
      line += " " + g(value);
    got.push_back(line);
  }
  EXPECT_EQ(got, core_test::case_lines(kTable, "deform_changed"));
}

TEST(FaceMomentsGolden, BeatScaleOfFourElementsOver64Beats) {
  const show_core::elements::BeatScale scale;
  const std::vector<std::string> want = core_test::case_lines(kTable, "beat_scale");
  ASSERT_EQ(want.size(), 257u);
  for (int b = 0; b <= 256; ++b) {
    MusicFrame music;
    music.bar = static_cast<float>(b) / 16.0f;
    music.kick_strength[3] = static_cast<float>(b % 5) / 4.0f;
    std::istringstream words(want[static_cast<std::size_t>(b)]);
    std::string bar;
    std::string level;
    words >> bar >> level;
    ASSERT_EQ(bar, g(music.bar));
    for (std::uint64_t index = 0; index < 4; ++index) {
      std::string expected;
      words >> expected;
      // exp and sin may differ in the last place between libraries.
      EXPECT_NEAR(scale.at(7, index, music), core_test::number<float>(expected), 2e-6f) << bar << " element " << index;
    }
  }
}

}  // namespace
