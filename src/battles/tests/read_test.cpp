// Reading the deck's set-up and the import pages: references, text cleaning,
// the entry rules with their limits, and the records written for the pages.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "battles/choose.hpp"
#include "battles/read.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace battles {
namespace {

// Falls back to a default value on bad JSON, so a mistyped test input is reported with its text
// and the test does not read through an empty result.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

// Comparing the written text pins field names, field order and nulls together, which is the form
// the pages receive.
template <typename T>
std::string written(const T& record) {
  return json::to_text(json::to_value(record));
}

// `entry` is itself a format string: its literal braces are doubled and {} receives the number. It
// needs fmt::runtime because fmt otherwise checks formats at compile time. Unlike a bare list, the
// result includes the brackets, so a count of 2 gives "[…0…,…1…]".
std::string entries(int count, std::string_view entry) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += fmt::format("{}{}", i ? "," : "", fmt::format(fmt::runtime(entry), i));
  return out + "]";
}

TEST(BattleReferences, UserOrGlobalWithOneToSixtyFourLettersDigitsOrHyphens) {
  const std::string name64(64, 'a');
  // The length limit applies to the part after the prefix: 64 passes and 65 does not. The prefix
  // is case-sensitive, an underscore is refused, and so is é, whose two UTF-8 bytes are not ASCII
  // letters.
  const std::pair<std::string, bool> cases[] = {
      {"battles:user:horn-1", true},       {"battles:global:X", true},
      {"battles:user:" + name64, true},    {"battles:user:" + name64 + "a", false},
      {"battles:user:", false},            {"battles:user:a_b", false},
      {"battles:user:a b", false},         {"battles:team:a", false},
      {"Battles:user:a", false},           {"battles:user:\xC3\xA9", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(is_reference(text), ok) << text;
}

TEST(BattleText, ControlsDroppedThenTrimmedThenCut) {
  // The order of steps shows in the second case: dropping the control U+0085 exposes a space,
  // which trimming then removes. Trimming first would have stopped at the control and left it. The
  // cut keeps 24 characters, a to x, and values that are not strings give empty text.
  const std::pair<std::string, std::string> cases[] = {
      {R"("  Air\u0007horn  ")", "Airhorn"},
      {R"("\u0085 Horn\u009f\u00a0")", "Horn"},  // C1 controls and a no-break space
      {R"("abcdefghijklmnopqrstuvwxyz1234")", "abcdefghijklmnopqrstuvwx"},
      {R"("ääääääääääääääääääääääääää")", "ääääääääääääääääääääääää"},  // characters, not bytes
      {"42", ""},
      {"null", ""},
  };
  for (const auto& [json_text, clean] : cases) EXPECT_EQ(text(parsed(json_text), 24), clean) << json_text;
}

TEST(BattleSetup, OnlyAMissingOrBrokenOwnRejectsIt) {
  // Missing, not an array, or no object around it: without a usable "own" there is nothing to
  // import from, so the whole set-up is refused.
  EXPECT_FALSE(setup_from(parsed(R"({"shared":[]})")));
  EXPECT_FALSE(setup_from(parsed(R"({"own":{}})")));
  EXPECT_FALSE(setup_from(parsed("[]")));
  // The other fields have wrong types and are treated as absent. The string "true" is not a
  // boolean, so reconnect stays false.
  const auto empty = setup_from(parsed(R"({"own":[],"shared":7,"deck":"x","notBrought":{},"reconnect":"true"})"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->own.empty() && empty->shared.empty() && empty->not_brought.empty());
  EXPECT_FALSE(empty->deck);
  EXPECT_FALSE(empty->linked);
  EXPECT_FALSE(empty->reconnect);
  EXPECT_TRUE(power_items(*empty).empty());
  // An empty "match" still counts as linked, so the field's presence decides and not its content.
  const auto linked = setup_from(parsed(R"({"own":[],"match":"","reconnect":true})"));
  ASSERT_TRUE(linked);
  EXPECT_TRUE(linked->linked);
  EXPECT_TRUE(linked->reconnect);
}

TEST(BattleSetup, ItemsNeedAReferenceAndAKindAndTheFirstOfAReferenceWins) {
  // Five entries leave two. The second "a" is dropped though its kind differs, "Clip" fails
  // because kinds are case-sensitive, and the third loss is the malformed reference. Duplicates
  // are judged within one list, so the shared "a" stays.
  const auto setup = setup_from(parsed(R"({"own":[
      {"from":"battles:user:a","kind":"clip","name":" First "},
      {"from":"battles:user:a","kind":"sound","name":"Again"},
      {"from":"battles:user:b","kind":"Clip"},
      {"from":"not-a-reference","kind":"clip"},
      {"from":"battles:user:c","kind":"sound"}],
    "shared":[{"from":"battles:user:a","kind":"clip","name":"Shared"}]})"));
  ASSERT_TRUE(setup);
  ASSERT_EQ(setup->own.size(), 2u);
  EXPECT_EQ(setup->own[0].name, "First");
  EXPECT_FALSE(setup->own[0].sound);
  EXPECT_EQ(setup->own[1].from, "battles:user:c");
  EXPECT_TRUE(setup->own[1].sound);
  // Without a layout the same clip in both lists counts twice in the preview.
  EXPECT_EQ(power_items(*setup).size(), 2u);
  // Videos are the clips of both lists, 1 + 1, and the one remaining sound is counted apart.
  EXPECT_EQ(written(found(*setup)),
            R"({"linked":false,"reconnect":false,"powers":2,"sounds":1,"videos":2,"layout":false,"notBrought":[]})");
}

TEST(BattleSetup, ItemListsExamineOnlyTheirFirstEntries) {
  // The braces are doubled because entries() formats this text. Its result is then passed as an
  // argument, and fmt does not interpret arguments again, so the plain braces are fine there.
  const std::string clip = R"({{"from":"battles:user:c{}","kind":"clip"}})";
  const auto setup = setup_from(parsed(fmt::format(R"({{"own":{},"shared":{}}})", entries(210, clip), entries(110, clip))));
  ASSERT_TRUE(setup);
  // The two lists have separate limits, 200 and 100. The entries are all valid and distinct within
  // their list, so the sizes equal the number examined.
  EXPECT_EQ(setup->own.size(), 200u);
  EXPECT_EQ(setup->shared.size(), 100u);
  // Up to 300 clips would qualify, yet the preview promises no more than the list can hold.
  EXPECT_EQ(found(*setup).powers, 48u);
}

TEST(BattleSetup, ALayoutNeedsWholeColumnsAndRowsAndAKeyArray) {
  const std::string key = R"({"index":0,"x":1,"y":2,"target":"battles:user:a","name":"A"})";
  // `keys` separates three outcomes: no value means the layout was refused, 0 means it was
  // accepted but empty, and a higher number is how many keys were kept.
  struct Case {
    std::string deck;
    std::optional<std::size_t> keys;  // none: no layout
  };
  // Columns and rows run from 1 to 16 and must be written as whole numbers, so 4.0 is refused like
  // 0 and 17. A bad size rejects the layout, whereas a bad key costs just that key: index 4096, x
  // 16, a fractional y, a target that is not a reference, or no target.
  const Case cases[] = {
      {R"({"cols":4,"rows":2,"keys":[)" + key + "]}", 1},
      {R"({"cols":16,"rows":16,"keys":[]})", 0},
      {R"({"cols":0,"rows":2,"keys":[]})", std::nullopt},
      {R"({"cols":17,"rows":2,"keys":[]})", std::nullopt},
      {R"({"cols":4.0,"rows":2,"keys":[]})", std::nullopt},
      {R"({"cols":4,"rows":-1,"keys":[]})", std::nullopt},
      {R"({"cols":4,"rows":2,"keys":{}})", std::nullopt},
      {R"({"cols":4,"rows":2})", std::nullopt},
      {"null", std::nullopt},
      // Keys that are all invalid still give a layout, with no keys.
      {R"({"cols":4,"rows":2,"keys":[
          {"index":4096,"x":0,"y":0,"target":"battles:user:a"},
          {"index":0,"x":16,"y":0,"target":"battles:user:a"},
          {"index":0,"x":0,"y":1.0,"target":"battles:user:a"},
          {"index":0,"x":0,"y":0,"target":"clip:a"},
          {"index":0,"x":0,"y":0}]})",
       0},
  };
  for (const Case& c : cases) {
    const auto setup = setup_from(parsed(R"({"own":[],"deck":)" + c.deck + "}"));
    ASSERT_TRUE(setup) << c.deck;
    // Comparing optionals keeps "no layout" apart from "layout with 0 keys", which a plain count
    // would merge.
    EXPECT_EQ(setup->deck ? std::optional(setup->deck->keys.size()) : std::nullopt, c.keys) << c.deck;
    // The preview reports a layout when at least one key is usable, so an accepted but empty one
    // still shows false.
    EXPECT_EQ(found(*setup).layout, c.keys.value_or(0) > 0) << c.deck;
  }
}

TEST(BattleSetup, SerialIsCleanedAndAbsentWhenEmpty) {
  const auto with = setup_from(parsed(R"({"own":[],"deck":{"cols":1,"rows":1,"keys":[],"serial":" SD-1\u0007 "}})"));
  // Two spaces trim to nothing, and the result is an absent serial, not an empty string. It is
  // then written as null.
  const auto blank = setup_from(parsed(R"({"own":[],"deck":{"cols":1,"rows":1,"keys":[],"serial":"  "}})"));
  ASSERT_TRUE(with && with->deck && blank && blank->deck);
  EXPECT_EQ(with->deck->serial, "SD-1");
  EXPECT_EQ(blank->deck->serial, std::nullopt);
}

TEST(BattleSetup, NotBroughtKindsAndNames) {
  // Kinds are matched exactly, so "DMX_SCENE" becomes "other", as do a number and a missing kind.
  // A name that is empty after cleaning becomes "Button". Even the bare 12 yields a full entry:
  // something that was left behind is reported, however badly it is described.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name":"Gone","kind":"gone"})", R"({"name":"Gone","kind":"gone"})"},
      {R"({"name":"Lamp","kind":"dmx_scene"})", R"({"name":"Lamp","kind":"lights"})"},
      {R"({"name":"Lamp","kind":"dmx_automation"})", R"({"name":"Lamp","kind":"lights"})"},
      {R"({"name":"Lamp","kind":"DMX_SCENE"})", R"({"name":"Lamp","kind":"other"})"},
      {R"({"name":"Loop","kind":"video_loop"})", R"({"name":"Loop","kind":"loop"})"},
      {R"({"name":"X","kind":7})", R"({"name":"X","kind":"other"})"},
      {R"({"name":" \u0007 "})", R"({"name":"Button","kind":"other"})"},
      {"12", R"({"name":"Button","kind":"other"})"},
  };
  for (const auto& [entry, expected] : cases) EXPECT_EQ(written(not_brought(parsed(entry))), expected) << entry;

  const auto setup = setup_from(parsed(fmt::format(R"({{"own":[],"notBrought":{}}})",
                                                   entries(300, R"({{"name":"N{}","kind":"gone"}})"))));
  ASSERT_TRUE(setup);
  // Counting starts at N0, so keeping the first 256 of 300 ends at N255.
  ASSERT_EQ(setup->not_brought.size(), 256u);
  EXPECT_EQ(setup->not_brought.back().name, "N255");
}

TEST(BattlePage, EntriesNeedAReferenceABooleanOkAnIdWhenOkAndAKind) {
  // Two of nine entries are kept. A copy's id may hold hyphens and underscores but no blank or
  // dot, and an id is required once ok is true. A string or missing ok is refused, not read as a
  // failure, since that would report an item as lost on a guess.
  const auto page = page_from(parsed(R"({"remaining":0,"items":[
      {"from":"battles:user:a","ok":true,"id":"copy-a_1","kind":"clip","name":"A"},
      {"from":"battles:user:b","ok":false,"kind":"sound","name":"Lost"},
      {"from":"battles:user:c","ok":true,"id":"with blank","kind":"clip","name":"C"},
      {"from":"battles:user:d","ok":true,"id":"with.dot","kind":"clip","name":"D"},
      {"from":"battles:user:e","ok":true,"kind":"clip","name":"E"},
      {"from":"battles:user:f","ok":"true","id":"f","kind":"clip","name":"F"},
      {"from":"battles:user:g","id":"g","kind":"clip","name":"G"},
      {"from":"battles:user:h","ok":true,"id":"h","kind":"video","name":"H"},
      {"from":"h","ok":true,"id":"h","kind":"clip","name":"H"}]})"));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->items.size(), 2u);
  EXPECT_EQ(page->items[0].id, "copy-a_1");
  // A failed entry is kept without an id, so it still counts towards the total and can be reported
  // by name.
  EXPECT_EQ(page->items[1].id, std::nullopt);
  EXPECT_TRUE(page->items[1].sound);
  // The seven refused entries do not count: the total is 2 kept + 0 remaining. "done" is null even
  // at 0 remaining, because this step just counts; the import command fills that part in after
  // storing.
  EXPECT_EQ(written(step_of(*page)), R"({"copied":1,"total":2,"failed":["Lost"],"remaining":0,"done":null})");
}

TEST(BattlePage, ItemsMustBeAnArrayAndRemainingAWholeNumberUpToTenThousand) {
  // The limit is inclusive, 10000 but not 10001. Unlike a bad entry, which is skipped, a bad
  // "items" or "remaining" rejects the whole page, as the progress could not be worked out without
  // them.
  const std::pair<std::string, bool> cases[] = {
      {R"({"items":[],"remaining":10000})", true}, {R"({"items":[],"remaining":10001})", false},
      {R"({"items":[],"remaining":3.0})", false},  {R"({"items":[],"remaining":-1})", false},
      {R"({"items":[],"remaining":"3"})", false},  {R"({"remaining":3})", false},
      {R"({"items":{},"remaining":3})", false},    {R"({"items":[]})", false},
  };
  for (const auto& [reply, ok] : cases) EXPECT_EQ(page_from(parsed(reply)).has_value(), ok) << reply;

  // The five share the copy id "c" yet count as five, so entries are not merged by it.
  const auto five = page_from(parsed(fmt::format(
      R"({{"remaining":0,"items":{}}})", entries(5, R"({{"from":"battles:user:i{}","ok":true,"id":"c","kind":"clip"}})"))));
  ASSERT_TRUE(five);
  EXPECT_EQ(step_of(*five).total, 5u);
  const auto many = page_from(parsed(fmt::format(
      R"({{"remaining":7,"items":{}}})", entries(320, R"({{"from":"battles:user:i{}","ok":false,"kind":"clip"}})"))));
  ASSERT_TRUE(many);
  EXPECT_EQ(many->items.size(), 300u);
  // The entries past the 300th are not read, and the total follows what was kept: 300 + 7 = 307,
  // not 327.
  EXPECT_EQ(step_of(*many).total, 307u);
}

TEST(BattleChoice, WithALayoutTheKeysChooseTheClipsByIndex) {
  // Clip "a" has two keys but is chosen once. The sound's key and the one aimed at "gone", which
  // is in neither list, choose nothing. "a" is also in both lists, to show which copy of the item
  // is taken.
  const auto setup = setup_from(parsed(R"({
    "own":[{"from":"battles:user:a","kind":"clip"},{"from":"battles:user:s","kind":"sound"}],
    "shared":[{"from":"battles:user:b","kind":"clip"},{"from":"battles:user:a","kind":"clip"}],
    "deck":{"cols":4,"rows":1,"keys":[
      {"index":3,"x":0,"y":0,"target":"battles:user:a"},
      {"index":1,"x":1,"y":0,"target":"battles:user:b"},
      {"index":1,"x":2,"y":0,"target":"battles:user:s"},
      {"index":0,"x":3,"y":0,"target":"battles:user:a"},
      {"index":2,"x":3,"y":0,"target":"battles:user:gone"}]}})"));
  ASSERT_TRUE(setup);
  std::vector<std::pair<std::string, bool>> chosen;  // reference, taken from own
  // Comparing addresses tells the item in "own" from its twin in "shared", which have the same
  // reference. It works because power_items hands out the set-up's own items; copies would make
  // this false for both.
  for (const Item& item : power_items(*setup)) chosen.emplace_back(item.from, &item == &setup->own[0]);
  EXPECT_EQ(chosen, (std::vector<std::pair<std::string, bool>>{{"battles:user:a", true}, {"battles:user:b", false}}));
  EXPECT_TRUE(found(*setup).layout);
}

}  // namespace
}  // namespace battles
