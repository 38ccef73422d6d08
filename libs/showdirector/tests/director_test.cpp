/*
 * Drives a Director with timed scripts of pushed events and clock ticks and compares the list of
 * queued actions, in order, with one written out by hand. Table scripts go through expect_scripts,
 * which starts a fresh Director for each. Tests that also look at state afterwards, such as the
 * top gifter, the milestone or the library, keep their own Director and may call run on it again,
 * so mood, cooldowns and used items carry over from one run to the next. Small builders fill in
 * the usual values of the expected actions.
 */
#include "showdirector/director.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script.hpp"

namespace showdirector::director {
namespace {

using namespace script;
using types::DeckKey;
using types::Framing;
using types::Mood;
using types::TransitionReason;
using types::milliseconds;
using types::seconds;
namespace action = types::action;

// A director script with the exact actions it must queue.
struct Script {
  // Printed on a mismatch. All scripts share one EXPECT line, so this text is what tells them
  // apart.
  const char* what;
  std::vector<Step> steps;
  // Compared as a whole vector, so an extra, missing or reordered action fails. An empty list
  // asserts that the steps queue nothing.
  std::vector<Action> actions;
};

// A new Director per script keeps cooldowns and used items from leaking into the next one, and
// EXPECT instead of ASSERT lets the later scripts run after a failure.
void expect_scripts(const std::vector<Script>& scripts) {
  for (const Script& s : scripts) {
    Director director;
    EXPECT_EQ(run(director, s.steps), s.actions) << s.what;
  }
}

// The two worlds that a calm director reaches first: item 0, and then item 4 once item 0 has just
// been used.
const std::vector<std::string> kFireCalm = seeded_tags("calm", "fire", "orange", "slow");
const std::vector<std::string> kOceanCalm = seeded_tags("calm", "ocean", "blue", "slow");

// The default of 1000 ms is the length in a calm mood. A RoundEnd comes in both lengths: 1000 ms
// after a battle, 300 ms after a story.
action::Transition transition(TransitionReason reason, std::uint32_t ms = 1000) { return {ms, reason}; }
// The mood is fixed to calm, so this fits only scripts that are still calm when the world is
// queued. An energy:takeover or energy:drop tag does not change that field.
action::World world(std::vector<std::string> tags, std::uint32_t item) { return {std::move(tags), item, Mood::Calm}; }
action::Cut cut(types::CamId cam, Framing framing) { return {4000, cam, framing}; }
// The first field is false even for the wash of the calm key. The wash that waits for a downbeat
// carries true and has to be written out in full.
action::Cue cue(types::CueLook look, std::uint8_t arg = 0) { return {false, look, arg}; }

// Appends at the end because tag lists are compared in order. The list is taken by value, so the
// shared constants stay unchanged.
std::vector<std::string> with(std::vector<std::string> tags, const std::string& extra) {
  tags.push_back(extra);
  return tags;
}

// The coins choose the moment: 1 coin gives a spark with a blinder, 50 coins sent twice give a
// power with a colour cue, and 1000 coins give a bare power. The 1000-coin script ends at 1 s,
// before its takeover is due, which is why one action is all it lists.
TEST(Director, GiftsBecomeMoments) {
  expect_scripts({
      {"a spark carries its gift; count 0 counts as one gift",
       {push(seconds(1), gift("bob", "Rose", 1, 0))},
       {action::Power{"spark", action::PowerGift{"Rose", 1}, 0}, cue(types::CueLook::Blinder)}},
      {"a gift of 1000 coins fires a plain power at once while its takeover waits",
       {push(seconds(1), gift("ann", "Universe", 1000, 1)), tick(seconds(1))},
       {action::Power{"power", action::PowerGift{"Universe", 1000}, 1}}},
      {"on hold a big gift fires nothing",
       {push(0, key(DeckKey::Hold)), push(seconds(1), gift("ann", "Universe", 1000, 1))},
       {}},
      {"a medium gift: power, colour cue",
       {push(seconds(1), gift("ann", "Hat", 50, 2))},
       {action::Power{"power", action::PowerGift{"Hat", 50}, 1}, cue(types::CueLook::Color)}},
  });
}

TEST(Director, FinaleForAnn) {
  Director director;
  // The gift comes at 1 s and the finale has fired by the tick at 5 s. Its 20-s story then runs to
  // 25 s, the last tick.
  const std::vector<Action> actions =
      run(director, {push(seconds(1), gift("ann", "Lion", 10'000, 1)), tick(seconds(1)), tick(seconds(5)),
                     tick(seconds(24)), tick(seconds(25))});
  // The takeover still picks item 0, fire calm, and puts its energy tag behind the item's own
  // tags.
  const std::vector<std::string> takeover_tags = with(kFireCalm, "energy:takeover");
  const std::vector<Action> expected = {
      action::Power{"power", action::PowerGift{"Lion", 10'000}, 1},
      // The waiting finale fires at its due time, eight beats after the gift.
      transition(TransitionReason::WorldChange),
      world(takeover_tags, 0),
      cue(types::CueLook::LongStrobe),
      action::Video{"finale", "ann", {}},
      action::Laser{"finale_fan"},
      cue(types::CueLook::StrobeBurst, 3),  // the gate allows 3 flashes a second
      action::Card{"ann sent 1x Lion", "ann"},
      // The finale's story runs 20 s and ends with a short round-end stinger.
      transition(TransitionReason::RoundEnd, 300),
  };
  EXPECT_EQ(actions, expected);
  // The finale is stored as a new item at the back of the library, with the takeover's tags and
  // then the sender's. The world on show stays item 0.
  const library::Item& finale = director.library().items().back();
  EXPECT_EQ(finale.title, "ann finale");
  EXPECT_EQ(finale.tags, with(takeover_tags, "user:ann"));
  EXPECT_FALSE(director.story());
}

// The drop at 8 s comes 7 s after the first, inside the cooldown, and the one at 10 s comes 9 s
// after it, so the second script yields two drops from three events.
TEST(Director, DropWorldCarriesTheDropsEnergyOnly) {
  // A drop flashes before its stinger and world, the reverse of the takeover, where the long
  // strobe follows the world.
  const std::vector<Action> burst_then_world = {cue(types::CueLook::StrobeBurst, 3),
                                                transition(TransitionReason::WorldChange)};
  std::vector<Action> first = burst_then_world;
  first.push_back(world(with(kFireCalm, "energy:drop"), 0));
  // Item 0 was used at 1 s, so the pick at 10 s moves on to item 2, which has tempo:fast among its
  // own tags. A tag that was merely asked for is not added to the world, as the first drop shows.
  std::vector<Action> later = burst_then_world;
  later.push_back(world(with(seeded_tags("peak", "fire", "neon", "fast"), "energy:drop"), 2));
  std::vector<Action> both = first;
  both.insert(both.end(), later.begin(), later.end());
  expect_scripts({
      {"fresh director: fire calm, with energy:drop and without the asked tempo:fast",
       {push(seconds(1), types::event::Drop{})},
       first},
      {"within the 8-s cooldown a second drop does nothing; later the pick keeps its own tempo:fast",
       {push(seconds(1), types::event::Drop{}), push(seconds(8), types::event::Drop{}),
        push(seconds(10), types::event::Drop{})},
       both},
  });
}

// The picked item already has an energy tag. It must be taken out before energy:drop goes in, or
// the world would carry two energies.
TEST(Director, DropReplacesThePickedItemsEnergy) {
  library::Library library;
  library.add("hot", std::vector<std::string>{"energy:takeover", "tempo:fast"}, 0);
  // Never picked here, but with_library exits when it gets fewer than two items.
  library.add("cold", std::vector<std::string>{"theme:snow"}, 0);
  Director director = Director::with_library(std::move(library));
  const std::vector<Action> actions = run(director, {push(seconds(1), types::event::Drop{})});
  // ASSERT, because the next line indexes the third action and must not run on a shorter list.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[2], Action(world({"tempo:fast", "energy:drop"}, 0)));
}

// The story video is about the top gifter, so the tie shows twice: in top() and in the name on the
// video.
TEST(Director, TopGifterAndStories) {
  Director director;
  const std::vector<Action> actions =
      run(director, {push(seconds(1), gift("ann", "Rose", 5, 1)), push(seconds(2), gift("bob", "Rose", 5, 1)),
                     push(seconds(3), key(DeckKey::Story))});
  ASSERT_TRUE(director.top());
  EXPECT_EQ(*director.top(), (TopGifter{"bob", 5})) << "an equal gift makes the later sender the top gifter";
  const std::vector<Action> expected = {
      action::Power{"spark", action::PowerGift{"Rose", 5}, 0}, cue(types::CueLook::Blinder),
      action::Power{"spark", action::PowerGift{"Rose", 5}, 0}, cue(types::CueLook::Blinder),
      action::Video{"story", "bob", {}}};
  EXPECT_EQ(actions, expected);

  // The story starts at 1 s, and 1 + 15 gives 16 s. The tick 1 ms earlier sits just inside it.
  expect_scripts({{"a story before any gift is about the crowd, and ends with a round-end stinger after 15 s",
                   {push(seconds(1), key(DeckKey::Story)), tick(milliseconds(15'999)), tick(seconds(16))},
                   {action::Video{"story", "crowd", {}}, transition(TransitionReason::RoundEnd, 300)}}});
}

// 900 + 2500 likes make 3400, which passes 1000, 2000 and 3000 in one step after the first event.
// Only 3000 is kept, so a burst of likes brings one world change and not three.
TEST(Director, LikesMilestoneWaitsForADownbeat) {
  Director director;
  const std::vector<Action> actions =
      run(director, {push(seconds(1), types::event::Like{"ann", 900}), push(seconds(2), types::event::Like{"bob", 2500})});
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(director.picker().milestone(), 3000u) << "one milestone at the highest thousand crossed";
  // The plain beat at 3 s leaves the milestone waiting. The downbeat at 4 s turns it into a world
  // and clears it, so later downbeats do not repeat it.
  EXPECT_EQ(run(director, {push(seconds(3), beat(false)), push(seconds(4), beat(true))}),
            (std::vector<Action>{transition(TransitionReason::WorldChange), world(kFireCalm, 0)}));
  EXPECT_EQ(director.picker().milestone(), std::nullopt);
}

// The spacing counts from the last stinger and includes its limit: after one at 40 s, a world at
// 42 s goes bare and one at 44 s gets its own. A camera switch does not block in this way, since a
// world 2 s after it still gets a stinger. At the same instant just one transition is queued: it
// keeps its place before the cut, but its reason becomes WorldChange.
TEST(Director, TransitionSpacingAndMerging) {
  expect_scripts({
      {"the first random transition comes at 40 s, 1000 ms long in a calm mood",
       {tick(0), tick(milliseconds(39'999)), tick(seconds(40))},
       {transition(TransitionReason::Random)}},
      {"a world change within 4 s of a transition gets none; from 4 s on it does",
       {tick(seconds(40)), push(seconds(42), key(DeckKey::Battle)), push(seconds(44), key(DeckKey::Battle))},
       {transition(TransitionReason::Random), world(kFireCalm, 0), transition(TransitionReason::WorldChange),
        world(kOceanCalm, 4)}},
      {"a world change at the instant of a camera switch takes its place",
       {push(0, cam_add(1, {Framing::Wide})), push(seconds(1), beat(false)), push(seconds(1), key(DeckKey::Battle))},
       {transition(TransitionReason::WorldChange), cut(1, Framing::Wide), world(kFireCalm, 0)}},
      {"a world change 2 s after a camera switch gets a stinger of its own",
       {push(0, cam_add(1, {Framing::Wide})), push(seconds(1), beat(false)), push(seconds(3), key(DeckKey::Battle))},
       {transition(TransitionReason::CameraSwitch), cut(1, Framing::Wide), transition(TransitionReason::WorldChange),
        world(kFireCalm, 0)}},
  });
}

// The next time is drawn from a range, so the test reads it back from the director instead of
// fixing a number: 40 s plus 40 to 60 s lies from 80 s up to, but not including, 100 s.
TEST(Director, RandomTransitionsComeFortyToSixtySecondsApart) {
  Director director;
  EXPECT_EQ(run(director, {tick(seconds(40))}), (std::vector<Action>{transition(TransitionReason::Random)}));
  const Time next = director.next_auto();
  EXPECT_GE(next, seconds(80));
  EXPECT_LT(next, seconds(100));
  // One unit before the drawn time nothing may fire, and at the time itself the stinger must, so
  // the limit is inclusive.
  EXPECT_EQ(run(director, {tick(next - 1)}), std::vector<Action>{});
  EXPECT_EQ(run(director, {tick(next)}), (std::vector<Action>{transition(TransitionReason::Random)}));
}

// Removing camera 1 at 5 s brings the first cut to camera 2, with a transition because the camera
// changes. The next three only change framing and go bare. The fifth, at 69 s, wraps round to Wide
// and gets a transition though the camera is the same.
TEST(Director, FifthCutOnOneCameraMakesATransitionAgain) {
  // Camera 2 alone after camera 1 goes: every 16 s the rotation moves to its next framing.
  std::vector<Step> steps = {push(0, cam_add(1, {Framing::Wide})),
                             push(0, cam_add(2, {Framing::Wide, Framing::Face, Framing::Hands, Framing::Stage})),
                             push(seconds(1), beat(false)), push(seconds(5), cam_remove(1))};
  // 5 + 16 gives 21 s, and so on in steps of 16 s up to 69 s. Each beat meets a rotation that is
  // just due.
  for (Time at : {seconds(21), seconds(37), seconds(53), seconds(69)}) steps.push_back(push(at, beat(false)));
  expect_scripts({{"cuts to camera 1, then five to camera 2",
                   steps,
                   {transition(TransitionReason::CameraSwitch), cut(1, Framing::Wide),
                    transition(TransitionReason::CameraSwitch), cut(2, Framing::Wide), cut(2, Framing::Face),
                    cut(2, Framing::Hands), cut(2, Framing::Stage), transition(TransitionReason::CameraSwitch),
                    cut(2, Framing::Wide)}}});
}

// The card for the gift at 1 s appears 2.5 s later. The chat line at 4 s that asks for a cut falls
// inside its time on show and queues nothing. The battle key at 5 s still changes the world,
// without a transition.
TEST(Director, CardsKeepTheShowQuietButARemovedCameraStillCuts) {
  expect_scripts({{"cards show from 3.5 s to 6 s",
                   {push(0, cam_add(1, {Framing::Wide})), push(0, cam_add(2, {Framing::Wide})),
                    push(milliseconds(500), beat(false)), push(seconds(1), gift("ann", "Rose", 1, 1)),
                    tick(milliseconds(3500)), push(seconds(4), chat("bob", "cut please")),
                    push(seconds(5), beat(false)), push(seconds(5), key(DeckKey::Battle)),
                    push(milliseconds(5500), cam_remove(1))},
                   {transition(TransitionReason::CameraSwitch), cut(1, Framing::Wide),
                    action::Power{"spark", action::PowerGift{"Rose", 1}, 0}, cue(types::CueLook::Blinder),
                    action::Card{"ann sent 1x Rose", "ann"},
                    // No beat cut and no stinger while the card shows, but the lost camera is replaced.
                    world(kFireCalm, 0), cut(2, Framing::Wide)}}});
}

// What counts is who leads or whether it is a tie, not the margin: 5:3 to 7:3 sends nothing, while
// 7:3 to 0:0 is a new tie and sends a cue.
TEST(Director, BattleLeadChangesSendAColourCue) {
  struct Case {
    const char* what;
    bool start;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scores;
    // Must be as long as scores, since both are read with the same index.
    std::vector<bool> cues;  // one per score
  };
  // A started battle counts as level, so its first 1:0 is already a change of lead. Without a
  // start there is nothing to compare the first score with, so 5:3 is only remembered and 3:5
  // sends the cue.
  const Case cases[] = {
      {"the lead changes hands", true, {{5, 3}, {3, 5}}, {true, true}},
      {"a tie begins, then ends", true, {{5, 3}, {5, 5}, {6, 5}}, {true, true, true}},
      {"a first score after the start", true, {{1, 0}}, {true}},
      {"the leader gains", true, {{5, 3}, {7, 3}, {0, 0}}, {true, false, true}},
      {"a score without a start only starts tracking", false, {{5, 3}, {3, 5}}, {false, true}},
  };
  for (const Case& c : cases) {
    Director director;
    std::vector<Step> steps;
    std::vector<Action> expected;
    if (c.start) {
      steps.push_back(push(0, types::event::BattleStart{}));
      // The start itself changes the world, so these two actions come before those of the scores.
      expected = {transition(TransitionReason::WorldChange), world(kFireCalm, 0)};
    }
    for (std::size_t i = 0; i < c.scores.size(); ++i) {
      // Scores arrive one a second from 1 s on, after the start at 0.
      steps.push_back(push(seconds(i + 1), score(c.scores[i].first, c.scores[i].second)));
      if (c.cues[i]) expected.push_back(cue(types::CueLook::Color));
    }
    EXPECT_EQ(run(director, steps), expected) << c.what;
  }
}

// This power belongs to no gift, hence std::nullopt. The end comes 10 s after the world's stinger,
// well past the 4-s spacing.
TEST(Director, BattleEndFiresAPowerAndARoundEnd) {
  expect_scripts({{"end",
                   {push(0, types::event::BattleStart{}), push(seconds(10), types::event::BattleEnd{})},
                   {transition(TransitionReason::WorldChange), world(kFireCalm, 0),
                    action::Power{"battle_end", std::nullopt, 2}, transition(TransitionReason::RoundEnd)}}});
}

// The opt-out line names fire twice, so theme:fire would show up in steered() if the line counted
// as chat. The story is about the crowd because nobody has sent a gift.
TEST(Director, NostoryIsConsumed) {
  Director director;
  const std::vector<Action> actions =
      run(director, {push(seconds(1), chat("ann", "!nostory fire fire")), push(seconds(2), chat("bob", "hello")),
                     push(seconds(3), chat("ann", "snow")), push(seconds(4), key(DeckKey::Story))});
  EXPECT_EQ(actions, (std::vector<Action>{action::Video{"story", "crowd", {{"bob", "hello"}}}}))
      << "ann's quotes stay out of video jobs";
  // The two quotes are bob's hello and ann's later snow. Ann's line is still stored and still
  // steers; it is left out when the video job is built.
  EXPECT_EQ(director.quote_ring().size(), 2u) << "the opt-out line is no quote";
  EXPECT_EQ(director.library().steered(seconds(4)), std::vector<std::string>{"theme:snow"})
      << "the opt-out line steers nothing";
}

// At 1 s come two gifts, a drop, hands and a join, and on hold they leave only the two cards, in
// the order of the gifts. The Drop event is ignored, while the deck key for the same effect works
// at 46 s.
TEST(Director, HoldStopsMomentsButNotCardsOrCuts) {
  expect_scripts({{"on hold",
                   {push(0, key(DeckKey::Hold)), push(0, cam_add(1, {Framing::Wide})),
                    push(milliseconds(500), beat(true)), push(seconds(1), gift("ann", "Rose", 1, 1)),
                    push(seconds(1), gift("bob", "Universe", 1000, 1)), push(seconds(1), types::event::Drop{}),
                    push(seconds(1), types::event::Hands{7}), push(seconds(1), types::event::Join{"cat"}),
                    push(seconds(2), beat(true)), tick(milliseconds(3500)), tick(seconds(45)),
                    push(seconds(46), key(DeckKey::Drop))},
                   {transition(TransitionReason::CameraSwitch), cut(1, Framing::Wide),
                    action::Card{"ann sent 1x Rose", "ann"}, action::Card{"bob sent 1x Universe", "bob"},
                    // No random stinger on hold; the drop key still drops.
                    cue(types::CueLook::StrobeBurst, 3), transition(TransitionReason::WorldChange),
                    world(with(kFireCalm, "energy:drop"), 0)}}});
}

// The press at 1.5 s arms the stop. The one at 4.6 s is 3.1 s later, too late to confirm, so it
// arms again, and the press at 5 s confirms it. The spark and blinder queued at 1 s vanish from
// the list, which leaves StopAll alone.
TEST(Director, StopAllNeedsTwoPressesWithinThreeSeconds) {
  Director director;
  const std::vector<Action> actions =
      run(director, {push(seconds(1), gift("ann", "Rose", 1, 1)), push(milliseconds(1500), key(DeckKey::StopAll)),
                     push(milliseconds(4600), key(DeckKey::StopAll)), push(seconds(5), key(DeckKey::StopAll))});
  EXPECT_EQ(actions, std::vector<Action>{action::StopAll{}}) << "the second press empties the list";
  EXPECT_TRUE(director.lineup().cards().empty());
  // The tick at 41 s lies past the 40 s at which a random stinger would otherwise come.
  EXPECT_EQ(run(director, {tick(seconds(10)), tick(seconds(41))}), std::vector<Action>{})
      << "no card is left, and the stop holds off random stingers";
}

// The tick at 41 s shows that a blackout also holds back the random stinger. After the world at 50
// s the next one falls between 90 and 110 s, so the tick at 100 s relies on the director drawing
// the same time in each run.
TEST(Director, BlackoutNeedsAConfirmingPress) {
  expect_scripts({{"blackout, then a world clears it",
                   {push(seconds(1), key(DeckKey::Blackout)), push(seconds(2), key(DeckKey::Blackout)),
                    tick(seconds(41)), push(seconds(50), key(DeckKey::Battle)), tick(seconds(100))},
                   // Random stingers resume: the next comes 40 to 60 s after the world's.
                   {cue(types::CueLook::Blackout), transition(TransitionReason::WorldChange), world(kFireCalm, 0),
                    transition(TransitionReason::Random)}}});
}

TEST(Director, ANewMoodIsWashedInOnTheNextDownbeatUnlessOnHold) {
  Director director;
  Time now = 0;
  // Strong beats and lively chat raise the energy until the mood leaves calm.
  while (director.mood() == Mood::Calm && now < seconds(30)) {
    // The actions of these runs are dropped. None of the beats is a downbeat, so the wash for the
    // new mood is still waiting when the loop ends.
    now += milliseconds(500);
    run(director, {push(now, types::event::Beat{120, false, 1}), push(now, chat("ann", "hi")),
                   push(now, chat("bob", "hi")), tick(now)});
  }
  // Ends the test if 30 s were not enough, since the checks below need a wash that is waiting.
  ASSERT_NE(director.mood(), Mood::Calm);
  // The wash cue carries the mood's number as its argument.
  const auto wash = static_cast<std::uint8_t>(director.mood());
  // The Hold key toggles: this press turns hold on and the next one turns it off. The downbeat in
  // between must not use up the waiting wash.
  EXPECT_EQ(run(director, {push(now, key(DeckKey::Hold)), push(now, beat(true))}), std::vector<Action>{})
      << "no wash on hold";
  EXPECT_EQ(run(director, {push(now, key(DeckKey::Hold)), push(now, beat(false))}), std::vector<Action>{})
      << "the wash waits for a downbeat";
  EXPECT_EQ(run(director, {push(now, beat(true)), push(now, beat(true))}),
            (std::vector<Action>{action::Cue{true, types::CueLook::Wash, wash}}))
      << "one wash per mood change";
}

// The director is calm already, yet the key still sends the wash, and it does so without waiting
// for a downbeat.
TEST(Director, CalmKeyForcesCalmAtOnce) {
  expect_scripts({{"calm",
                   {push(seconds(1), key(DeckKey::Calm))},
                   {cue(types::CueLook::Wash, static_cast<std::uint8_t>(Mood::Calm))}}});
}

TEST(Director, SameScriptSameActions) {
  const std::vector<Step> steps = {
      push(0, cam_add(1, {Framing::Wide, Framing::Face})), push(0, cam_add(2, {Framing::Stage})),
      push(seconds(1), gift("ann", "Lion", 20'000, 1)), push(seconds(2), chat("bob", "fire and snow")),
      push(seconds(2), beat(true)), tick(seconds(2)), push(seconds(3), types::event::Like{"cat", 5000}),
      push(seconds(4), beat(true)), tick(seconds(6)), push(seconds(7), types::event::Hands{8}),
      push(seconds(8), types::event::Drop{}), tick(seconds(30)), tick(seconds(60)), tick(seconds(200)),
      tick(seconds(400))};
  Director first;
  Director second;
  const std::vector<Action> once = run(first, steps);
  // Two empty lists would also be equal, so the script has to produce a fair number of actions
  // first.
  EXPECT_GT(once.size(), 10u);
  EXPECT_EQ(once, run(second, steps));
}

TEST(Director, WithLibraryRefusesATooSmallLibrary) {
  library::Library one;
  one.add("only", std::vector<std::string>{"mood:calm"}, 0);
  // EXPECT_EXIT runs the call in a child process and matches its exit code and error output, so
  // the exit does not end the test program.
  EXPECT_EXIT(Director::with_library(std::move(one)), ::testing::ExitedWithCode(101), "at least two items");
}

}  // namespace
}  // namespace showdirector::director
