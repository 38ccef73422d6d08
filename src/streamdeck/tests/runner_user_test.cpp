// The user's key layout: faces from the page, lit keys, live keys, paging
// and trigger firing.
#include <gtest/gtest.h>

#include "runner_fixture.hpp"

namespace streamdeck::testing {
namespace {

class UserLayout : public RunnerTest {
 protected:
  // The runner member is built before this body runs, from the same studio and state, so what is
  // filled in here reaches it. The first page has triggers on keys 0, 1, 2 and 6, nothing on key
  // 3, back on 4 and next on 5. The trigger "gone" is left undefined on purpose.
  UserLayout() {
    studio->triggers = {{"t1", {"Wave", std::nullopt}}, {"t2", {"Clip", "v9"}}, {"t3", {"Follow", std::nullopt}}};
    edit([](Shared& s) {
      s.pages = {{{DeckKey{"t1", ""}, DeckKey{"t2", "Intro"}, DeckKey{"gone", "Old"}, std::nullopt,
                   DeckKey{"deck:back", ""}, DeckKey{"deck:next", ""}, DeckKey{"t3", ""}}},
                 {{DeckKey{"t3", "Second"}}},
                 {{DeckKey{"t1", "Third"}}}};
      ++s.revision;
    });
  }

  // Two passes run for each tap, one for the press and one for the release, so a change caused by
  // the press has also been picked up when it returns.
  void tap(streamdeck::testing::FakeKeypad& keypad, std::size_t key) {
    keypad.push_input(key_report(kMk2, {key}));
    ASSERT_TRUE(runner.drive());
    keypad.push_input(key_report(kMk2, {}));
    ASSERT_TRUE(runner.drive());
  }

  std::vector<std::size_t> pass(streamdeck::testing::FakeKeypad& keypad) {
    EXPECT_TRUE(runner.drive());
    return drawn_keys(kMk2, fresh(keypad));
  }

  Runner runner = make_runner();
};

TEST_F(UserLayout, KeysReadTheirTriggersAndAMissingOneDoesNothing) {
  const auto keypad = connect(runner, kMk2);
  const auto& keys = *runner.open()->user_keys;
  // A key without a label takes its trigger's name, "Wave". Key 1 has its own label, which wins
  // over "Clip", and also gets the trigger's video. A key whose trigger is unknown keeps only its
  // label.
  EXPECT_EQ(keys[0], pages::UserKey(pages::Key{"t1", "Wave", std::nullopt}));
  EXPECT_EQ(keys[1], pages::UserKey(pages::Key{"t2", "Intro", "v9"}));
  EXPECT_EQ(keys[2], pages::UserKey(pages::Missing{"Old"}));
  EXPECT_EQ(keys[3], pages::UserKey(pages::Empty{}));
  tap(*keypad, 2);
  tap(*keypad, 3);
  tap(*keypad, 1);
  EXPECT_EQ(studio->fired, std::vector<std::string>{"t2"});
  EXPECT_TRUE(studio->played.empty()) << "a video trigger plays through firing";
}

TEST_F(UserLayout, APressLightsTheKeyForTwoTicks) {
  const auto keypad = connect(runner, kMk2);
  fresh(*keypad);
  studio->tick = 5;
  keypad->push_input(key_report(kMk2, {0}));
  // The press is acted on in this pass, but its light shows only in the next one.
  EXPECT_TRUE(pass(*keypad).empty()) << "a new tick alone changes no key";
  EXPECT_EQ(studio->fired, std::vector<std::string>{"t1"});
  EXPECT_EQ(pass(*keypad), std::vector<std::size_t>{0}) << "lit";
  studio->tick = 6;
  EXPECT_TRUE(pass(*keypad).empty());
  // Pressed at tick 5, the key stays lit through tick 6 and goes dark at tick 7, two ticks later.
  studio->tick = 7;
  EXPECT_EQ(pass(*keypad), std::vector<std::size_t>{0}) << "dark again";
}

TEST_F(UserLayout, LiveKeysFollowTheirStateOncePerTick) {
  const auto keypad = connect(runner, kMk2);
  fresh(*keypad);
  studio->live_on = {"t3"};
  EXPECT_TRUE(pass(*keypad).empty()) << "the live state is read when the tick moves";
  studio->tick = 1;
  EXPECT_EQ(pass(*keypad), std::vector<std::size_t>{6});
  // Turning the live state off also waits for the next tick, and again only key 6 is redrawn.
  studio->live_on.clear();
  studio->tick = 2;
  EXPECT_EQ(pass(*keypad), std::vector<std::size_t>{6});
}

TEST_F(UserLayout, PageKeysWrapRaiseTheRevisionOnceAndTellThePage) {
  const auto keypad = connect(runner, kMk2);
  std::uint64_t revision = 0;
  edit([&](Shared& s) { revision = s.revision; });

  tap(*keypad, 4);  // back from the first page
  edit([&](Shared& s) {
    EXPECT_EQ(s.page, 2u);
    // The tap runs two passes, yet the revision goes up by one: the page change is counted once,
    // not once per pass.
    EXPECT_EQ(s.revision, revision + 1);
  });
  // Back from page 0 wraps to the last of three pages, index 2, and the page hears that index
  // once.
  EXPECT_EQ(studio->pages, std::vector<std::size_t>{2});
  EXPECT_EQ(std::get<pages::Key>((*runner.open()->user_keys)[0]).label, "Third");

  // The third page has no paging keys: its pressed key fires.
  tap(*keypad, 0);
  EXPECT_EQ(studio->fired, std::vector<std::string>{"t1"});
}

TEST_F(UserLayout, AFaceFromThePageIsDrawnAndRedrawnOnlyWhenItChanges) {
  const auto keypad = connect(runner, kMk2);
  fresh(*keypad);
  // A square face of 16 by 16 pixels with four bytes each. The serial tells one version of a face
  // from another.
  const auto face = [](std::uint8_t value, std::uint64_t serial) {
    return Face{std::make_shared<const std::vector<std::uint8_t>>(16 * 16 * 4, value), serial, 16};
  };
  edit([&](Shared& s) { s.faces = {{"t1", face(200, 1)}, {"t2", face(10, 2)}}; });
  EXPECT_EQ(pass(*keypad), std::vector<std::size_t>{0}) << "a video key keeps its poster";
  // The pixels are in a new buffer but the serial is the same, so nothing is redrawn. The next
  // edit brings serial 3 and does redraw key 0.
  edit([&](Shared& s) { s.faces["t1"] = face(200, 1); });
  EXPECT_TRUE(pass(*keypad).empty());
  edit([&](Shared& s) { s.faces["t1"] = face(90, 3); });
  EXPECT_EQ(pass(*keypad), std::vector<std::size_t>{0});
}

TEST_F(UserLayout, AKeyShowsItsLabelAndLitEveryByteMovesHalfwayToWhite) {
  const Kind mk2 = *Kind::from_ids(kVendorId, 0x0080);
  const FaceSpec spec = *mk2.model().face;
  const auto reports = [&](const face::Pixels& pixels) {
    const Bytes image = encode_face(spec, pixels);
    const auto plan = mk2.image_plan(0, image.size());
    return mk2.image_reports(plan->key, image, plan->payload, plan->header_length, plan->report_length);
  };
  face::Pixels label = face::label("Wave", spec.size, false);
  const auto dark = reports(label);
  // Moves each byte halfway to 255: 0 becomes 127, 100 becomes 177 and 255 stays 255. The dark
  // reports are built before this, since the pixels are changed in place.
  for (std::uint8_t& byte : label) byte = static_cast<std::uint8_t>(127 + (byte + 1) / 2);
  const auto lit = reports(label);

  const auto keypad = connect(runner, kMk2);
  const auto first = fresh(*keypad);
  ASSERT_GE(first.size(), dark.size());
  // Key 0 is drawn first, so its dark image must be the start of everything the first pass wrote.
  EXPECT_TRUE(std::equal(dark.begin(), dark.end(), first.begin()));
  keypad->push_input(key_report(kMk2, {0}));
  ASSERT_TRUE(runner.drive());
  ASSERT_TRUE(runner.drive());
  // The first pass takes the press and the second draws the light. The tick never moves, so the
  // key stays lit, and the exact match shows that no other key was drawn.
  EXPECT_EQ(fresh(*keypad), lit);
}

}  // namespace
}  // namespace streamdeck::testing
