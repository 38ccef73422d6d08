/*
 * Checks the gate that every action passes before it reaches the show. pass() returns the action,
 * a changed copy or nothing, depending on what the gate remembers: flashes of the last second,
 * confirmed key presses and senders who opted out. confirm() and note_chat() feed that memory and
 * so have to be called before the pass() they affect. Masking is separate from it and works on the
 * text alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "showdirector/safety.hpp"

namespace showdirector::safety {
namespace {

using types::milliseconds;
using types::seconds;
using types::CueLook;
namespace action = types::action;

Action burst(std::uint8_t flashes) { return action::Cue{false, CueLook::StrobeBurst, flashes}; }

TEST(Gate, StrobeBurstsShareThreeFlashesPerRollingSecond) {
  // One request in a case; an empty passed means that the whole cue is dropped, not sent on with
  // zero flashes.
  struct Burst {
    Time at;
    std::uint8_t asked;
    std::optional<std::uint8_t> passed;
  };
  struct Case {
    const char* why;
    std::vector<Burst> bursts;
  };
  // A burst is cut down to what is left of three. In the second case 2 flashes at 0 leave 1 of the
  // 2 asked at 0.5 s and none at 0.9 s; at 1 s the first two have expired and 2 fit again. A
  // request for zero flashes is dropped and uses up nothing.
  const Case cases[] = {
      {"drops of 6", {{0, 6, 3}, {milliseconds(500), 6, std::nullopt}, {seconds(1), 6, 3}}},
      {"two of 2", {{0, 2, 2}, {milliseconds(500), 2, 1}, {milliseconds(900), 1, std::nullopt}, {seconds(1), 2, 2}}},
      {"rolling", {{0, 1, 1}, {milliseconds(600), 1, 1}, {milliseconds(900), 3, 1}, {seconds(1), 3, 1}}},
      {"none asked", {{0, 0, std::nullopt}, {0, 3, 3}}},
  };
  for (const Case& c : cases) {
    Gate gate;
    for (const Burst& b : c.bursts) {
      const std::optional<Action> passed = gate.pass(burst(b.asked), b.at);
      const std::optional<Action> expected =
          b.passed ? std::optional(burst(*b.passed)) : std::nullopt;
      EXPECT_EQ(passed, expected) << c.why << " at " << b.at;
    }
  }
}

TEST(Gate, OtherActionsPassUnchanged) {
  const Action actions[] = {
      action::World{{"theme:fire"}, 3, types::Mood::Peak},
      action::Power{"power", action::PowerGift{"Rose", 1}, 1},
      action::Cue{true, CueLook::Strobe, 0},
      action::Cue{false, CueLook::LongStrobe, 0},
      action::Cue{false, CueLook::Wash, 2},
      action::Cut{4000, 2, types::Framing::Face},
      action::Laser{"finale_fan"},
      action::Transition{300, types::TransitionReason::WorldChange},
  };
  Gate gate;
  for (const Action& a : actions) {
    // Five passes at the same time would use up any allowance per second, so this shows that none
    // applies to these actions.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gate.pass(a, 0), a) << a.index();
  }
}

TEST(Gate, ConfirmWantsASecondPressWithinThreeSeconds) {
  struct Press {
    DeckKey::Code key;
    Time at;
    bool counts;
  };
  struct Case {
    const char* why;
    std::vector<Press> presses;
  };
  // At exactly 3 s the second press still counts. After 3.5 s it becomes a new first press, which
  // the one at 14 s then confirms. A confirmed pair is used up, so a third press starts over. For
  // a clock that runs backwards the difference is taken as zero, since unsigned times would
  // otherwise wrap to a huge value.
  const Case cases[] = {
      {"3 s apart", {{DeckKey::Blackout, seconds(10), false}, {DeckKey::Blackout, seconds(13), true}}},
      {"3.5 s apart starts anew",
       {{DeckKey::Blackout, seconds(10), false},
        {DeckKey::Blackout, milliseconds(13'500), false},
        {DeckKey::Blackout, seconds(14), true}}},
      {"a third press is a new first",
       {{DeckKey::StopAll, 0, false}, {DeckKey::StopAll, seconds(1), true}, {DeckKey::StopAll, seconds(2), false}}},
      {"keys confirm apart", {{DeckKey::Blackout, 0, false}, {DeckKey::StopAll, seconds(1), false}}},
      {"an earlier clock counts as no time", {{DeckKey::StopAll, seconds(5), false}, {DeckKey::StopAll, 0, true}}},
      {"other keys always count", {{DeckKey::Hold, 0, true}, {DeckKey::Drop, 0, true}}},
  };
  for (const Case& c : cases) {
    Gate gate;
    for (const Press& p : c.presses) EXPECT_EQ(gate.confirm(DeckKey{p.key}, p.at), p.counts) << c.why << " at " << p.at;
  }
}

TEST(Gate, BlackoutAndStopAllPassOnceAfterConfirmation) {
  const Action blackout = action::Cue{false, CueLook::Blackout, 0};
  const Action stop = action::StopAll{};
  Gate gate;
  EXPECT_EQ(gate.pass(blackout, 0), std::nullopt) << "no press";
  EXPECT_FALSE(gate.confirm(DeckKey{DeckKey::Blackout}, seconds(10)));
  EXPECT_EQ(gate.pass(blackout, seconds(10)), std::nullopt) << "one press";
  EXPECT_TRUE(gate.confirm(DeckKey{DeckKey::Blackout}, seconds(12)));
  // Each confirmation belongs to its own action: trying the stop here fails and also leaves the
  // blackout's confirmation in place for the next call.
  EXPECT_EQ(gate.pass(stop, seconds(12)), std::nullopt) << "a blackout confirmation does not stop all";
  EXPECT_EQ(gate.pass(blackout, seconds(12)), blackout);
  EXPECT_EQ(gate.pass(blackout, seconds(12)), std::nullopt) << "once";
  gate.confirm(DeckKey{DeckKey::StopAll}, seconds(20));
  gate.confirm(DeckKey{DeckKey::StopAll}, seconds(21));
  // The 3 s limit applies between the two presses, not between the confirmation and the action.
  // This one was given at 21 s and is still there at 60 s, until the pass uses it up.
  EXPECT_EQ(gate.pass(stop, seconds(60)), stop) << "a confirmation waits without time limit";
  EXPECT_EQ(gate.pass(stop, seconds(60)), std::nullopt);
}

TEST(Gate, MaskReplacesBlockedWordsCharacterForCharacter) {
  struct Case {
    std::string text;
    std::string masked;
    const char* why;
  };
  // A match at the start of a word masks the word to its end, including digits and non-ASCII
  // letters, and stars count characters, not bytes: the four letters before " rally" take five
  // bytes. The literals with "ber" are split because a hex escape would otherwise swallow the b
  // and e as further digits.
  const Case cases[] = {
      {"you Shit, go home", "you ****, go home", "a capitalised word between others"},
      {"mishit", "mishit", "the stem is not at the start"},
      {"kyshop", "******", "prefix match"},
      {"NAZ\xC4\xB0 rally", "**** rally", "full lower-casing; one star per character"},
      {"\xC3\xBC" "ber-slut!", "\xC3\xBC" "ber-****!", "non-ASCII letters around"},
      {"fuck_you", "****_you", "underscore separates"},
      {"bitch\xC3\xA9s", "*******", "a non-ASCII letter is part of the word"},
      {"shit123", "*******", "digits are part of the word"},
      {"all fine here", "all fine here", "clean text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Gate::mask(c.text), c.masked) << c.why;
    // is_clean() has to agree with mask(): a text is clean exactly when masking leaves it
    // unchanged.
    EXPECT_EQ(Gate::is_clean(c.text), c.masked == c.text) << c.why;
  }
}

TEST(Gate, CardsAreMaskedButNotTheirSender) {
  Gate gate;
  // The name occurs twice: in the text it is masked, in the user field it stays, so the card still
  // names its sender exactly.
  const Action card = action::Card{"shitlord sent 1x Rose", "shitlord"};
  const Action masked = action::Card{"******** sent 1x Rose", "shitlord"};
  EXPECT_EQ(gate.pass(card, 0), masked);
}

TEST(Gate, NoStoryChatOptsTheSenderOut) {
  struct Case {
    std::string text;
    bool consumed;
  };
  // The command has to be the first word, in any letter case, and text may follow it. Leading
  // white space is skipped, including the three-byte ideographic space.
  const Case cases[] = {
      {" !NoStory please", true}, {"\xE3\x80\x80!nostory", true}, {"!nostory\n", true},
      {"please !nostory", false},  {"!nostor", false},            {"", false},
  };
  for (const Case& c : cases) {
    Gate gate;
    // The return value and the stored opt-out go together: a message that is not consumed must
    // leave the sender opted in.
    EXPECT_EQ(gate.note_chat("ann", c.text), c.consumed) << c.text;
    EXPECT_EQ(gate.opted_out("ann"), c.consumed) << c.text;
    EXPECT_FALSE(gate.opted_out("Ann")) << "names match exactly";
  }
}

TEST(Gate, VideoJobsHonourTheOptOutAndFilterQuotes) {
  Gate gate;
  ASSERT_TRUE(gate.note_chat("ann", " !NoStory please"));
  const std::vector<types::Quote> quotes = {
      {"carl", "love this!!"}, {"ann", "so good"}, {"dan", "you bitch"}, {"erin", "again!"}};
  const auto video = [](std::string user, std::vector<types::Quote> kept) {
    return Action{action::Video{"takeover", std::move(user), std::move(kept)}};
  };
  // The opt-out works twice: no video is made about ann, and in a video about bob her quote is
  // removed. Dan's quote is dropped whole rather than masked, and the remaining quotes keep their
  // order.
  EXPECT_EQ(gate.pass(video("ann", quotes), 0), std::nullopt);
  EXPECT_EQ(gate.pass(video("bob", quotes), 0), video("bob", {{"carl", "love this!!"}, {"erin", "again!"}}));
  EXPECT_EQ(gate.pass(video("bob", {}), 0), video("bob", {})) << "a job without quotes passes";
}

}  // namespace
}  // namespace showdirector::safety
