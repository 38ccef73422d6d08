/*
 * Runs whole scripts of events through a Director and checks what comes out at the far end: the
 * quotes chosen for a video, the chat lines kept for that choice, and the camera framing after a
 * moment. Events go in through run(), which returns the actions the director made; the tests then
 * look at those actions or at the director's own state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script.hpp"
#include "showdirector/director.hpp"

namespace showdirector::director {
namespace {

using namespace script;
using types::DeckKey;
using types::Quote;
using types::seconds;
namespace action = types::action;

// Five chat lines by ann and five by others, alternating, oldest first.
std::vector<Step> ten_quotes() {
  std::vector<Step> steps;
  for (int i = 0; i < 5; ++i) {
    // All ten lines carry the same time, so newest means last pushed: guest 4, then ann 4, then
    // guest 3.
    steps.push_back(push(seconds(1), chat("ann", "ann " + std::to_string(i))));
    steps.push_back(push(seconds(1), chat("guest" + std::to_string(i), "guest " + std::to_string(i))));
  }
  return steps;
}

TEST(Moments, VideoQuotesPreferTheSubjectNewestFirst) {
  struct Case {
    const char* subject;
    std::vector<Quote> quotes;
  };
  const Case cases[] = {
      {"ann", {{"ann", "ann 4"}, {"ann", "ann 3"}, {"ann", "ann 2"}}},
      {"bob", {{"guest4", "guest 4"}, {"ann", "ann 4"}, {"guest3", "guest 3"}}},
  };
  for (const Case& c : cases) {
    Director director;
    // The gift comes before the key because its sender becomes the subject of the story video. Ann
    // has lines of her own, so her three newest are taken and the guests' are passed over. Bob has
    // none, so the three newest lines of anyone fill in.
    std::vector<Step> steps = ten_quotes();
    steps.push_back(push(seconds(2), gift(c.subject, "Rose", 1, 1)));
    steps.push_back(push(seconds(3), key(DeckKey::Story)));
    const std::vector<Action> actions = run(director, steps);
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), Action(action::Video{"story", c.subject, c.quotes})) << c.subject;
  }
}

TEST(Moments, QuoteRingKeepsTheLastFifty) {
  Director director;
  std::vector<Step> steps;
  for (int i = 0; i < 60; ++i) steps.push_back(push(seconds(1), chat("u", std::to_string(i))));
  run(director, steps);
  ASSERT_EQ(director.quote_ring().size(), Director::kQuoteLimit);
  // Sixty lines against a limit of fifty push out "0" to "9", so the oldest one left is "10".
  EXPECT_EQ(director.quote_ring().front().text, "10");
  EXPECT_EQ(director.quote_ring().back().text, "59");
}

TEST(Moments, CameraWishesFollowTheMoment) {
  // Which framing a beat cuts to right after the moment, on a camera that offers all four.
  struct Case {
    const char* what;
    types::Event event;
    types::Framing framing;
  };
  const Case cases[] = {
      {"a power wants the face", gift("ann", "Hat", 100, 1), types::Framing::Face},
      {"fast hands want the hands", types::event::Hands{7}, types::Framing::Hands},
      {"a battle wants the stage", types::event::BattleStart{}, types::Framing::Stage},
      {"a spark wants nothing: the rotation's wide shot stays", gift("ann", "Rose", 1, 1), types::Framing::Wide},
  };
  for (const Case& c : cases) {
    Director director;
    // The first run offers the framings and cuts to the wide shot. The second pushes the event
    // ahead of the beat, both at 5 s, since the beat is what turns the wish into a cut. Reusing
    // the same director keeps the camera and its current shot between the runs.
    run(director, {push(0, cam_add(1, {types::Framing::Wide, types::Framing::Face, types::Framing::Hands,
                                       types::Framing::Stage})),
                   push(0, beat(false))});
    run(director, {push(seconds(5), c.event), push(seconds(5), beat(false))});
    ASSERT_TRUE(director.camera().current()) << c.what;
    EXPECT_EQ(director.camera().current()->framing, c.framing) << c.what;
  }
}

}  // namespace
}  // namespace showdirector::director
