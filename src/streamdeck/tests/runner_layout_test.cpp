// The automatic layout: which key shows what, what a press does, and which
// keys are drawn again when something changes.
#include <gtest/gtest.h>

#include <numeric>

#include "runner_fixture.hpp"

namespace streamdeck::testing {
namespace {

std::vector<DeckItem> videos(std::size_t count) {
  std::vector<DeckItem> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back({"v" + std::to_string(i), "Video " + std::to_string(i), false});
  return out;
}

// The first source is the live one, so a test can make another live and see just that key change.
std::vector<player::setup::DeckSource> sources(std::size_t count) {
  std::vector<player::setup::DeckSource> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back({"s" + std::to_string(i), "Cam " + std::to_string(i), i == 0});
  return out;
}

// The end is left out: range(1, 7) gives 1 to 6. `to` must not be below `from`.
std::vector<std::size_t> range(std::size_t from, std::size_t to) {
  std::vector<std::size_t> out(to - from);
  std::iota(out.begin(), out.end(), from);
  return out;
}

class AutomaticLayout : public RunnerTest {
 protected:
  // Presses and releases each key in turn, one drive pass each.
  void press(Runner& runner, streamdeck::testing::FakeKeypad& keypad, const streamdeck::hid::DeviceInfo& model,
             const std::vector<std::size_t>& keys) {
    for (const std::size_t key : keys) {
      keypad.push_input(key_report(model, {key}));
      ASSERT_TRUE(runner.drive());
      // The release lets the same key count as a new press next time, as in the case that presses
      // key 5 twice in a row.
      keypad.push_input(key_report(model, {}));
      ASSERT_TRUE(runner.drive());
    }
  }
};

TEST_F(AutomaticLayout, KeysShowVideosSourcesAndPagingByModelAndSourceCount) {
  struct Case {
    const char* name;
    streamdeck::hid::DeviceInfo model;
    std::size_t sources;
    std::size_t videos;
    std::vector<std::size_t> pressed;
    std::vector<std::string> switched;
    std::vector<std::string> played;
  };
  // On the MK.2 five sources get only keys 10 to 12, so key 9 still plays v9. On the Mini two
  // sources get one source key, 3, with back on 4 and next on 5. That leaves three video keys, so
  // seven videos make pages of 3, 3 and 1: back from the first page shows v6 on key 0, and next
  // shows v3 there.
  const Case cases[] = {
      {"one source gives no source key", kMk2, 1, 15, {10, 12}, {}, {"v10", "v12"}},
      {"five sources on fifteen keys", kMk2, 5, 15, {9, 10, 11, 12}, {"s0", "s1", "s2"}, {"v9"}},
      {"a Mini with two sources", kMini, 2, 7, {0, 2, 3}, {"s0"}, {"v0", "v2"}},
      {"back from the first of three pages", kMini, 2, 7, {4, 0, 1}, {}, {"v6"}},
      {"next pages on, then wraps to the first", kMini, 2, 7, {5, 0, 5, 5, 1}, {}, {"v3", "v1"}},
      {"a key past the last video does nothing", kMk2, 0, 3, {3, 12}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both recordings start empty for each case, since the expected lists hold only that case's
    // presses.
    fake = {};
    studio = std::make_shared<Studio>();
    edit([&](Shared& s) {
      s.sources = sources(c.sources);
      s.videos = videos(c.videos);
    });
    Runner runner = make_runner();
    const auto keypad = connect(runner, c.model);
    press(runner, *keypad, c.model, c.pressed);
    EXPECT_EQ(studio->switched, c.switched);
    std::vector<std::string> played;
    for (const auto& [id, guest] : studio->played) played.push_back(id);
    EXPECT_EQ(played, c.played);
  }
}

// Key 0 is a back key in the user's layout but plays v0 here, so a layout made of paging keys
// alone is passed over. The guest flag of the state goes along with the play request.
TEST_F(AutomaticLayout, OnlyPagingKeysInTheUserLayoutKeepTheAutomaticOne) {
  edit([](Shared& s) {
    s.videos = videos(3);
    s.guest = true;
    s.pages = {{{DeckKey{"deck:back", ""}, DeckKey{"deck:next", "More"}}}};
    ++s.revision;
  });
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  press(runner, *keypad, kMk2, {0});
  EXPECT_EQ(studio->played, (std::vector<std::pair<std::string, bool>>{{"v0", true}}));
  EXPECT_TRUE(studio->fired.empty());
}

TEST_F(AutomaticLayout, AGeneratingVideoDoesNothingAndTheVideoOnAirStops) {
  edit([](Shared& s) {
    s.videos = videos(3);
    s.videos[1].generating = true;
    // The clip on air is matched to its video by the file's stem, v2, so pressing key 2 stops it.
    // Key 1 is still generating and adds neither a play nor a stop.
    s.air.step({true, "/home/u/clips/v2.mp4", false});
  });
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  press(runner, *keypad, kMk2, {1, 2, 0});
  EXPECT_EQ(studio->stops, 1);
  EXPECT_EQ(studio->played, (std::vector<std::pair<std::string, bool>>{{"v0", false}}));
}

TEST_F(AutomaticLayout, AHeldKeyActsOnceAndEveryNewKeyInOneReportActs) {
  edit([](Shared& s) { s.videos = videos(5); });
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  // A report holds one flag per key, so the order of this list is lost and v1 plays before v3. In
  // the second report keys 1 and 3 are still down, and only key 4 is new.
  keypad->push_input(key_report(kMk2, {3, 1}));
  ASSERT_TRUE(runner.drive());
  keypad->push_input(key_report(kMk2, {3, 1, 4}));
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(studio->played, (std::vector<std::pair<std::string, bool>>{{"v1", false}, {"v3", false}, {"v4", false}}));
}

TEST_F(AutomaticLayout, AnIdleKeypadIsNotDrawnAgain) {
  edit([](Shared& s) {
    s.videos = videos(4);
    s.sources = sources(2);
  });
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), range(0, 15)) << "the first pass draws every key";
  // Nothing changes between these passes, so not one report may be written.
  for (int pass = 0; pass < 3; ++pass) ASSERT_TRUE(runner.drive());
  EXPECT_TRUE(fresh(*keypad).empty());
}

TEST_F(AutomaticLayout, AChangeRedrawsExactlyTheKeysItTouches) {
  edit([](Shared& s) {
    s.videos = videos(15);
    // Fifteen videos do not fit beside the sources, so keys 13 and 14 page and videos 0 to 10 fill
    // keys 0 to 10.
    s.sources = sources(2);  // keys 11 and 12
  });
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  fresh(*keypad);

  edit([](Shared& s) { s.air.step({true, "/c/v4.mp4", false}); });
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), std::vector<std::size_t>{4}) << "the clip on air";

  edit([](Shared& s) { s.sources[1].live = true; });
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), std::vector<std::size_t>{12}) << "the live source";

  edit([](Shared& s) { s.videos[7].name = "Renamed"; });
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), std::vector<std::size_t>{7}) << "one video";

  // The second page holds videos 11 to 14 on keys 0 to 3; keys 4 to 10 go empty.
  keypad->push_input(key_report(kMk2, {14}));
  ASSERT_TRUE(runner.drive());
  // One pass takes in the press and a second gives the new page time to be drawn.
  ASSERT_TRUE(runner.drive());
  // Keys 11 to 14 show the same sources and paging as before, so they are left alone.
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), range(0, 11)) << "the next page";
}

TEST_F(AutomaticLayout, AKeyWithoutItsPosterIsDrawnAgainAtTheNextSweep) {
  edit([](Shared& s) { s.videos = videos(2); });
  studio->posters["v0"] = webp_poster();
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  fresh(*keypad);

  // The poster turns up after key 1 was drawn without it. Nothing tells the runner, so only the
  // sweep can find it.
  studio->posters["v1"] = webp_poster();
  clock->advance(std::chrono::milliseconds(2999));
  ASSERT_TRUE(runner.drive());
  EXPECT_TRUE(fresh(*keypad).empty());
  // This completes 3000 ms on the clock; one millisecond earlier nothing was drawn.
  clock->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), std::vector<std::size_t>{1});
  clock->advance(std::chrono::seconds(3));
  ASSERT_TRUE(runner.drive());
  EXPECT_TRUE(fresh(*keypad).empty()) << "with its poster it is done";
}

TEST_F(AutomaticLayout, OnlyTheFirstSixGeneratingVideosOfAPageSpin) {
  edit([](Shared& s) {
    s.videos = videos(9);
    // Video 0 is finished and videos 1 to 8 are generating. The first six of those sit on keys 1
    // to 6, so the new tick redraws these and leaves keys 7 and 8 still.
    for (std::size_t i = 1; i < 9; ++i) s.videos[i].generating = true;
  });
  Runner runner = make_runner();
  const auto keypad = connect(runner, kMk2);
  fresh(*keypad);
  studio->tick = 1;
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), range(1, 7));
}

TEST_F(AutomaticLayout, ThumbnailsAreAskedAtMostOnceASecondWhileASourceKeyShows) {
  Runner runner = make_runner();
  edit([](Shared& s) { s.sources = sources(1); });
  const auto keypad = connect(runner, kMk2);
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(studio->thumb_asks, 0) << "one source shows no source key";

  edit([](Shared& s) { s.sources = sources(2); });
  // Only s1 has a thumbnail, and it sits on key 12 after s0 on key 11.
  studio->thumbs = Thumbs{5, {{"s1", Bytes(57600, 90)}}};
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(studio->thumb_asks, 1);
  fresh(*keypad);
  ASSERT_TRUE(runner.drive());
  // Still 1 ms short of a second since the last question, so the count stays at one.
  clock->advance(std::chrono::milliseconds(999));
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(studio->thumb_asks, 1);
  EXPECT_TRUE(fresh(*keypad).empty());

  // The number goes up to 6 because the hook holds back a set no newer than the one already given.
  studio->thumbs = Thumbs{6, {{"s1", Bytes(57600, 10)}}};
  clock->advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(runner.drive());
  EXPECT_EQ(studio->thumb_asks, 2);
  EXPECT_EQ(drawn_keys(kMk2, fresh(*keypad)), std::vector<std::size_t>{12}) << "the source with a new thumbnail";
}

}  // namespace
}  // namespace streamdeck::testing
