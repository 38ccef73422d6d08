/*
 * Checks how a Library stores items, picks the best match for wanted tags, remixes used items and
 * turns chat words into steering tags. Ids are given out in the order of adding, so an id is also
 * the index into items(). A pick stamps its item with the time of use, and later picks and remixes
 * depend on these stamps, so several tests make picks just to set them and the order of those
 * calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "showdirector/library.hpp"

namespace showdirector::library {
namespace {

using types::seconds;
using Tags = std::vector<std::string>;

// Ids run theme by theme with four moods each: city is the sixth theme and takeover the fourth
// mood, so 5 * 4 + 3 gives 23.
TEST(Library, SeedHoldsSixThemesInFourMoods) {
  const Library library = Library::seeded();
  ASSERT_EQ(library.items().size(), 24u);
  struct Case {
    std::uint32_t id;
    std::string title;
    Tags tags;
  };
  const Case cases[] = {
      {0, "fire calm", {"mood:calm", "theme:fire", "color:orange", "tempo:slow"}},
      {5, "ocean build", {"mood:build", "theme:ocean", "color:neon", "tempo:mid"}},
      {16, "snow calm", {"mood:calm", "theme:snow", "color:white", "tempo:slow"}},
      {23, "city takeover", {"mood:takeover", "theme:city", "color:neon", "tempo:fast"}},
  };
  for (const Case& c : cases) {
    const Item& item = library.items()[c.id];
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.title, c.title);
    EXPECT_EQ(item.tags, c.tags) << c.title;
    EXPECT_FALSE(item.used);
  }
}

TEST(Library, PickPrefersTheBestMatchNotUsedWithin600Seconds) {
  Library library = Library::seeded();
  const Tags wanted = {"mood:calm", "theme:snow"};
  struct Case {
    types::Time now;
    std::uint32_t id;
    const char* why;
  };
  // These run in order on one library, and each pick stamps its item. At 599 s snow calm is one
  // second short of coming back, so an item with a single match wins, and the lowest id of those
  // is 0.
  const Case cases[] = {
      {0, 16, "snow calm matches both"},
      {seconds(599), 0, "snow calm was used; the lowest never-used id of one match"},
      {seconds(600), 16, "600 s after its use snow calm is back"},
  };
  for (const Case& c : cases) {
    const Library::Pick pick = library.pick(wanted, c.now);
    EXPECT_EQ(pick.id, c.id) << c.why;
    EXPECT_EQ(pick.tags, library.items()[c.id].tags) << c.why;
    EXPECT_EQ(library.items()[c.id].used, c.now) << c.why;
  }
}

TEST(Library, PickCountsRepeatedWantedTags) {
  Library library;
  library.add("p", Tags{"x"}, 0);
  library.add("q", Tags{"y"}, 0);
  // The repeated y gives q two matches against one for p. Counted once, the two would tie and the
  // lower id 0 would win.
  EXPECT_EQ(library.pick(Tags{"x", "y", "y"}, 0).id, 1u);
}

TEST(Library, PickPrefersNeverUsedThenLongestUnused) {
  Library library;
  library.add("a", Tags{"y"}, 0);
  library.add("b", Tags{"y"}, 0);
  library.add("c", Tags{"y"}, 0);
  library.pick({}, seconds(700));  // a, the lowest id
  library.pick({}, 0);             // b: a's use lies ahead, which counts as just now
  library.pick({}, seconds(100));  // c
  // At 2000 s the uses of a, b and c are 1300, 2000 and 1900 s old. All are past the 600 s and all
  // match, so age alone decides.
  EXPECT_EQ(library.pick(Tags{"y"}, seconds(2000)).id, 1u) << "b was used longest ago";
  library.add("d", Tags{"y"}, 0);
  EXPECT_EQ(library.pick(Tags{"y"}, seconds(2000)).id, 3u) << "never used beats used";
}

TEST(Library, PickRemixesTheTwoLatestWhenEveryItemWasUsedRecently) {
  Library library = Library::seeded();
  // With no wanted tags every item ties, so the never-used ones go out in id order.
  for (std::uint32_t i = 0; i < 24; ++i) EXPECT_EQ(library.pick({}, seconds(i)).id, i);
  // At 24 s no item has been left alone for 600 s, so the pick makes a new one from items 23 and
  // 22, latest first. Tags that both share, theme:city and tempo:fast, appear once.
  const Library::Pick pick = library.pick({}, seconds(24));
  EXPECT_EQ(pick.id, 24u);
  const Item& remix = library.items().back();
  EXPECT_EQ(remix.title, "city takeover + city peak");
  EXPECT_EQ(pick.tags, (Tags{"source:remix", "mood:takeover", "theme:city", "color:neon", "tempo:fast",
                             "mood:peak", "color:blue"}));
  // A remix made by a pick counts as used at once, while one made by calling remix directly stays
  // unused.
  EXPECT_EQ(remix.used, seconds(24));
  EXPECT_EQ(library.last_remix(), seconds(24));
}

TEST(Library, RemixNeedsTwoUsedItemsAndKeepsOneRemixTag) {
  Library library;
  library.add("one", Tags{"source:remix", "a"}, 0);
  library.add("two", Tags{"b"}, 0);
  library.add("three", Tags{"c"}, 0);
  EXPECT_FALSE(library.remix(seconds(1)));
  library.pick(Tags{"a"}, seconds(5));
  EXPECT_FALSE(library.remix(seconds(6))) << "one used item";
  // Now two items have a use, and both at 5 s. The higher id, three, counts as the later one and
  // so comes first in the title and tags.
  library.pick(Tags{"c"}, seconds(5));  // same time: the higher id counts as the later
  const std::optional<std::uint32_t> id = library.remix(seconds(7));
  // ASSERT, because the lines below index item 3, which exists only if the remix was made.
  ASSERT_EQ(id, 3u);
  EXPECT_EQ(library.items()[3].title, "three + one");
  // Item one brings its own source:remix, which is not added a second time.
  EXPECT_EQ(library.items()[3].tags, (Tags{"source:remix", "c", "a"}));
  EXPECT_FALSE(library.items()[3].used);
  EXPECT_EQ(library.last_remix(), seconds(7));
}

// Cleaning comes before the check for repeats: "a," turns into "a ", which differs from "a" and is
// kept, and the "a " after it is then the repeat.
TEST(Library, AddCleansAndCutsTitlesAndTags) {
  struct Case {
    std::string title;
    Tags tags;
    std::string stored_title;
    Tags stored_tags;
    const char* why;
  };
  const std::string e_acute = "\xC3\xA9";
  std::string seventy_accents, sixty_accents;
  // Each accent takes two bytes, so the 70 make 140 bytes and the stored 60 make 120. A cut at 60
  // bytes would leave 30.
  for (int i = 0; i < 70; ++i) seventy_accents += e_acute;
  for (int i = 0; i < 60; ++i) sixty_accents += e_acute;
  const Case cases[] = {
      {std::string(70, 't'), {}, std::string(60, 't'), {}, "title cut to 60"},
      {seventy_accents, {}, sixty_accents, {}, "characters, not bytes"},
      {"a,b|c", {"x\ny", "p\rq"}, "a b c", {"x y", "p q"}, "separators become blanks"},
      {"t", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, "t",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "an eleventh tag is dropped"},
      {"t", {"", "a", "a", "a,", "a "}, "t", {"a", "a "}, "empty and repeated tags are skipped"},
  };
  for (const Case& c : cases) {
    Library library;
    const std::uint32_t id = library.add(c.title, c.tags, 0);
    EXPECT_EQ(library.items()[id].title, c.stored_title) << c.why;
    EXPECT_EQ(library.items()[id].tags, c.stored_tags) << c.why;
  }
}

// Each known word adds to its tag's weight, and the weights fade with time. steered gives at most
// two tags, heaviest first, and leaves out those below 0.5. In the first line snow appears twice
// and fire once, so at 140 s fire is already gone while snow, with double the weight, remains.
TEST(Library, ChatWordsSteerAndFade) {
  struct Case {
    std::vector<std::pair<std::string, types::Time>> chat;
    types::Time now;
    Tags steered;
    const char* why;
  };
  const Case cases[] = {
      {{{"Fire and SNOW and snow!", 0}}, 0, {"theme:snow", "theme:fire"}, "repeats count, case does not"},
      {{{"Fire and SNOW and snow!", 0}}, seconds(140), {"theme:snow"}, "fire fades below 0.5"},
      {{{"fire", 0}, {"snow", seconds(60)}}, seconds(60), {"theme:snow", "theme:fire"}, "older weight fades"},
      {{{"fire", 0}, {"fire", seconds(120)}}, seconds(220), {"theme:fire"}, "a renewed weight adds up"},
      {{{"fire", 0}, {"fire", seconds(120)}}, seconds(250), {}, "to its faded value, not to the old one"},
      {{{"love neon", 0}}, 0, {"color:neon", "color:pink"}, "equal weights by tag"},
      {{{"water, stars & gold", 0}}, 0, {"color:gold", "theme:ocean"}, "at most two"},
      {{{"fires snowy spaceship", 0}}, 0, {}, "whole words only"},
  };
  for (const Case& c : cases) {
    Library library;
    // Lines go in by rising time, since a repeated word adds to what is left of its weight at that
    // moment.
    for (const auto& [text, at] : c.chat) library.steer_chat(text, at);
    EXPECT_EQ(library.steered(c.now), c.steered) << c.why;
  }
}

}  // namespace
}  // namespace showdirector::library
