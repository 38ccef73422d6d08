// The runway's expansion into model elements and its per-frame motion: the
// drives, channel gains and states, the transformer's windows, the cables
// and the snapping steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/runway_expand.hpp"
#include "core/runway_motion.hpp"
#include "core/scene.hpp"
#include "core/splitmix.hpp"

namespace {

namespace scene = core::scene;
namespace runway = core::runway;
using core::fx_channels::Channel;
using core::fx_channels::ChannelState;

// Wraps `elements`, a JSON array, in the smallest scene the tests need. A fatal assertion cannot
// be used in a function that returns a value, so a scene that fails to read is reported with its
// message and an empty one is returned, letting the calling test go on.
scene::Scene runway_scene_of(const std::string& elements) {
  auto read = scene::read_scene(R"({"name": "s", "palette": ["#000000", "#ffffff"], "elements": )" + elements + "}");
  EXPECT_TRUE(read) << read.error().message;
  return read.value_or(scene::Scene{});
}

// Each piece of the first runway becomes a model element right behind it, and the runway itself
// stays. A model takes over the piece's `src` and `transform`, but not `mat`, `snap`, `alt` or
// `mirror`; a `deconstruct` piece gets `#pieces` added to its source. Later runways stay
// unexpanded, even when the first has no pieces.
TEST(RunwayExpand, InsertsTheFirstRunwaysPiecesAsModelsAfterIt) {
  const std::string a = R"({"src": "a.glb", "transform": {"position": [1, 2, 3], "scale": 2}, "mat": "m",
                            "snap": true, "alt": {"position": [0, 1, 0]}})";
  const std::string b = R"({"src": "b.glb", "deconstruct": true, "mirror": true})";
  const std::string two = R"({"type": "runway", "pieces": [)" + a + "," + b + "]}";
  struct Row {
    std::string name, elements, expanded;
  };
  const std::vector<Row> rows{
      {"no runway", R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "model", "src": "x"}])",
       R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "model", "src": "x"}])"},
      {"third of five",
       R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "model", "src": "x"}, )" + two + R"(, {"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}])",
       R"([{"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "model", "src": "x"}, )" + two +
           R"(, {"type": "model", "src": "a.glb", "transform": {"position": [1, 2, 3], "scale": 2}},
             {"type": "model", "src": "b.glb#pieces"}, {"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}, {"type": "field", "mesh": "cube", "layout": "ring", "count": 4, "radius": 2, "size": 0.5}])"},
      {"two runways", "[" + two + "," + two + "]",
       "[" + two + R"(, {"type": "model", "src": "a.glb", "transform": {"position": [1, 2, 3], "scale": 2}},
             {"type": "model", "src": "b.glb#pieces"}, )" + two + "]"},
      {"an empty first runway", R"([{"type": "runway"}, )" + two + "]", R"([{"type": "runway"}, )" + two + "]"},
      {"an empty src", R"([{"type": "runway", "pieces": [{"deconstruct": false}]}])",
       R"([{"type": "runway", "pieces": [{"deconstruct": false}]}, {"type": "model", "src": ""}])"},
  };
  for (const Row& row : rows) {
    const scene::Scene given = runway_scene_of(row.elements);
    // A copy taken before the call, to show that `expand` leaves the scene it is given unchanged.
    const scene::Scene kept = given;
    EXPECT_EQ(runway::expand(given), runway_scene_of(row.expanded)) << row.name;
    EXPECT_EQ(given, kept) << row.name;
  }
  // One runway and its two pieces make three elements.
  EXPECT_EQ(runway::expand(runway_scene_of("[" + two + "]")).elements.size(), 3u);
}

TEST(RunwayExpand, AnElementOfOnlyTheTagIsTheDefaultRunway) {
  const runway::Runway read = std::get<runway::Runway>(runway_scene_of(R"([{"type": "runway"}])").elements[0]);
  EXPECT_EQ(read, runway::Runway{});
  // The comparison above would still hold if reader and default changed together, so some defaults
  // are pinned to their numbers as well.
  EXPECT_EQ(read.behind, 12.0f);
  EXPECT_EQ(read.sky_intensity, 0.35f);
  EXPECT_EQ(read.prism, 0.6f);
  EXPECT_EQ(read.grid.colors, (std::vector<std::size_t>{1, 4}));
  EXPECT_TRUE(read.transform.enabled);
  EXPECT_EQ(read.grid, runway::WorldGrid{});
}

TEST(RunwayMotion, DrivesFollowTheClampedMusicAndTheBar) {
  const runway::React react;
  core::features::MusicFrame music;
  music.beat = 8.0f;
  // A kick of 1.7 is held to 1, so the two kick drives below come out at their full setting. The
  // levels mostly differ from each other, to show which of them feeds a drive: the breathing
  // follows 0.5 and the fog the bass of 0.25.
  music.kick = 1.7f;
  music.bass = 0.25f;
  music.sub = 0.5f;
  music.high = std::nanf("");
  music.air = 0.5f;
  music.mid = 0.6f;
  music.onset = 0.5f;
  const auto drive = react.drive(music);
  EXPECT_EQ(drive[0], react.kick_chase);
  EXPECT_EQ(drive[1], react.kick_line);
  EXPECT_EQ(drive[2], 0.5f * react.bass_breathe);
  EXPECT_EQ(drive[3], 0.25f * react.bass_fog);
  EXPECT_EQ(drive[4], 0.5f * react.highs_sparkle);  // a NaN level is ignored by the max
  EXPECT_EQ(drive[5], 0.5f * react.snare_fins);
  // Beat 8 opens a bar of four beats, where the push is at its full strength.
  EXPECT_EQ(drive[6], react.downbeat_push);
  EXPECT_EQ(drive[7], 0.5f * react.transient_debris);
  // The push decays through each bar and restarts with the next: beat 10 is two beats into its
  // bar, just like beat 2, and gives exp(−5), about 0.0067. Beat −3 counts as beat 0; wrapped into
  // a bar it would be one beat in and already decayed.
  for (const auto& [beat, push] : std::vector<std::pair<float, float>>{
           {-3.0f, 1.0f}, {0.0f, 1.0f}, {2.0f, std::exp(-5.0f)}, {10.0f, std::exp(-5.0f)}}) {
    music.beat = beat;
    EXPECT_FLOAT_EQ(react.drive(music)[6], push * react.downbeat_push) << beat;
  }
}

TEST(RunwayMotion, GainIsTheFirstStatesLevelTimesIntensityHeldTo1Point5) {
  const std::vector<ChannelState> states{
      {.level = 1.0f, .intensity = 2.0f, .channel = Channel::Grid},
      {.level = 0.5f, .intensity = 0.5f, .channel = Channel::Prism},
      {.level = 0.1f, .intensity = 0.1f, .channel = Channel::Prism},
      {.level = -1.0f, .intensity = 1.0f, .channel = Channel::Gear},
      {.level = std::nanf(""), .intensity = 1.0f, .channel = Channel::Camera},
  };
  // 1 * 2 = 2 is held to 1.5. For Prism the first state gives 0.5 * 0.5 = 0.25 and the second is
  // passed over. A negative or NaN product gives 0, and so does a channel that has no state in the
  // list.
  EXPECT_EQ(runway::gain(states, Channel::Grid), 1.5f);
  EXPECT_EQ(runway::gain(states, Channel::Prism), 0.25f);
  EXPECT_EQ(runway::gain(states, Channel::Gear), 0.0f);
  EXPECT_EQ(runway::gain(states, Channel::Camera), 0.0f);
  EXPECT_EQ(runway::gain(states, Channel::Moments), 0.0f);
  EXPECT_EQ(runway::gain({}, Channel::Grid), 0.0f);
}

TEST(RunwayMotion, ChannelsAreTheEightRunwayStatesInNumberOrder) {
  runway::Runway off;
  // With the director off there are no states at all, not eight silent ones, so a caller must not
  // index the result unchecked.
  EXPECT_TRUE(runway::channels(off, 7, {}, 100.0f, 0.0f).empty());

  runway::Runway on;
  on.director.enabled = true;
  // Skin and Aura are not among the runway's eight channels, and Grid is listed twice: the list
  // has to be trimmed without losing its order or its repeats.
  on.director.list = {Channel::Skin, Channel::Grid, Channel::Aura, Channel::Prism, Channel::Grid};
  const std::vector<Channel> order{Channel::Moments,     Channel::Grid,    Channel::Glitch, Channel::Gear,
                                   Channel::SpaceGlitch, Channel::HoverFx, Channel::Camera, Channel::Prism};
  bool grid_ran = false;
  for (float beat = 0.0f; beat < 512.0f; beat += 2.0f) {
    const auto states = runway::channels(on, 7, {}, beat, 0.0f);
    // Fatal, because the loop below indexes `order` by the same number, and `states[1]` is read
    // after it.
    ASSERT_EQ(states.size(), 8u);
    for (std::size_t i = 0; i < states.size(); ++i) {
      EXPECT_EQ(states[i].channel, order[i]);
      // Left out of the trimmed list: no runs.
      if (states[i].channel != Channel::Grid && states[i].channel != Channel::Prism) {
        EXPECT_EQ(states[i].level, 0.0f) << beat;
      }
    }
    // Remembers whether Grid ran at some beat; otherwise the zero levels checked above would also
    // pass if nothing ever ran.
    grid_ran = grid_ran || states[1].level > 0.0f;
  }
  EXPECT_TRUE(grid_ran);

  // The same as `channels_at` with the trimmed list and the derived key.
  core::fx_channels::Channels trimmed = on.director;
  // The director's list without Skin and Aura, with the second Grid kept.
  trimmed.list = {Channel::Grid, Channel::Prism, Channel::Grid};
  // The key mixes the caller's key with the director's seed, so both change the runs. The order of
  // the nested hashes is part of the result: another nesting would give other runs.
  const std::uint64_t key = core::keyed_hash(7, core::keyed_hash(on.director.seed, 0x51570A1D));
  const auto all = core::fx_channels::channels_at(trimmed, key, {}, 300.0f, 0.25f);
  const auto states = runway::channels(on, 7, {}, 300.0f, 0.25f);
  // `all` is indexed by channel number, while `states` holds the runway's eight in the sequence of
  // `order`.
  for (std::size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(states[i], all[static_cast<std::size_t>(order[i])]) << i;

  // A channel left out still runs when forced on.
  core::fx_channels::Forced forced;
  ASSERT_TRUE(forced.apply("on gear", 0.0f));
  const auto forced_states = runway::channels(on, 7, forced, 16.0f, 0.0f);
  // Index 3 is Gear in `order`, and Gear is not in the director's list.
  EXPECT_GT(forced_states[3].level, 0.0f);
}

TEST(RunwayMotion, TransformerWindowsStartOnPhrasesAndEaseInAndOut) {
  const runway::Transformer t;
  EXPECT_EQ(t.weight(1, -1.0f), 0.0f);
  EXPECT_EQ((runway::Transformer{.enabled = false}.weight(1, 40.0f)), 0.0f);
  for (std::uint64_t key : {0ull, 1ull, 99ull}) {
    // The first phrase of 32 beats stays empty. Beat 32 itself is still 0, as the ease-in only
    // starts there.
    for (float beat = 0.0f; beat <= 32.0f; beat += 0.25f) EXPECT_EQ(t.weight(key, beat), 0.0f) << beat;
    // The first window lasts 4 to 8 bars: find its end from the first zero after it.
    float end = 36.0f;
    while (t.weight(key, end) > 0.0f) end += 0.25f;
    // The window opens at beat 32, so 4 to 8 bars of 4 beats put its end between 32 + 16 = 48 and
    // 32 + 32 = 64.
    EXPECT_GE(end, 48.0f) << key;
    EXPECT_LE(end, 64.0f) << key;
    EXPECT_EQ(std::fmod(end, 4.0f), 0.0f) << key;
    // Easing takes 4 beats at either side: the weight is full from beat 36 until 4 beats before
    // the end, and one half in the middle of each ease, at 34 and at `end` − 2.
    for (float beat = 36.0f; beat <= end - 4.0f; beat += 0.25f) EXPECT_EQ(t.weight(key, beat), 1.0f) << beat;
    EXPECT_FLOAT_EQ(t.weight(key, 34.0f), 0.5f);
    EXPECT_FLOAT_EQ(t.weight(key, end - 2.0f), 0.5f);
  }
  // `bars` held to 4 .. 8: every window 4 to 8 bars long, every start on a phrase.
  const runway::Transformer wide{.bars = {1.0f, 100.0f}};
  // The beat at which the current window opened, or −1 between windows.
  float start = -1.0f;
  for (float beat = 0.0f; beat < 4096.0f; beat += 1.0f) {
    const float w = wide.weight(5, beat);
    // The weight is still 0 on the opening beat itself, so the first beat above 0 comes one after
    // it: a window opening at 32 is first seen at 33. The closing beat reads 0 again, which makes
    // `beat - start` the full length. A window still open when the loop ends is not checked.
    if (w > 0.0f && start < 0.0f) start = beat - 1.0f;
    if (w == 0.0f && start >= 0.0f) {
      EXPECT_EQ(std::fmod(start, 32.0f), 0.0f) << start;
      EXPECT_GE(beat - start, 16.0f) << start;
      EXPECT_LE(beat - start, 32.0f) << start;
      start = -1.0f;
    }
  }
  // Past 100,000 windows the walk stops at 0.
  EXPECT_EQ(t.weight(1, 3.0e38f), 0.0f);
  // No window ends past infinity, so a walk from window to window needs its bound to return at
  // all.
  EXPECT_EQ(t.weight(1, std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(RunwayMotion, CablesHoldTheirLimitsAndCentreTheirLinks) {
  // 100 * 1000 would be 100,000 copies, and the total is held to 16,384.
  EXPECT_EQ((runway::Cable{.count = 100, .links = 1000}.copies()), 16384u);
  EXPECT_EQ((runway::Cable{.count = 0}.copies()), 0u);
  EXPECT_EQ(runway::Cable{}.copies(), 4u * 48u);
  // The product, 1.6e19, does not fit in 32 bits but does in 64, so it has to be formed in the
  // wider type before it is held.
  EXPECT_EQ((runway::Cable{.count = 4'000'000'000u, .links = 4'000'000'000u}.copies()), 16384u);

  // The middle link of an even cable sits at e = 0: its z is the row's own
  // offset plus the sway's cosine term only.
  const runway::Cable cable{.amplitude = 0.0f};
  // Row 2 hashes with 3, one more than its index. Draw 3 of that stream, stretched from 0 .. 1 to
  // −1 .. 1, gives the row's offset within `area[2]`. With `amplitude` at 0 the sway adds nothing
  // to the position, so the comparison can be exact.
  const std::uint64_t f = core::keyed_hash(cable.seed, 3);
  const float oz = (2.0f * core::unit_float(core::stream_draw(f, 3)) - 1.0f) * cable.area[2];
  const auto middle = cable.link(2, cable.links / 2, 1.5f);
  EXPECT_EQ(middle.position[2], oz);
  EXPECT_NEAR(middle.direction[2], 0.05f, 1e-6f);
  EXPECT_EQ(middle.direction[0], 0.0f);
  // Neighbouring links are one spacing apart along the cable.
  EXPECT_NEAR(cable.link(2, cable.links / 2 + 1, 1.5f).position[2] - oz, cable.spacing, 1e-5f);
  // The row's values come from its own index: other rows sit elsewhere.
  EXPECT_NE(cable.link(3, 24, 1.5f).position, middle.position);
}

TEST(RunwayMotion, SnapStepsRestOrEaseWithAnOvershoot) {
  const runway::Snap snap;
  // A weight of 0 or below gives the rest pose, whatever the step.
  EXPECT_EQ(runway::snap_pose(snap, 1, 2, 5.3f, 0.0f), (std::array{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(runway::snap_pose(snap, 1, 2, 5.3f, -1.0f), (std::array{0.0f, 0.0f, 0.0f}));

  // At beat 0 the previous step is step 0 as well: its pose scaled by the weight.
  const auto step_pose = [&](std::uint64_t item, std::uint64_t n) -> std::array<float, 3> {
    // Works out a step's pose independently of `snap_pose`, with stream 1 as in the calls below.
    // Draw 1 decides on rest, for about a third of the steps. The others slide by −0.2 to 1 times
    // `slide`, lift by 0 to 1 times `lift` and turn by −1 to 1 times `rotate`. The draw numbers
    // and the hash nesting must match the code under test.
    const std::uint64_t h = core::keyed_hash(1, core::keyed_hash(item + 1, n));
    const auto d = [&](std::uint64_t k) { return core::unit_float(core::stream_draw(h, k)); };
    if (d(1) < 0.33f) return {0.0f, 0.0f, 0.0f};
    return {(d(2) * 1.2f - 0.2f) * snap.slide, d(3) * snap.lift, (2.0f * d(4) - 1.0f) * snap.rotate};
  };
  int moving = 0;
  for (std::uint64_t item = 0; item < 20; ++item) {
    const auto pose = step_pose(item, 0);
    const auto at_zero = runway::snap_pose(snap, 1, item, 0.0f, 0.5f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(at_zero[i], pose[i] * 0.5f) << item;
    // From 40 % of a step on, each step holds its own pose.
    const auto held = runway::snap_pose(snap, 1, item, 3.5f, 1.0f);
    const auto three = step_pose(item, 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(held[i], three[i], 1e-5f) << item;
    // Adds 1 for an item whose step 3 is not the rest pose.
    moving += three != std::array{0.0f, 0.0f, 0.0f};
  }
  // About two thirds of the 20 items should move. The wide bounds show that both kinds of step
  // occurred, so neither branch of `step_pose` went unused.
  EXPECT_GT(moving, 5);
  EXPECT_LT(moving, 20);

  // `beats` 10 is held to 2: step 1 covers beats 2 to 4.
  const runway::Snap slow{.beats = 10.0f};
  // 2.8 is 40 % into the step of beats 2 to 4, where the ease has just ended, so it already shows
  // the pose held at 3.9. With steps of 10 beats both would still be easing.
  const auto two = runway::snap_pose(slow, 1, 4, 2.8f, 1.0f);
  const auto three = runway::snap_pose(slow, 1, 4, 3.9f, 1.0f);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(two[i], three[i]);
  // Past 2^64 steps the step number saturates instead of wrapping.
  const auto far = runway::snap_pose(snap, 1, 4, 3.0e38f, 1.0f);
  // The pose itself is left open here; it just has to be free of infinities and NaN.
  for (float v : far) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
