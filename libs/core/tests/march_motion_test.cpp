// The march motion driven frame by frame: clock twists and drives queued and
// played as turns, the history that a solve unwinds, parameter pulses and
// presets, restarts on a step back, and the playhead.
#include "core/march_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "core/march_params.hpp"
#include "core/scene.hpp"
#include "json/json.hpp"

namespace {

using core::features::MusicFrame;
using core::march::MarchWorld;
using core::march_motion::Cube;
using core::march_motion::Motion;
using core::march_motion::MotionFrame;
using core::march_motion::Move;

// The result indexes both the parameter table and a frame's params. The name must be one the table
// knows, since the optional is dereferenced unchecked.
std::size_t param(std::string_view name) { return *core::march::param_number(name); }

// Text that does not read fails the expectation and prints itself; the test then goes on with a
// default world.
MarchWorld world(const std::string& text) {
  auto read = json::read<MarchWorld>(text, json::kTextRoad);
  EXPECT_TRUE(read) << text;
  return read.value_or(MarchWorld{});
}

// A music frame at `time` seconds whose beat runs at `bpm`.
MusicFrame at(float time, float bpm = 120.0f) {
  // Time, beat and bar are kept in step. At 120 beats a minute a beat lasts half a second, so 0.55
  // s is beat 1.1 and 2 s is beat 4, the start of bar 1.
  MusicFrame music;
  music.time_s = time;
  music.tempo_bpm = bpm;
  music.beat = time * bpm / 60.0f;
  music.bar = music.beat / 4.0f;
  return music;
}

// Steps `motion` at `fps` frames a second from frame `from` up to `seconds`,
// the last frame landing on `seconds` exactly; returns the last frame.
MotionFrame run(Motion& motion, float fps, float seconds, int from = 0) {
  // The strict comparison leaves `seconds` itself to the closing call. When a run continues an
  // earlier one, `from` must not lie before the time already played, because a step back restarts
  // the motion: after 1.5 s at 60 frames a second the next run starts at frame 90.
  for (int i = from; static_cast<float>(i) / fps < seconds; ++i) motion.frame(at(static_cast<float>(i) / fps));
  return motion.frame(at(seconds));
}

// Orientations count as well as places, and the comparison is with a fresh cube in its starting
// pose, so a cube rotated as a whole is not solved.
bool solved(const Cube& cube) {
  const Cube fresh(cube.size());
  return std::ranges::equal(cube.pieces(), fresh.pieces()) && std::ranges::equal(cube.orient(), fresh.orient());
}

TEST(MarchMotion, ClockTwistsStartOnEachBeatAndLastTheirTime) {
  Motion motion(world("{}"), 1);
  EXPECT_FALSE(motion.frame(at(0.0f)).twisting);
  // The turn starts at its beat, 0.5 s, and not at the frame that first sees it. With a length of
  // 0.1 s it is half done at 0.55 s: half of a quarter turn, pi / 4. The sign depends on the move
  // drawn, hence the absolute value.
  const MotionFrame turning = motion.frame(at(0.55f));  // beat 1.1: the twist of beat 1 is halfway
  EXPECT_TRUE(turning.twisting);
  ASSERT_EQ(motion.queue().size(), 1u);
  EXPECT_FLOAT_EQ(motion.queue()[0].start, 0.5f);
  EXPECT_FLOAT_EQ(motion.queue()[0].duration, 0.1f);
  EXPECT_NEAR(std::abs(turning.angle), std::acos(-1.0f) / 4.0f, 1e-4f);
  // A turn enters the history when it is queued, while it is still playing; the cube takes it only
  // once it has finished and left the queue.
  EXPECT_EQ(motion.history().size(), 1u);

  EXPECT_FALSE(motion.frame(at(0.61f)).twisting);
  EXPECT_TRUE(motion.queue().empty());
  EXPECT_FALSE(solved(motion.cube()));
}

TEST(MarchMotion, AGapSpacesQueuedTurns) {
  Motion motion(world(R"({"params": {"twist_every": 0.25, "twist_gap": 50}})"), 1);
  // Turns last 0.1 s and the gap adds 0.05 s, so the four twists start at 0.125, 0.275, 0.425 and
  // 0.575 s, later than their own beats from the second on. By 0.5 s the first two have ended and
  // two remain.
  motion.frame(at(0.5f));  // beats 0.25 to 1 at once, back-dated to 0.125 s apart
  const auto queue = motion.queue();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_NEAR(queue[0].start, 0.425f, 1e-5f);
  EXPECT_NEAR(queue[1].start, 0.575f, 1e-5f);
}

TEST(MarchMotion, APulseDriveFadesOverItsMilliseconds) {
  Motion motion(world(R"({"drives": [{"to": "gap", "every": 4, "ms": 200}]})"), 1);
  const float base = core::march::kParams[param("gap")].base;
  run(motion, 60.0f, 1.9f);
  struct Row {
    float time;
    float added;
  };
  // The drive fires at beat 4, which is 2.0 s. Halfway through its 200 ms a quarter is left, a
  // half squared, and from 2.2 s on the parameter is back at its base.
  for (const Row& row : {Row{2.0f, 1.0f}, Row{2.1f, 0.25f}, Row{2.2f, 0.0f}, Row{2.5f, 0.0f}})
    EXPECT_NEAR(motion.frame(at(row.time)).params[param("gap")], base + row.added, 1e-4f) << row.time;
}

TEST(MarchMotion, ASourceDriveFiresOncePerRise) {
  Motion motion(
      world(R"({"params": {"twist_every": 0}, "drives": [{"to": "twist", "from": "kick", "threshold": 0.5}]})"), 1);
  struct Row {
    float kick;
    std::uint32_t fires;
  };
  // Only the step from below the threshold to above it fires. 0.9 and 0.6 stay above 0.5 and add
  // nothing; the fall to 0.2 arms the drive again, so 0.7 counts as the second fire.
  const std::vector<Row> rows{{0.0f, 0}, {0.8f, 1}, {0.9f, 1}, {0.6f, 1}, {0.2f, 1}, {0.7f, 2}, {0.7f, 2}, {1.0f, 2}};
  float time = 0.0f;
  for (const Row& row : rows) {
    // Time moves forward on each row, so no row is taken for a step back, which would reset the
    // count.
    MusicFrame music = at(time += 0.02f);
    music.kick = row.kick;
    motion.frame(music);
    EXPECT_EQ(motion.states()[0].fires, row.fires) << time;
  }
}

TEST(MarchMotion, LevelsFollowTheirSourceUnlessTheGapIsLong) {
  Motion motion(world(R"({"drives": [{"to": "glow", "from": "bass", "follow": 0.1}]})"), 1);
  motion.frame(at(0.0f));
  EXPECT_EQ(motion.states()[0].level, 0.0f);
  MusicFrame music = at(0.05f);
  music.bass = 1.0f;
  const MotionFrame followed = motion.frame(music);
  // The level closes in on its source exponentially: 0.05 s with a follow time of 0.1 s leaves
  // exp(-0.5) of the distance, so it reaches about 0.39. That is added to the glow's base of 1.
  EXPECT_NEAR(motion.states()[0].level, 1.0f - std::exp(-0.5f), 1e-5f);
  EXPECT_NEAR(followed.params[param("glow")], 1.0f + 1.0f - std::exp(-0.5f), 1e-5f);
  // After 0.3 s without a frame the level takes the source's value outright. Following on from
  // 0.39 would give only about 0.97, which the exact comparison rejects.
  music = at(0.35f);
  music.bass = 1.0f;
  motion.frame(music);
  EXPECT_EQ(motion.states()[0].level, 1.0f);
}

TEST(MarchMotion, TurnsOfOneLayerSetMergeInTheHistory) {
  struct Row {
    std::string moves;
    std::vector<Move> history;
  };
  // Turns of the same layers add up modulo four: R is -1, so two give 2, three give 1, and a sum
  // of zero removes the entry. R and U turn about different axes and stay apart. Layer 3 is the
  // outermost of the default cube of four.
  const std::vector<Row> rows{
      {"R R", {{.axis = 0, .lo = 3, .hi = 3, .turn = 2}}},
      {"R R'", {}},
      {"R R R", {{.axis = 0, .lo = 3, .hi = 3, .turn = 1}}},
      {"R2 R2", {}},
      {"R U", {{.axis = 0, .lo = 3, .hi = 3, .turn = -1}, {.axis = 1, .lo = 3, .hi = 3, .turn = -1}}},
  };
  for (const Row& row : rows) {
    Motion motion(world(R"({"params": {"twist_every": 0}, "drives": [{"to": "twist", "every": 1, "moves": ")" +
                        row.moves + R"("}]})"),
                  1);
    // The drive plays one move of its sequence on each beat, so the number of moves is also the
    // beat by which all have been raised: three for `R R R`, reached at 1.5 s.
    const auto count = static_cast<float>(std::ranges::count(row.moves, ' ') + 1);
    motion.frame(at(0.0f));
    motion.frame(at(count / 2.0f));
    EXPECT_EQ(motion.history(), row.history) << row.moves;
  }
}

TEST(MarchMotion, AScrambleThenASolveEndsSolved) {
  Motion motion(world(R"({"params": {"twist_every": 0}, "drives": [
      {"to": "scramble", "every": 32, "offset": 2, "count": 25},
      {"to": "solve", "every": 32, "offset": 4}]})"),
                9);
  // The scramble starts at 1.0 s and its 25 turns take 2.5 s, so the solve raised at beat 4, or
  // 2.0 s, finds turns still waiting and has to play after them.
  run(motion, 60.0f, 1.5f);  // beat 3: the scramble is playing
  EXPECT_FALSE(solved(motion.cube()));
  EXPECT_FALSE(motion.history().empty());
  run(motion, 60.0f, 8.0f, 90);
  EXPECT_TRUE(motion.queue().empty());
  EXPECT_TRUE(motion.history().empty());
  EXPECT_TRUE(solved(motion.cube()));
}

// A scene's march world: clock twists, a scramble, a preset that stops the
// clock and brings its shot, then a solve.
TEST(MarchMotion, ASceneWorldPlaysThroughTwistsPresetAndSolveToASolvedCube) {
  // The drives fire at beats 8, 12 and 14 and repeat only after 64 more, so each fires once in the
  // 30 beats played here.
  const auto scene = core::scene::read_scene(R"({"name": "march", "seed": 42,
      "palette": ["#000000", "#ff0000", "#00ff00", "#0000ff", "#ffffff"],
      "elements": [{"type": "march_world", "params": {"grid": 3}, "drives": [
        {"to": "scramble", "every": 64, "offset": 8, "count": 12},
        {"to": "preset", "every": 64, "offset": 12, "presets": ["calm"]},
        {"to": "solve", "every": 64, "offset": 14}],
        "presets": {"calm": {"params": {"twist_every": 0, "glow": 3}, "shot": {"lens": 85, "arc": 30}}}}]})");
  ASSERT_TRUE(scene) << scene.error().message;
  ASSERT_TRUE(scene->validate()) << scene->validate().error();
  Motion motion(std::get<MarchWorld>(scene->elements[0]), scene->seed);

  run(motion, 60.0f, 5.9f);  // beat 11.8: eleven clock twists and the scramble
  EXPECT_FALSE(motion.shot());
  // A lower bound and not an exact count, because neighbouring turns of the same layers merge or
  // cancel in the history.
  EXPECT_GE(motion.history().size(), 10u);
  // Frame 354 is 5.9 s, where the previous run ended. The preset fires at beat 12, or 6.0 s,
  // between the two runs' last frames.
  const MotionFrame calm = run(motion, 60.0f, 6.2f, 354);
  ASSERT_TRUE(motion.shot());
  ASSERT_NE(motion.shot()->shot, nullptr);
  EXPECT_EQ(motion.shot()->shot->lens, 85.0f);
  // `since` is the time at which the preset fired, on the music's clock, and not the time that has
  // passed from then to this frame.
  EXPECT_FLOAT_EQ(motion.shot()->since, 6.0f);
  EXPECT_EQ(calm.params[param("glow")], 3.0f);
  // The preset set twist_every to 0. Without that a new clock twist would follow on each beat
  // after the solve, and neither the queue nor the cube would come to rest.
  const MotionFrame last = run(motion, 60.0f, 15.0f, 372);  // beat 30
  EXPECT_TRUE(motion.queue().empty());
  EXPECT_TRUE(solved(motion.cube()));
  EXPECT_FALSE(last.twisting);
}

TEST(MarchMotion, AStepBackRestartsAndReplaysTheSame) {
  const MarchWorld twisting = world(R"({"drives": [{"to": "scramble", "every": 8, "count": 4}]})");
  Motion motion(twisting, 5);
  const MotionFrame first = run(motion, 50.0f, 6.0f);
  const auto cube = motion.cube().pieces();
  // The arrangement is copied out before the restart, as the motion goes on changing its own cube.
  const std::vector<std::uint16_t> pieces(cube.begin(), cube.end());

  motion.frame(at(0.0f));
  EXPECT_TRUE(solved(motion.cube()));
  EXPECT_TRUE(motion.history().empty());
  EXPECT_EQ(motion.states()[0].fires, 0u);
  // Frame 0 was the step back itself, so the replay goes on from frame 1. It visits the same times
  // as the first run, which is why the floats can be compared exactly.
  const MotionFrame again = run(motion, 50.0f, 6.0f, 1);
  EXPECT_TRUE(std::ranges::equal(motion.cube().pieces(), pieces));
  EXPECT_EQ(again.params, first.params);
  EXPECT_EQ(again.play_pos, first.play_pos);

  // A new motion with the same seed must agree too, which shows that the restart left nothing
  // behind from the first pass.
  Motion other(twisting, 5);
  run(other, 50.0f, 6.0f);
  EXPECT_TRUE(std::ranges::equal(other.cube().pieces(), pieces));
}

TEST(MarchMotion, TheFrameRateDoesNotChangeTheCube) {
  const MarchWorld clocked = world(R"({"params": {"twist_ms": 40}, "drives": [
      {"to": "twist", "every": 2, "moves": "R U' 2Fw"},
      {"to": "scramble", "every": 8, "offset": 3, "count": 3},
      {"to": "solve", "every": 16, "offset": 13}]})");
  // At 30 and 144 frames a second the same events fall into different frames. The cubes agree only
  // if the moves drawn and their order depend on the beats, not on how many frames were played.
  Motion slow(clocked, 77);
  Motion fast(clocked, 77);
  run(slow, 30.0f, 10.0f);
  run(fast, 144.0f, 10.0f);
  // Both motions end on one shared frame, long enough after beat 20 at 10 s for its 40 ms turns to
  // finish. A turn still in the queue would be missing from the cube.
  slow.frame(at(10.4f));
  fast.frame(at(10.4f));
  ASSERT_TRUE(slow.queue().empty());
  ASSERT_TRUE(fast.queue().empty());
  // The last solve is at beat 13 and more twists follow it, so the two cubes do not match merely
  // by both being solved.
  EXPECT_FALSE(solved(slow.cube()));
  EXPECT_TRUE(std::ranges::equal(slow.cube().pieces(), fast.cube().pieces()));
  EXPECT_TRUE(std::ranges::equal(slow.cube().orient(), fast.cube().orient()));
}

TEST(MarchMotion, BeatsBeyondTheBarRangeRaiseNoEvents) {
  // The last value is finite: 4294967040 is the largest float below 2^32, and four beats make a
  // bar.
  for (const float beat : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                           4.0f * 4294967040.0f}) {
    Motion motion(world("{}"), 1);
    MusicFrame music = at(1.0f);
    // Only the beat is replaced. The time alone would be beat 2, where the default clock twists,
    // so the empty queue comes from the beat.
    music.beat = beat;
    motion.frame(music);
    EXPECT_TRUE(motion.queue().empty()) << beat;
    EXPECT_TRUE(motion.history().empty()) << beat;
  }
}

// The cube the history describes is the cube once the queue has played.
void expect_history_matches(const Motion& motion) {
  // The queue is played on a copy, since the cube shown lags behind the history by just those
  // turns. The history is then applied from a solved cube in its own order; it may be shorter
  // after merging but must lead to the same state.
  Cube played = motion.cube();
  for (const auto& turn : motion.queue()) played.apply(turn.move);
  Cube unwound(motion.cube().size());
  for (const Move& move : motion.history()) unwound.apply(move);
  EXPECT_TRUE(std::ranges::equal(played.pieces(), unwound.pieces()));
  EXPECT_TRUE(std::ranges::equal(played.orient(), unwound.orient()));
}

TEST(MarchMotionBounds, AScrambleOfAnyCountQueuesWhatFitsAndASolveStillEndsSolved) {
  Motion motion(world(R"({"params": {"twist_every": 0, "twist_ms": 0}, "drives": [
      {"to": "scramble", "every": 64, "offset": 2, "count": 4294967295},
      {"to": "solve", "every": 64, "offset": 12}]})"),
                3);
  motion.frame(at(0.0f));
  motion.frame(at(1.0f));  // beat 2: the scramble
  // At the very frame of the scramble no turn has ended yet, so the queue shows its full bound.
  // The history has to hold only the turns that were queued, or the solve would undo moves that
  // were never played.
  EXPECT_EQ(motion.queue().size(), core::march_motion::kMaxQueuedTurns);
  EXPECT_EQ(motion.states()[0].fires, 1u);
  expect_history_matches(motion);
  // 4,096 turns of 1 ms from 1.0 s end at about 5.1 s, before the solve at 6.0 s. The solve needs
  // no more turns than that, so it is over by about 10.1 s, within the 11 s of the next run.
  run(motion, 60.0f, 5.9f, 61);  // the 4,096 turns of a millisecond each have played
  EXPECT_TRUE(motion.queue().empty());
  EXPECT_FALSE(solved(motion.cube()));
  run(motion, 60.0f, 11.0f, 355);  // the solve at beat 12 has played
  EXPECT_TRUE(motion.history().empty());
  EXPECT_TRUE(solved(motion.cube()));
}

TEST(MarchMotionBounds, TwistsFasterThanTurnsFillTheQueueToItsBoundOnly) {
  // 2,000 twists a second against ten turns a second.
  Motion motion(world(R"({"params": {"twist_every": 0.001}})"), 4);
  // Three seconds raise 6,000 twists and play about 30, more than enough to reach the bound. The
  // run that follows shows that places freed by finished turns are filled again without the
  // history going astray.
  run(motion, 60.0f, 3.0f);
  EXPECT_EQ(motion.queue().size(), core::march_motion::kMaxQueuedTurns);
  expect_history_matches(motion);
  run(motion, 60.0f, 4.0f, 181);
  EXPECT_EQ(motion.queue().size(), core::march_motion::kMaxQueuedTurns);
  expect_history_matches(motion);
}

TEST(MarchMotionBounds, AFrameRaisesAtMostTheLastEventsOfEachClock) {
  struct Row {
    const char* name;
    std::string world;
    float beat;  // of the frame, the first, at 1 s
    bool fired_on_the_beat;  // the last grid beat is the frame's
  };
  const std::vector<Row> rows{
      {"a jump of a million beats", R"({"drives": [{"to": "glow", "every": 1, "ms": 100}]})", 1e6f, true},
      // Grid numbers stop at 2^63, whose grid beat lies before the frame's.
      {"a grid finer than the beat", R"({"drives": [{"to": "glow", "every": 1e-30, "ms": 100}]})", 2.0f, false},
  };
  for (const Row& row : rows) {
    Motion motion(world(row.world), 6);
    MusicFrame music = at(1.0f);
    music.beat = row.beat;
    motion.frame(music);
    // However many grid beats a single frame passes, the drive counts only the last kMaxGridEvents
    // of them.
    EXPECT_EQ(motion.states()[0].fires, static_cast<std::uint32_t>(core::march_motion::kMaxGridEvents)) << row.name;
    EXPECT_EQ(motion.states()[0].fired_at == music.time_s, row.fired_on_the_beat) << row.name;
    // The clock twists, back-dated: those of the jump have played.
    EXPECT_LE(motion.history().size(), static_cast<std::size_t>(core::march_motion::kMaxGridEvents)) << row.name;
    // Back-dated clock twists lie half a second apart and last 0.1 s, so each has ended before the
    // next begins. At most the one on the frame's own beat is still in the queue.
    EXPECT_LE(motion.queue().size(), 1u) << row.name;
    expect_history_matches(motion);
  }
}

TEST(MarchMotion, FlashFollowsTheLatestTurnStart) {
  Motion motion(world("{}"), 1);
  EXPECT_EQ(motion.frame(at(0.3f)).flash, 0.0f);
  // The flash fades with the square of what is left: half of the time remaining gives 0.25. At 0.7
  // s it has ended, and the next turn starts only at 1.0 s.
  EXPECT_NEAR(motion.frame(at(0.53f)).flash, 0.25f, 1e-4f);  // 30 of 60 ms after the turn began
  EXPECT_EQ(motion.frame(at(0.7f)).flash, 0.0f);
}

TEST(MarchMotion, SpinAndTumbleTurnWithTheBeat) {
  Motion motion(world(R"({"params": {"spin": 1, "tumble": 0.5, "twist_every": 0}})"), 1);
  const MotionFrame frame = motion.frame(at(4.0f));  // beat 8
  const float two_pi = 2.0f * std::acos(-1.0f);
  // Spin 1 adds one radian a beat, wrapped at a full turn: 8 - 6.283 is about 1.717 on top of the
  // base yaw of 0.6. Tumble adds 0.5 * 8 = 4, still below a full turn. Both rates then read 0 in
  // the frame, their effect being in the angles already.
  EXPECT_NEAR(frame.params[param("yaw")], 0.6f + std::fmod(8.0f, two_pi), 1e-4f);
  EXPECT_NEAR(frame.params[param("tilt")], 0.5f + 4.0f, 1e-4f);
  EXPECT_EQ(frame.params[param("spin")], 0.0f);
  EXPECT_EQ(frame.params[param("tumble")], 0.0f);
}

TEST(MarchMotion, ThePlayheadWalksTheChosenFace) {
  struct Row {
    float face;
    float beat;
    std::array<float, 3> position;
    std::array<float, 3> normal;
  };
  // The playhead moves one cell each quarter beat, so a row of four takes a beat and the face four
  // beats, after which it starts over. Cell centres run from -1.5 to 1.5. Face numbers outside 0
  // to 5 are held to the nearest end: 9 plays face 5 and -2 plays face 0.
  const std::vector<Row> rows{
      {5, 0.0f, {-1.5f, 1.5f, 1.5f}, {0, 0, 1}},   {5, 0.25f, {-0.5f, 1.5f, 1.5f}, {0, 0, 1}},
      {5, 1.0f, {-1.5f, 0.5f, 1.5f}, {0, 0, 1}},   {5, 4.0f, {-1.5f, 1.5f, 1.5f}, {0, 0, 1}},
      {0, 0.25f, {-1.5f, 1.5f, -0.5f}, {-1, 0, 0}}, {3, 0.0f, {-1.5f, 1.5f, 1.5f}, {0, 1, 0}},
      {9, 0.0f, {-1.5f, 1.5f, 1.5f}, {0, 0, 1}},   {-2, 0.0f, {-1.5f, 1.5f, -1.5f}, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    // std::to_string writes the float with six decimals, such as 5.000000, which is a valid JSON
    // number.
    Motion motion(world(R"({"params": {"twist_every": 0, "play_face": )" + std::to_string(row.face) + "}}"), 1);
    const MotionFrame frame = motion.frame(at(row.beat / 2.0f));
    EXPECT_EQ(frame.play_pos, row.position) << row.face << " " << row.beat;
    EXPECT_EQ(frame.play_normal, row.normal) << row.face << " " << row.beat;
  }
}

TEST(MarchMotion, TheShotIsThatOfThePresetDriveFiredLast) {
  const std::string presets =
      R"("presets": {"near": {"shot": {"lens": 85}}, "far": {"shot": {"lens": 24}}, "bare": {}})";
  // The first drive takes its presets in turn: near at beat 4, bare at 8, near at 12, bare at 16.
  // The second brings far at beats 6 and 16.
  Motion motion(world(R"({"params": {"twist_every": 0}, "drives": [
      {"to": "preset", "every": 4, "presets": ["near", "bare"]},
      {"to": "preset", "every": 10, "offset": 6, "presets": ["far"]}], )" +
                      presets + "}"),
                3);
  motion.frame(at(0.0f));
  EXPECT_FALSE(motion.shot());
  struct Row {
    float beat;
    float lens;  // 0: the current preset has no shot
    float since;
  };
  std::uint32_t key = 0;
  // At beat 8 the bare preset is current: shot() still holds a record, with its own `since`, but
  // the pointer inside is null, which the table writes as lens 0.
  for (const Row& row : {Row{4.0f, 85.0f, 2.0f}, Row{6.0f, 24.0f, 3.0f}, Row{8.0f, 0.0f, 4.0f},
                         Row{12.0f, 85.0f, 6.0f}}) {
    motion.frame(at(row.beat / 2.0f));
    const auto shot = motion.shot();
    ASSERT_TRUE(shot) << row.beat;
    EXPECT_EQ(shot->shot ? shot->shot->lens : 0.0f, row.lens) << row.beat;
    EXPECT_FLOAT_EQ(shot->since, row.since);
    // The key stays below 2^31 and changes with each firing, so near at beat 12 gets another key
    // than the preset before it. Starting from 0 also requires the first key to be nonzero.
    EXPECT_LT(shot->key, 0x80000000u);
    EXPECT_NE(shot->key, key);
    key = shot->key;
  }
  // Both fire at beat 16: the later drive wins the tie.
  motion.frame(at(8.0f));
  EXPECT_EQ(motion.shot()->shot->lens, 24.0f);

  // The world defines presets with shots, but its only drive names none of them, so shot() stays
  // empty even after the drive has fired.
  Motion shotless(world(R"({"drives": [{"to": "preset", "every": 1, "presets": ["bare"]}], )" + presets + "}"), 3);
  shotless.frame(at(2.0f));
  EXPECT_FALSE(shotless.shot());
}

}  // namespace
