// Planning a finished import: power ids and entries, the cap of the list, the
// layout's keys re-targeted or reported, and the layout file.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "battles/plan.hpp"
#include "battles/read.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "test_support/temp_dir.hpp"

namespace battles {
namespace {

using powers::model::Power;
using stage_overlay::power::Entry;

// The ASSERT macros need a function that returns void, so this uses EXPECT and falls back to an
// empty set-up. A typing mistake in a test's JSON is then reported with its text instead of
// dereferencing an empty optional.
Setup setup_of(std::string_view text) {
  const auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  auto setup = value ? setup_from(*value) : std::nullopt;
  EXPECT_TRUE(setup) << text;
  return setup ? *setup : Setup{};
}

// Gives the entries without the surrounding brackets, which the caller adds. The comma test
// compares with `from`, not 0, so a range that starts later has no leading comma.
std::string clips(int from, int count) {
  std::string out;
  for (int i = from; i < from + count; ++i)
    out += fmt::format(R"({}{{"from":"battles:user:c{}","kind":"clip","name":"Clip {}"}})", i > from ? "," : "", i, i);
  return out;
}

// References and names match those of clips() for the same numbers, so the two can be paired or
// deliberately made to differ in length. The last field marks a sound.
std::vector<Copied> copies(int from, int count) {
  std::vector<Copied> out;
  for (int i = from; i < from + count; ++i)
    out.push_back({fmt::format("battles:user:c{}", i), fmt::format("Clip {}", i), fmt::format("copy{}", i), false});
  return out;
}

// Filler powers with no `from`, so none of them can be taken for an imported clip; they just use
// up places in the list.
std::vector<Power> cards(int count) {
  std::vector<Power> out;
  for (int i = 0; i < count; ++i)
    out.push_back({.id = fmt::format("card{}", i), .name = "Card", .design = "x2"});
  return out;
}

std::vector<std::string> ids(const std::vector<Power>& powers) {
  std::vector<std::string> out;
  for (const Power& power : powers) out.push_back(power.id);
  return out;
}

TEST(BattlePlan, LongReferencesGetAHashedPowerId) {
  // The prefix has 13 characters, so 51 more reach exactly 64 and 52 go one past it.
  const std::string at_limit = "battles:user:" + std::string(51, 'a');
  const std::string over = "battles:user:" + std::string(52, 'a');
  ASSERT_EQ(at_limit.size(), 64u);
  EXPECT_EQ(power_id(at_limit), at_limit);
  // The id is "battles:" and 16 hex digits. Writing the digits out pins the hash: a different
  // algorithm, or hashing other bytes than the whole reference, would change the ids given to long
  // references.
  EXPECT_EQ(power_id(over), "battles:dc20307e3f3eae91");  // 64-bit FNV-1a of the 65 bytes

  const auto planned = plan({}, setup_of(fmt::format(R"({{"own":[{{"from":"{}","kind":"clip"}}]}})", over)),
                            {{over, "", "copy-1", false}});
  ASSERT_EQ(planned.added.size(), 1u);
  EXPECT_EQ(planned.added[0].id, "battles:dc20307e3f3eae91");
  // Although the id is shortened, `from` keeps the full reference, which is what layout keys are
  // matched against.
  EXPECT_EQ(planned.added[0].from, over);
}

TEST(BattlePlan, NamesThatStartWithX2X3OrGloveSmashIn) {
  // Case is ignored, and so are characters other than ASCII letters and digits: "-x-2-" reads as
  // x2 and "ÄX2" as X2. The word must come first and be complete, so "Boxing glove" and "glov"
  // give no entry.
  const std::pair<std::string, Entry> cases[] = {
      {"X2 Boost", Entry::Smash}, {"x3", Entry::Smash},          {"Glove!", Entry::Smash},
      {"Boxing glove", Entry::None}, {"glov", Entry::None},      {"x", Entry::None},
      {"", Entry::None},          {"-x-2-", Entry::Smash},       {"ÄX2", Entry::Smash},
  };
  for (const auto& [name, entry] : cases) EXPECT_EQ(entry_for(name), entry) << name;
}

TEST(BattlePlan, ANewPowerIsAWholeFrameClipNamedAfterItsItem) {
  const auto planned = plan({}, setup_of(R"({"own":[{"from":"battles:user:x","kind":"clip","name":""}]})"),
                            {{"battles:user:x", "", "copy-x", false}});
  // The item's name is empty, so the power falls back to "Power". Its id and `from` are the
  // reference, whereas `clip` is the id of the copy. Position 0.5, 0.5 with size 1.0 is the
  // centred, full-size default.
  ASSERT_EQ(planned.powers.size(), 1u);
  EXPECT_EQ(json::to_text(powers::model::to_value(planned.powers[0])),
            R"({"id":"battles:user:x","name":"Power","kind":"clip","clip":"copy-x","at":[0.5,0.5],"size":1.0,)"
            R"("entry":"none","from":"battles:user:x"})");
}

TEST(BattlePlan, TheListStopsAtFortyEightPowers) {
  // The qualification is needed inside a TEST body: the googletest base class declares a member
  // called Setup, which would hide the type. Helpers outside the tests can use the plain name.
  const battles::Setup setup = setup_of(fmt::format(R"({{"own":[{}]}})", clips(0, 3)));
  const auto from47 = plan(cards(47), setup, copies(0, 3));
  // One place is free at 47, so of three copied clips the first in order gets in and the other two
  // are left out. `added` lists what really entered the list, not what was copied.
  EXPECT_EQ(from47.powers.size(), 48u);
  EXPECT_EQ(ids(from47.added), std::vector<std::string>{"battles:user:c0"});
  const auto from48 = plan(cards(48), setup, copies(0, 3));
  EXPECT_EQ(from48.powers.size(), 48u);
  EXPECT_TRUE(from48.added.empty());
}

TEST(BattlePlan, ClipsAlreadyPowersOrNotCopiedAreNotAddedAgain) {
  Power earlier{.id = "battles:user:c0", .name = "Old", .kind = powers::model::Kind::Clip, .clip = "old"};
  earlier.from = "battles:user:c0";
  auto copied = copies(0, 3);
  copied[2].id.reset();  // the copy failed
  // Four clips but three copies: c0 is a power already, c1 is new, c2 has lost its id and c3 has
  // no copy entry at all. Only c1 may be added.
  const auto planned = plan({earlier}, setup_of(fmt::format(R"({{"own":[{}]}})", clips(0, 4))), copied);
  EXPECT_EQ(ids(planned.powers), (std::vector<std::string>{"battles:user:c0", "battles:user:c1"}));
  EXPECT_EQ(ids(planned.added), std::vector<std::string>{"battles:user:c1"});
  // The existing power is left as it was; the set-up's "Clip 0" does not overwrite a name already
  // in the list.
  EXPECT_EQ(planned.powers[0].name, "Old");
}

TEST(BattlePlan, LayoutKeysPointAtPowersSoundsOrClipsOrAreReported) {
  // The id differs from the reference on purpose. A key aimed at the reference must find this
  // power through `from` and then be written with "old-power", even though the set-up's own list
  // does not mention the item.
  Power earlier{.id = "old-power", .name = "Earlier", .kind = powers::model::Kind::Clip, .clip = "old"};
  earlier.from = "battles:user:earlier";
  const battles::Setup setup = setup_of(R"({
    "own":[{"from":"battles:user:c0","kind":"clip","name":"Clip 0"},
           {"from":"battles:user:s","kind":"sound","name":"Horn"},
           {"from":"battles:user:lost","kind":"sound","name":"Lost"}],
    "notBrought":[{"name":"Lamp","kind":"dmx_scene"}],
    "deck":{"cols":3,"rows":2,"serial":"SD1","keys":[
      {"index":5,"x":0,"y":0,"target":"battles:user:earlier","name":"Key"},
      {"index":1,"x":1,"y":0,"target":"battles:user:c0","name":""},
      {"index":2,"x":2,"y":0,"target":"battles:user:s","name":""},
      {"index":3,"x":0,"y":1,"target":"battles:user:lost","name":"Gone key"},
      {"index":4,"x":1,"y":1,"target":"battles:user:s","name":"Own name"}]}})");
  // The lost sound has an entry without an id, which is how a failed copy looks; the clip that is
  // already a power has no entry.
  const std::vector<Copied> copied = {{"battles:user:c0", "Clip 0", "copy-c0", false},
                                      {"battles:user:s", "Horn", "copy-s", true},
                                      {"battles:user:lost", "Lost", std::nullopt, true}};
  const auto planned = plan({earlier}, setup, copied);
  ASSERT_TRUE(planned.deck);
  // Keys stay in the order they came, with index 5 first. "Key" gives way to the power's name
  // "Earlier", but a sound's key keeps "Own name" and borrows "Horn" only when it has none. Key 3
  // is dropped, as its sound has no copy.
  EXPECT_EQ(json::to_text(json::to_value(*planned.deck)),
            R"({"cols":3,"rows":2,"serial":"SD1","keys":[)"
            R"({"index":5,"x":0,"y":0,"target":"power:old-power","name":"Earlier"},)"
            R"({"index":1,"x":1,"y":0,"target":"power:battles:user:c0","name":"Clip 0"},)"
            R"({"index":2,"x":2,"y":0,"target":"sound:copy-s","name":"Horn"},)"
            R"({"index":4,"x":1,"y":1,"target":"sound:copy-s","name":"Own name"}]})");
  // Order matters in this comparison: the set-up's own entries come first, then the keys that
  // could not be pointed at anything, under the key's name.
  EXPECT_EQ(planned.not_brought, (std::vector<NotBrought>{{"Lamp", "lights"}, {"Gone key", "failed"}}));
}

TEST(BattlePlan, AFinalReplyWithoutEntriesAddsNothingAndReportsEveryUnknownKey) {
  const battles::Setup setup = setup_of(R"({"own":[{"from":"battles:user:c0","kind":"clip"}],
    "deck":{"cols":1,"rows":1,"keys":[{"index":0,"x":0,"y":0,"target":"battles:user:c0","name":"K"}]}})");
  // Being listed in the set-up is not enough: with no copy of c0 there is no clip to make a power
  // from, nor anything for the key to play.
  const auto planned = plan(cards(2), setup, {});
  EXPECT_TRUE(planned.added.empty());
  EXPECT_EQ(planned.powers.size(), 2u);
  // The layout itself survives with an empty key list; losing its last key does not turn it into
  // "no layout".
  ASSERT_TRUE(planned.deck);
  EXPECT_TRUE(planned.deck->keys.empty());
  EXPECT_EQ(planned.not_brought, (std::vector<NotBrought>{{"K", "failed"}}));
}

TEST(BattleDeckFile, WrittenWholeWithNoTemporaryLeft) {
  test_support::TempDir dir;
  // Neither folder exists yet, so the save has to create both levels.
  const auto folder = dir.path() / "data" / "app";
  const Deck deck{.cols = 2, .rows = 1, .keys = {{0, 1, 0, "clip:c", "C"}}};
  ASSERT_TRUE(save_deck(folder, deck));
  // The second text is shorter than the first. Writing over the old bytes without replacing the
  // file would leave a tail of the first layout behind.
  ASSERT_TRUE(save_deck(folder, Deck{.cols = 1, .rows = 1}));
  std::ifstream in(folder / "battles-deck.json");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), R"({"cols":1,"rows":1,"serial":null,"keys":[]})");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // The listing is the whole folder, so a temporary file left by either save would appear as an
  // extra name.
  EXPECT_EQ(names, std::vector<std::string>{"battles-deck.json"});

  std::filesystem::create_directories(dir.path() / "taken" / "battles-deck.json");  // a folder in its place
  EXPECT_FALSE(save_deck(dir.path() / "taken", deck));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file. As a plain file it cannot hold the folder "app", so the save fails before there is
  // anywhere to write.
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_FALSE(save_deck(dir.path() / "file" / "app", deck));
}

}  // namespace
}  // namespace battles
