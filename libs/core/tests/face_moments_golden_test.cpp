// The face director's schedule and moments (in schedule mode and, with a
// director script, in channel mode), the face deformation and the elements'
// beat pulse against tables written by a second, independent writing
// (tests/data/face_moments_reference.py, not run here).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

using namespace core::face_fx;
using core::features::MusicFrame;
using core::fx_channels::Forced;
using core::visuals::Band;

// Holds the expected lines of this file's tests. Each test builds a case name, such as
// "schedule_cycled_5", and `core_test::case_lines` picks that case out.
constexpr const char* kFaceMomentsTable = "face_moments_golden.txt";

// Nine significant digits tell any two different floats apart, so equal texts mean equal values
// and the tables can be compared as strings without a tolerance. The widening to double is exact,
// and the longest output fits the 32 characters.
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
  // Built from a copy of `plain`, so a key that is not set here keeps the default of `FxDirector`.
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
  // A zero length stands among the usable ones, so the table also fixes what the schedule makes of
  // it.
  cycled.bars = {2, 3, 0, 5};
  // The seed needs more than 32 bits: a hash that took only its low half would draw other steps.
  cycled.seed = 0xFFFFFFFFFFFFull;
  // Size and speed run backwards here, the first number above the second, to pin the draws from a
  // reversed range.
  cycled.size = {1.2f, 0.2f};
  cycled.speed = {2.0f, 0.5f};
  // The key becomes part of the table's case name, and the number beside each director is its gap
  // in beats: 0, 16 and 8.
  return {{"default", {plain, 0.0f}}, {"changed", {changed, 16.0f}}, {"cycled", {cycled, 8.0f}}};
}

// Covers three directors with two scene seeds, six cases in all. A line reads "bar beats" and then
// "kind:size:speed" for each pick; a step without picks is written as its bar and beats alone.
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
      // Comparing the whole lists makes a missing or an extra step fail as well as a changed
      // number.
      EXPECT_EQ(got, core_test::case_lines(kFaceMomentsTable, "schedule_" + name + "_" + std::to_string(seed)));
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
      // Beats without an answer, such as those before the first step, still get a line; otherwise
      // later lines would shift against the table.
      if (!active) {
        got.push_back(g(beat) + " none");
        continue;
      }
      std::string line = g(beat) + " " + std::to_string(active->phrase_start) + " " + std::to_string(active->phrase_end);
      // The six numbers of the transition are written only while it is on, so what the record
      // holds when off is not compared.
      const FxTransition& t = active->transition;
      line += t.on ? " on " + g(t.progress) + " " + g(t.envelope) + " " + g(t.amount) + " " + g(t.start_beat) + " " +
                         g(t.swap_beat) + " " + g(t.end_beat)
                   : " off";
      for (const ActivePick& pick : active->picks)
        line += " " + std::to_string(static_cast<int>(pick.kind)) + ":" + g(pick.size) + ":" + g(pick.speed) + ":" +
                g(pick.duration) + ":" + g(pick.progress) + ":" + g(pick.envelope);
      got.push_back(line);
    }
    EXPECT_EQ(got, core_test::case_lines(kFaceMomentsTable, "active_" + name));
  }
}

// The bands and the kick of the `n`-th frame of the deformation tables.
MusicFrame varied_music(int n, float beat) {
  // The four values repeat after 7, 5, 3 and 4 frames, so a combination returns only after 420
  // frames. Bass stops at 6/7, while the other three reach exactly 1.
  MusicFrame music;
  music.beat = beat;
  music.bass = static_cast<float>(n % 7) / 7.0f;
  music.mid = static_cast<float>(n % 5) / 4.0f;
  music.high = static_cast<float>(n % 3) / 2.0f;
  music.kick = static_cast<float>(n % 4) / 3.0f;
  return music;
}

TEST(FaceMomentsGolden, DeformationOver64Beats) {
  // `auto` without a reference copies the pair out of the map, which is a temporary; a reference
  // would dangle after this line.
  auto [director, gap] = directors().at("changed");
  const Deform deform{.breathe = 0.5f, .breathe_band = Band::Lowmid, .sweep_chance = 0.5f};
  std::vector<std::string> got;
  // Quarter beats from 0 to 64 with both ends, so 257 lines.
  for (int b = 0; b <= 256; ++b) {
    const MusicFrame music = varied_music(b, static_cast<float>(b) * 0.25f);
    const FaceDeform out = deform_with(deform, director, 5, music, Forced{}, gap, 0.0f);
    std::string line = g(music.beat);
    // The order of this list is the column order of the table, so a new value has to take the same
    // place in both.
    for (const float value : {out.explode, out.extrude, out.shatter, out.breathe, out.ripple, out.twist,
                              out.sweep_phase, out.sweep_dir, out.sweep, out.high_moment, out.transition_envelope,
                              out.transition_amount})
      line += " " + g(value);
    got.push_back(line);
  }
  EXPECT_EQ(got, core_test::case_lines(kFaceMomentsTable, "deform_changed"));
}

// Channel mode: the director, the scene seed and the damping of a bar.
struct ChannelCase {
  FxDirector director;
  std::uint64_t scene_seed;
  // A plain function pointer, so the lambdas given for it below cannot capture anything.
  float (*damping)(std::uint32_t bar);
};

std::map<std::string, ChannelCase> channel_cases() {
  using core::fx_channels::Channel;
  FxDirector all;
  all.enabled = true;
  all.transition_bars = 8;
  all.transition_beats = 6.0f;
  // The two channels are appended to the default list, so this case plays the default plan plus
  // prism and eyes.
  all.channels.enabled = true;
  all.channels.list.push_back(Channel::Prism);
  all.channels.list.push_back(Channel::Eyes);

  FxDirector changed;
  changed.enabled = true;
  // Three face kinds: cycles often draw the same set and take another kind.
  changed.moments = {MomentKind::Explode, MomentKind::Explode, MomentKind::Grid,
                     MomentKind::Twist,   MomentKind::Sweep,   MomentKind::Glitch};
  changed.blend_chance = 0.3f;
  changed.pair_chance = 0.5f;
  changed.size = {1.4f, 0.3f};
  changed.speed = {0.5f, 2.0f};
  changed.length_beats = {1.0f, 3.0f};
  changed.transition_bars = 4;
  changed.transition_beats = 3.0f;
  changed.seed = 0xABCDEF12345ull;
  changed.channels.enabled = true;
  // Moments stands both first and last, so the table also covers a channel that is listed twice.
  changed.channels.list = {Channel::Moments,   Channel::Eyes,       Channel::ModelOff,    Channel::Grid,
                           Channel::Glitch,    Channel::Lasers,     Channel::Skin,        Channel::Bursts,
                           Channel::InnerRays, Channel::InnerBurst, Channel::SpaceGlitch, Channel::Moments};
  // The reference writes straight into `changed`, so these keys must be set before the return
  // below copies the director.
  core::fx_channels::ChannelKeys& moments = changed.channels.keys[Channel::Moments];
  moments.max_run_bars = {2, 6};
  moments.speed = {0.5f, 2.0f};
  // Short rests, so that model_off runs again with an odd run index.
  core::fx_channels::ChannelKeys& model_off = changed.channels.keys[Channel::ModelOff];
  model_off.cooldown_bars = {2, 6};
  model_off.weight = 2.0f;
  changed.channels.density = {0.6f, 0.3f};
  changed.channels.big_bars = {8, 16};
  changed.channels.big_chance = 0.9f;
  changed.channels.seed = 3;
  return {{"all", {all, 5, [](std::uint32_t) { return 0.0f; }}},
          {"changed", {changed, 7, [](std::uint32_t bar) {
                         // Damping changes every 16 bars: 0 for bars 0 to 15, 0.5 up to 31, 0.2 up
                         // to 47 and 0.75 up to 63. Bar 64, the last one asked, wraps around to 0.
                         constexpr std::array<float, 4> kDamping{0.0f, 0.5f, 0.2f, 0.75f};
                         return kDamping[bar / 16 % 4];
                       }}}};
}

// The director's commands, applied at their beat before it is asked.
const std::vector<std::pair<float, std::string>> kMomentsScript{
    {6.0f, "fire explode 1.5"},
    {18.5f, "fire transition\nfire sweep 0.4"},
    {30.0f, "on moments 1.6\noff grid"},
    {44.0f, "fire twist 3"},
    {45.0f, "fire implode"},
    {64.0f, "on model_off 0.7"},
    {80.0f, "off moments\non lasers 1.2\non glitch"},
    {100.0f, "fire deconstruct 2"},
    {120.0f, "auto all"},
    {150.0f, "eyes look"},
    {170.5f, "fire grid 0.8\nfire ripple"},
    {200.0f, "off eyes"},
    {210.0f, "on skin 2"},
    {230.0f, "on eyes"},
    {236.0f, "fire transition 1\nauto skin"},
    {250.0f, "fire breathe"},
};

// Plays 64 bars at every half beat with the script, handing each beat, its
// damping and the overrides of the moment to `visit`.
template <typename Visit>
void play_channel_case(const ChannelCase& entry, Visit visit) {
  // Starts empty for each case and then keeps what the script adds, so a later beat sees the
  // overrides of all earlier ones.
  Forced forced;
  for (int i = 0; i <= 512; ++i) {
    const float beat = static_cast<float>(i) * 0.5f;
    // The exact comparison works because the script's beats are multiples of 0.5. An entry at 18.3
    // would match no step of the loop and would be skipped silently.
    for (const auto& [at, script] : kMomentsScript)
      if (at == beat) {
        EXPECT_TRUE(forced.apply(script, beat).has_value()) << script;
      }
    // Eight half beats make a bar, so step 200 is beat 100 in bar 25. Commands of this beat are
    // already applied when `visit` runs.
    visit(i, beat, entry.damping(static_cast<std::uint32_t>(i / 8)), forced);
  }
}

std::string channel_line(float beat, const FxActive& active) {
  std::string line = g(beat) + " " + std::to_string(active.phrase_start) + " " + std::to_string(active.phrase_end) +
                     " " + std::to_string(active.phrase_kind) + " " + g(active.grid.grid) + " " +
                     g(active.grid.second) + " " + g(active.inner_leak());
  const FxTransition& t = active.transition;
  line += t.on ? " on " + g(t.progress) + " " + g(t.envelope) + " " + g(t.amount) + " " + g(t.start_beat) + " " +
                     g(t.swap_beat) + " " + g(t.end_beat)
               : " off";
  for (const ActivePick& pick : active.picks)
    line += " " + std::to_string(static_cast<int>(pick.kind)) + ":" + g(pick.size) + ":" + g(pick.speed) + ":" +
            g(pick.duration) + ":" + g(pick.progress) + ":" + g(pick.envelope);
  // The bar separates picks from channels, since both are written as numbers joined by colons.
  line += " |";
  for (std::size_t n = 0; n < active.channels.size(); ++n) {
    const auto& state = active.channels[n];
    // Channels at level 0 are left out, so their status and intensity are not compared. The number
    // written is the position in `channels`.
    if (state.level > 0.0f)
      line += " " + std::to_string(n) + ":" + std::to_string(static_cast<int>(state.status)) + ":" + g(state.level) +
              ":" + g(state.intensity);
  }
  return line;
}

// A shorter way to read a failure than two whole lists: it reports the first line that differs.
// The length check only records its failure, so the lines are still compared.
void expect_moments_table(const std::vector<std::string>& got, const std::string& name) {
  const std::vector<std::string> want = core_test::case_lines(kFaceMomentsTable, name);
  EXPECT_EQ(got.size(), want.size()) << name;
  // The loop stops at the shorter list to stay within both. `ASSERT_EQ` leaves just this helper,
  // so the caller goes on with its next case.
  for (std::size_t n = 0; n < std::min(got.size(), want.size()); ++n)
    ASSERT_EQ(got[n], want[n]) << name << " line " << n;
}

TEST(FaceMomentsGolden, ChannelModeOver64BarsWithADirectorScript) {
  for (const auto& [name, entry] : channel_cases()) {
    std::vector<std::string> got;
    // The script is played to the end before anything is compared; the callback only collects
    // lines. Its first argument, the step number, is not needed here.
    play_channel_case(entry, [&](int, float beat, float damping, const Forced& forced) {
      const auto active = active_with(entry.director, entry.scene_seed, forced, beat, 0.0f, damping);
      got.push_back(active ? channel_line(beat, *active) : g(beat) + " none");
    });
    expect_moments_table(got, "channel_" + name);
  }
}

TEST(FaceMomentsGolden, ChannelModeDeformationOver64Bars) {
  const ChannelCase entry = channel_cases().at("changed");
  const Deform deform{.breathe = 0.5f, .breathe_band = Band::Lowmid, .sweep_chance = 0.5f};
  std::vector<std::string> got;
  play_channel_case(entry, [&](int i, float beat, float damping, const Forced& forced) {
    MusicFrame music = varied_music(i, beat);
    // Onset is set on top of the shared frame and runs from 0 to 1 in nine steps.
    music.onset = static_cast<float>(i % 9) / 8.0f;
    const FaceDeform out = deform_with(deform, entry.director, entry.scene_seed, music, forced, 0.0f, damping);
    std::string line = g(beat);
    // The twelve columns of the schedule mode table followed by the two model_off values.
    for (const float value : {out.explode, out.extrude, out.shatter, out.breathe, out.ripple, out.twist,
                              out.sweep_phase, out.sweep_dir, out.sweep, out.high_moment, out.transition_envelope,
                              out.transition_amount, out.model_off, out.model_off_dir})
      line += " " + g(value);
    got.push_back(line);
  });
  expect_moments_table(got, "deform_channel");
}

TEST(FaceMomentsGolden, BeatScaleOfFourElementsOver64Beats) {
  const core::elements::BeatScale scale;
  const std::vector<std::string> want = core_test::case_lines(kFaceMomentsTable, "beat_scale");
  ASSERT_EQ(want.size(), 257u);
  for (int b = 0; b <= 256; ++b) {
    MusicFrame music;
    // A sixteenth of a bar is a quarter beat, so 256 steps end at bar 16, which is beat 64.
    music.bar = static_cast<float>(b) / 16.0f;
    music.kick_strength[3] = static_cast<float>(b % 5) / 4.0f;
    std::istringstream words(want[static_cast<std::size_t>(b)]);
    std::string bar;
    std::string level;
    // A line holds the bar, a level and four expected scales. The level is read only to move on to
    // the scales.
    words >> bar >> level;
    // Checking the bar first makes a shifted table stop here rather than show up as wrong scales.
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
