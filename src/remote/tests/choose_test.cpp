// What the listener makes of the remote channel's answers, its retry delays,
// and the pure rules of the layer: clip ids, the layer page's address, the
// end of a remote clip as the player's states show it.
#include <gtest/gtest.h>

#include <limits>

#include "json/json.hpp"
#include "remote/app_output.hpp"
#include "remote/listener.hpp"

namespace remote {
namespace {

using namespace std::chrono_literals;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Unreadable text fails the test but still yields an empty record, so the caller can go on without
// reading an absent value.
remote_records::Listen answer(std::string_view text) {
  auto read = json::read<remote_records::Listen>(text);
  EXPECT_TRUE(read) << text;
  return read ? *read : remote_records::Listen{};
}

// One bad command rejects the whole answer, not just itself. Unknown fields such as `x` are
// ignored and a missing command list reads as empty, but the answer's own `seq` is required and
// may not be negative.
TEST(Answers, NullsReadAsAbsentAndACommandWithoutSeqOrTypeSpoilsTheAnswer) {
  const remote_records::Listen read = answer(R"({"seq":4,"commands":[{"seq":4,"type":"play","jobId":null,"rev":null,"x":1}]})");
  ASSERT_EQ(read.commands.size(), 1u);
  EXPECT_FALSE(read.commands[0].jobId);
  EXPECT_FALSE(read.commands[0].rev);
  EXPECT_TRUE(answer(R"({"seq":1})").commands.empty());
  for (const char* text : {R"({"seq":4,"commands":[{"seq":4}]})", R"({"seq":4,"commands":[{"type":"play"}]})",
                           R"({"commands":[]})", R"({"seq":-1})"})
    EXPECT_FALSE(json::read<remote_records::Listen>(std::string_view(text))) << text;
}

// The cursor becomes the greatest `seq` seen in the answer or its commands, whether or not a
// command runs. In the stop row the answer says 6 but its stop has 7, so the cursor is 7 and the
// play at 5 is skipped. A first answer or a reset takes the answer's own `seq` and runs nothing:
// the reset row goes from 20 back to 3 and ignores the stop at 30.
TEST(Answers, TheNewestPlayOrStopAboveTheCursorRunsAndTheCursorTakesTheGreatestSeq) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> cursor;
    const char* answer;
    std::uint64_t next_cursor;
    std::optional<std::uint64_t> runs;  // the seq of the command run
    std::optional<std::string> job;     // its job, to tell equal seqs apart
  };
  const std::vector<Case> cases = {
      {"first answer", std::nullopt, R"({"seq":9,"commands":[{"seq":9,"type":"play","jobId":"a"}]})", 9, {}, {}},
      {"reset moves back", 20, R"({"seq":3,"reset":true,"commands":[{"seq":30,"type":"stop"}]})", 3, {}, {}},
      {"stop supersedes play", 4, R"({"seq":6,"commands":[{"seq":5,"type":"play","jobId":"a"},{"seq":7,"type":"stop"}]})",
       7, 7, {}},
      {"last of equal seqs", 4,
       R"({"seq":5,"commands":[{"seq":5,"type":"play","jobId":"a"},{"seq":5,"type":"play","jobId":"b"}]})", 5, 5, "b"},
      {"at or below the cursor", 8, R"({"seq":6,"commands":[{"seq":8,"type":"play","jobId":"a"},{"seq":12,"type":"x"}]})",
       12, {}, {}},
      {"stage is not run here", 1, R"({"seq":2,"commands":[{"seq":2,"type":"stage"}]})", 2, {}, {}},
      {"type compared exactly", 1, R"({"seq":2,"commands":[{"seq":2,"type":"Play","jobId":"a"}]})", 2, {}, {}},
      {"seq above the commands", 1, R"({"seq":40,"commands":[{"seq":2,"type":"stop"}]})", 40, 2, {}},
  };
  for (const Case& c : cases) {
    const Next next = next_command(c.cursor, answer(c.answer));
    EXPECT_EQ(next.cursor, c.next_cursor) << c.what;
    EXPECT_EQ(next.command ? std::optional(next.command->seq) : std::nullopt, c.runs) << c.what;
    // The `seq` alone cannot show which of two commands with the same number was chosen, so that
    // row names the job too: the later one, `b`, wins.
    if (c.job) {
      EXPECT_EQ(next.command->jobId, c.job) << c.what;
    }
  }
}

// A stage command without a revision counts as the greatest possible one, so the check is not
// skipped for want of a number. The command's `seq` is held against the cursor, and `rev` is only
// compared with other revisions. First answers and resets give none, as they run no commands
// either.
TEST(Answers, TheGreatestStageRevisionAboveTheCursorIsChecked) {
  struct Case {
    const char* what;
    std::optional<std::uint64_t> cursor;
    const char* answer;
    std::optional<std::uint64_t> rev;
  };
  const std::vector<Case> cases = {
      {"without rev", 1, R"({"seq":2,"commands":[{"seq":2,"type":"stage"}]})", kMax},
      {"3 and 9", 1, R"({"seq":3,"commands":[{"seq":2,"type":"stage","rev":3},{"seq":3,"type":"stage","rev":9}]})", 9},
      {"at the cursor", 2, R"({"seq":2,"commands":[{"seq":2,"type":"stage","rev":3}]})", std::nullopt},
      {"first answer", std::nullopt, R"({"seq":2,"commands":[{"seq":2,"type":"stage","rev":3}]})", std::nullopt},
      {"reset", 1, R"({"seq":2,"reset":true,"commands":[{"seq":2,"type":"stage","rev":3}]})", std::nullopt},
      {"no stage", 1, R"({"seq":2,"commands":[{"seq":2,"type":"play","rev":3}]})", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(stage_rev(c.cursor, answer(c.answer)), c.rev) << c.what;
}

TEST(Retries, DelaysDoubleUpToThirtyBasesWithJitterAndRetryAfterWinsWithoutIt) {
  const Duration base = 1s;
  std::vector<Duration> delays;
  for (std::uint32_t failures = 1; failures <= 8; ++failures) delays.push_back(retry_delay(failures, {}, base, 0.75));
  // Each delay is the base doubled per earlier failure, capped at 30 bases and then multiplied by
  // the factor. The fifth is 16s × 0.75 = 12s; the sixth would be 32s, is capped to 30s and
  // becomes 22.5s. The cap comes before the jitter, so long outages still get spread delays.
  EXPECT_EQ(delays, (std::vector<Duration>{750ms, 1500ms, 3s, 6s, 12s, 22500ms, 22500ms, 22500ms}));
  EXPECT_EQ(retry_delay(0, {}, base, 1.0), 1s);
  EXPECT_EQ(retry_delay(40, {}, base, 1.0), 30s);
  // The greatest count the listener can reach: the doubling must stay at the cap and not overflow.
  EXPECT_EQ(retry_delay(4294967295u, {}, base, 1.0), 30s);
  // The factor is kept within 0.5 to 1.
  EXPECT_EQ(retry_delay(1, {}, base, 0.1), 500ms);
  EXPECT_EQ(retry_delay(1, {}, base, 3.0), 1s);
  // NaN compares false with both bounds, so an ordinary clamp would let it through; it has to come
  // out as the lowest factor.
  EXPECT_EQ(retry_delay(1, {}, base, std::numeric_limits<double>::quiet_NaN()), 500ms);
  // A retry time of zero still waits one base, and the factor is not applied: with it this would
  // be 750ms.
  EXPECT_EQ(retry_delay(3, 0, base, 0.75), 1s);
  // The service's own time may go beyond the cap of 30 bases.
  EXPECT_EQ(retry_delay(3, 120, base, 0.75), 120s);
  // One second more than 32 bits can hold, so it is cut to the 32-bit maximum instead of wrapping
  // to 0.
  EXPECT_EQ(retry_delay(3, 4294967296u, base, 0.75), 4294967295s);
  EXPECT_EQ(retry_delay(3, kMax, base, 0.75), 4294967295s);
}

TEST(Retries, TheJitterFactorComesFromTheClocksNanoseconds) {
  using Clock = std::chrono::system_clock;
  // The expected values need a system clock that ticks in nanoseconds; on a coarser one this cast
  // would drop the digits the factor is made from.
  const auto at = [](std::chrono::nanoseconds since) { return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since)); };
  EXPECT_DOUBLE_EQ(jitter_factor(at(5s)), 0.5);
  // The factor is 0.5 plus the last three nanosecond digits over 2000: 1999 leaves 999, which
  // gives 0.9995. It therefore stays below 1.
  EXPECT_DOUBLE_EQ(jitter_factor(at(5s + 1999ns)), 0.5 + 999.0 / 2000);
  EXPECT_DOUBLE_EQ(jitter_factor(at(123456789ns)), 0.5 + 789.0 / 2000);
  // A time before the epoch has a negative remainder, which must not pull the factor below 0.5.
  EXPECT_DOUBLE_EQ(jitter_factor(at(-7ns)), 0.5);
}

// The directory is ignored, the extension must be exactly `.mp4` in lower case, and the stem must
// be 1 to 64 ASCII letters, digits, `_` or `-`. The stems of 64 and 65 letters sit on either side
// of the limit.
TEST(LayerRules, ClipIdsComeFromTheFileNameAlone) {
  const std::string long_stem(65, 'a');
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/anywhere/else/a1_b-2.mp4", "a1_b-2"}, {"a1_b-2.mp4", "a1_b-2"}, {"/c/a1.MP4", std::nullopt},
      {"/c/a1.mov", std::nullopt}, {"/c/a1.mp4.part", std::nullopt}, {"/c/a 1.mp4", std::nullopt},
      {"/c/" + long_stem + ".mp4", std::nullopt}, {"/c/" + std::string(64, 'a') + ".mp4", std::string(64, 'a')},
      {"/c/.mp4", std::nullopt}, {"/c/\xc3\xa9.mp4", std::nullopt}, {"", std::nullopt}};
  for (const auto& [path, id] : cases) EXPECT_EQ(clip_job_id(path), id) << path;
}

// Scheme, host, port and path must match exactly, so a host that merely begins with the right name
// is refused. The token needs 1 to 512 characters, and `&` is not among those allowed, so no
// second parameter can follow it.
TEST(LayerRules, OnlyTheSitesLayerPageWithAShortPlainTokenIsALayerLink) {
  const std::string page = "https://zarnell.app/overlay/studio-source?t=";
  const std::vector<std::pair<std::string, bool>> cases = {
      {page + "aZ09%-._~", true}, {page + std::string(512, 'x'), true}, {page + std::string(513, 'x'), false},
      {page, false}, {page + "a b", false}, {page + "a/b", false}, {page + "a&x=1", false},
      {"https://api.zarnell.app/overlay/studio-source?t=abc", false}, {"http://zarnell.app/overlay/studio-source?t=abc", false},
      {"https://zarnell.app.evil.example/overlay/studio-source?t=abc", false}, {"https://zarnell.app:444/overlay/studio-source?t=a", false}};
  for (const auto& [url, ok] : cases) EXPECT_EQ(layer_url_ok(url), ok) << url;
}

TEST(LayerRules, TheLayerStateEventAndThePlayingPath) {
  EXPECT_EQ(layer_state("/c/a.mp4"), R"({"playing":true,"path":"/c/a.mp4","layer":true})");
  EXPECT_EQ(layer_state(std::nullopt), R"({"playing":false,"path":null,"layer":true})");
  // A state may still name a path after playing has stopped; the flag decides, not the path.
  EXPECT_EQ(playing_path({.playing = false, .path = "/c/a.mp4"}), std::nullopt);
  EXPECT_EQ(playing_path({.playing = true, .path = "/c/a.mp4"}), "/c/a.mp4");
}

// An entry goes from waiting to started when a state shows its path playing, and is taken out by
// the next state that does not. An error takes it out even while it waits. Taking it out is what
// makes the report happen once.
TEST(PlayerStates, ARemoteClipIsReportedOnceWhenItEndsAfterStartingOrFails) {
  const Playing clip{"v1", "/c/v1.mp4", 5, false};
  const player_engine::PlayerState other{.playing = true, .path = "/c/other.mp4"};
  const player_engine::PlayerState ours{.playing = true, .path = "/c/v1.mp4", .plays = 1};
  const player_engine::PlayerState stopped{.playing = false, .path = "/c/v1.mp4"};
  // Names no path: while a remote clip is in the slot, the error alone is enough to end it.
  const player_engine::PlayerState failed{.playing = false, .error = "cannot open"};

  PlayingSlot slot;
  EXPECT_FALSE(ended_by(slot, failed));  // nothing remote plays

  slot.with([&](auto& s) { s = clip; });
  EXPECT_FALSE(ended_by(slot, other));  // not started yet: kept
  EXPECT_TRUE(slot.with([](auto& s) { return s.has_value() && !s->started; }));
  EXPECT_FALSE(ended_by(slot, ours));
  EXPECT_TRUE(slot.with([](auto& s) { return s->started; }));
  const auto ended = ended_by(slot, other);
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->playing.job_id, "v1");
  EXPECT_EQ(ended->playing.seq, 5u);
  EXPECT_EQ(ended->reason, "ended");
  EXPECT_EQ(ended->detail, std::nullopt);
  EXPECT_FALSE(ended_by(slot, stopped));  // reported once

  // A fresh entry that has not started, so the failure below is one to open the clip and not one
  // during play.
  slot.with([&](auto& s) { s = clip; });
  const auto error = ended_by(slot, failed);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->reason, "error");
  EXPECT_EQ(error->detail, "play_failed");
  EXPECT_TRUE(slot.with([](auto& s) { return !s.has_value(); }));
}

// The clip was on air as play 5 and a stop of it was still on its way when
// the remote play handed it over again as play 6.
TEST(PlayerStates, StatesOfThePlayBeforeTheHandOverNeitherStartNorEndIt) {
  PlayingSlot slot;
  // The last value is `after_play`: only a state with `plays` above 5 can belong to this
  // hand-over.
  slot.with([](auto& s) { s = Playing{"v1", "/c/v1.mp4", 5, false, 5}; });
  // The path matches, but play 5 is not above 5, so the entry stays unstarted.
  EXPECT_FALSE(ended_by(slot, {.playing = true, .path = "/c/v1.mp4", .plays = 5}));
  EXPECT_FALSE(ended_by(slot, {}));  // the earlier stop lands
  EXPECT_TRUE(slot.with([](auto& s) { return s.has_value() && !s->started; }));
  EXPECT_FALSE(ended_by(slot, {.playing = true, .path = "/c/v1.mp4", .plays = 6}));
  EXPECT_TRUE(slot.with([](auto& s) { return s->started; }));
  // The same empty state was ignored above; now that play 6 has started the entry, it ends it.
  const auto ended = ended_by(slot, {});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->reason, "ended");
}

}  // namespace
}  // namespace remote
