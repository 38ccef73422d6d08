// Publishing into the registry: the checks in their order with their exact
// messages, all or nothing, and lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "triggers/triggers.hpp"

namespace triggers {
namespace {

// An item that passes the field checks when given a valid id and run, so a test can spoil one
// thing at a time. The default run, an event, carries no text that could be refused.
Trigger item(std::string id, Run run = run::Event{}) { return Trigger{std::move(id), "Label", "icon", "group", {}, run}; }

// Applies `change` to a valid item whose id is "x", which is why the expected messages below name
// "x" unless the change replaces the id.
template <typename Change>
Trigger changed(Change change) {
  Trigger t = item("x");
  change(t);
  return t;
}

// Flattens the registry to its ids in list order, so one comparison checks both the content and
// the order across publishers.
std::vector<std::string> ids(const Triggers& registry) {
  std::vector<std::string> out;
  for (const Trigger& t : registry.list()) out.push_back(t.id);
  return out;
}

// Gives the refusal text, or "accepted". The condition asks whether `done` holds a value, not what
// the value is: a publish that succeeds with false, meaning nothing changed, also counts as
// accepted.
std::string refusal(Triggers& registry, const std::string& owner, std::vector<Trigger> items) {
  auto done = registry.publish(owner, std::move(items));
  return done ? "accepted" : done.error();
}

TEST(TriggerPublish, ChecksInOrderWithExactMessages) {
  // Each of the characters takes three bytes in UTF-8, 16 × 3 = 48, so a limit counted in bytes
  // would refuse this label. The size check below makes sure the literal really was compiled as
  // UTF-8.
  const std::string label16 = "ありがとうございます今日の配信楽";  // 16 characters, 48 bytes
  ASSERT_EQ(label16.size(), 48u);
  // Several cases carry more than one fault to pin which check speaks first. 501 items with empty
  // ids under an empty owner give the owner message; the same list under "o" gives the count
  // message, not the id one. The label of 17 is label16 plus one "x", and U+3000 is a wide space,
  // so a label can be blank without being empty.
  const struct {
    const char* what;
    std::string owner;
    std::vector<Trigger> items;
    std::string expected;
  } cases[] = {
      {"owner of 32", std::string(32, 'o'), {item("a")}, "accepted"},
      {"owner of 33", std::string(33, 'o'), {item("a")}, "owner must be 1 to 32 characters"},
      {"empty owner", "", {}, "owner must be 1 to 32 characters"},
      {"blank owner", "   ", {item("a")}, "owner must be 1 to 32 characters"},
      {"owner checked before the count", "", std::vector<Trigger>(501, item("")), "owner must be 1 to 32 characters"},
      {"501 items before any item", "o", std::vector<Trigger>(501, item("")), "too many items: 501 sent, 500 is the most"},
      {"label of 16 in 48 bytes", "o", {changed([&](Trigger& t) { t.label = label16; })}, "accepted"},
      {"label of 17", "o", {changed([&](Trigger& t) { t.label = label16 + "x"; })},
       "item \"x\": label must be 1 to 16 characters"},
      {"blank label", "o", {changed([](Trigger& t) { t.label = "\u3000"; })}, "item \"x\": label must be 1 to 16 characters"},
      {"empty icon", "o", {changed([](Trigger& t) { t.icon = ""; })}, "accepted"},
      {"icon of 33", "o", {changed([](Trigger& t) { t.icon = std::string(33, 'i'); })},
       "item \"x\": icon must be 0 to 32 characters"},
      {"empty id", "o", {item("")}, "item \"\": id must be 1 to 128 characters"},
      {"id before label", "o", {changed([](Trigger& t) { t.id = std::string(129, 'x'), t.label = ""; })},
       "item \"" + std::string(129, 'x') + "\": id must be 1 to 128 characters"},
      {"empty group", "o", {changed([](Trigger& t) { t.group = ""; })}, "item \"x\": group must be 1 to 32 characters"},
      {"nine aliases", "o", {changed([](Trigger& t) { t.aliases.assign(9, "al"); })},
       "item \"x\": at most 8 aliases per item"},
      {"blank alias", "o", {changed([](Trigger& t) { t.aliases = {"ok", " "}; })},
       "item \"x\": alias must be 1 to 128 characters"},
      {"empty sound url", "o", {item("x", run::Sound{""})}, "item \"x\": sound url must be 1 to 2048 characters"},
      {"empty video id", "o", {item("x", run::Video{""})}, "item \"x\": video id must be 1 to 128 characters"},
      {"empty source id", "o", {item("x", run::Source{""})}, "item \"x\": source id must be 1 to 128 characters"},
      {"empty rule id", "o", {item("x", run::Live{live::Rule{""}})}, "item \"x\": live id must be 1 to 128 characters"},
      {"empty show key", "o", {item("x", run::Live{live::Show{""}})}, "item \"x\": show key must be 1 to 128 characters"},
      {"follow source null", "o", {item("x", run::Live{live::Follow{}})}, "accepted"},
      {"follow source empty", "o", {item("x", run::Live{live::Follow{""}})},
       "item \"x\": source id must be 1 to 128 characters"},
      {"listed twice", "o", {item("a"), item("b"), item("a")}, "item \"a\" is listed twice"},
      {"field test before the repeat", "o", {item("a"), item("a", run::Video{""})},
       "item \"a\": video id must be 1 to 128 characters"},
  };
  for (const auto& c : cases) {
    // A new registry for each case: the cases reuse the ids "a" and "x" under different owners,
    // which a shared one would refuse as belonging to another publisher.
    Triggers registry;
    EXPECT_EQ(refusal(registry, c.owner, c.items), c.expected) << c.what;
    // A refused publish must store nothing, not even the valid items ahead of the bad one, as in
    // the "listed twice" case.
    if (c.expected != "accepted") {
      EXPECT_TRUE(registry.list().empty()) << c.what;
    }
  }
}

TEST(TriggerPublish, OwnerIsKeptAsSent) {
  Triggers registry;
  // Comparing the result with true demands both success and a reported change; a refusal or a
  // false fails it. If the owner were trimmed, the second publish would replace "a" and the list
  // would hold "b" alone.
  ASSERT_EQ(registry.publish("  deck ", {item("a")}), true);
  EXPECT_EQ(registry.publish("deck", {item("b")}), true);  // another owner
  EXPECT_EQ(ids(registry), (std::vector<std::string>{"a", "b"}));
}

TEST(TriggerPublish, IdsBelongToOnePublisher) {
  Triggers registry;
  ASSERT_EQ(registry.publish("one", {item("a"), item("b")}), true);
  // The free id "c" comes before the taken "b" in the same list, and the final check shows that
  // "c" was not kept.
  EXPECT_EQ(refusal(registry, "two", {item("c"), item("b")}), "item \"b\" belongs to another publisher");
  // A publish replaces the owner's whole list, so "a" disappears although nothing removed it by
  // name.
  EXPECT_EQ(registry.publish("one", {item("b", run::Video{"v"})}), true);  // the owner replaces its own
  EXPECT_EQ(registry.lookup("b")->run, triggers::Run(run::Video{"v"}));
  EXPECT_EQ(ids(registry), (std::vector<std::string>{"b"}));
}

TEST(TriggerPublish, SixteenPublishersAtMost) {
  Triggers registry;
  // The item ids differ as well as the owners, since a repeated id would be refused before the
  // limit is reached.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(registry.publish("p" + std::to_string(i), {item("i" + std::to_string(i))}), true);
  EXPECT_EQ(refusal(registry, "p16", {item("new")}), "too many publishers: 16 is the most");
  EXPECT_EQ(refusal(registry, "p16", {item("")}), "item \"\": id must be 1 to 128 characters");  // items first
  EXPECT_EQ(registry.publish("p16", {}), false);  // an empty list from a new owner is no publisher
  // With all 16 places taken, an owner already present may still replace its list; the limit
  // concerns new owners.
  EXPECT_EQ(registry.publish("p3", {item("again")}), true);
  EXPECT_EQ(registry.publish("p4", {}), true);
  EXPECT_EQ(registry.publish("p16", {item("new")}), true);  // a place came free
  // p0 to p15 without p4 leaves 15 publishers, and p16 makes 16, with one item each.
  EXPECT_EQ(registry.list().size(), 16u);
}

// An owner keeps its place when it replaces its list, so A stays ahead of C. Emptying the list
// gives the place up, and B returns behind C.
TEST(TriggerPublish, ChangesKeepOrderAndReportWhetherTheyChanged) {
  Triggers registry;
  const std::vector<Trigger> a{item("a1"), item("a2")};
  ASSERT_EQ(registry.publish("A", a), true);
  ASSERT_EQ(registry.publish("B", {item("b1")}), true);
  ASSERT_EQ(registry.publish("C", {item("c1")}), true);
  EXPECT_EQ(registry.publish("A", a), false);                               // the same list
  EXPECT_EQ(registry.publish("A", {item("a2"), item("a1")}), true);        // order matters
  EXPECT_EQ(registry.publish("B", {}), true);                               // removed
  EXPECT_EQ(registry.publish("B", {}), false);                              // nothing to remove
  EXPECT_EQ(ids(registry), (std::vector<std::string>{"a2", "a1", "c1"}));
  ASSERT_EQ(registry.publish("B", {item("b1")}), true);  // comes back last
  EXPECT_EQ(ids(registry), (std::vector<std::string>{"a2", "a1", "c1", "b1"}));
}

TEST(TriggerPublish, RefusalLeavesEverythingAsItWas) {
  Triggers registry;
  ASSERT_EQ(registry.publish("A", {item("a1")}), true);
  EXPECT_EQ(refusal(registry, "A", {item("a2"), item("")}), "item \"\": id must be 1 to 128 characters");
  EXPECT_EQ(ids(registry), (std::vector<std::string>{"a1"}));
  // Sending the first list again reports no change, which shows that the refused publish left the
  // stored items equal to it, not just their ids.
  EXPECT_EQ(registry.publish("A", {item("a1")}), false);
}

// Two conflicts are set up: "x" is an alias in A's item and an id in B's, and "shared" is an alias
// in both. The id wins the first although A was published earlier, and publishing order settles
// the second.
TEST(TriggerLookup, IdBeatsAliasAndEarlierAliasWins) {
  Triggers registry;
  Trigger aliased = item("first", run::Video{"v"});
  aliased.aliases = {"x", "shared"};
  Trigger later = item("second", run::Source{"s"});
  later.aliases = {"shared"};
  ASSERT_EQ(registry.publish("A", {aliased}), true);
  ASSERT_EQ(registry.publish("B", {later, item("x", run::Sound{"u"})}), true);
  // `Run` is qualified because the unqualified name would find the member of testing::Test inside
  // a test body.
  EXPECT_EQ(registry.lookup("x")->run, triggers::Run(run::Sound{"u"}));  // the id, though an earlier alias matches
  EXPECT_EQ(registry.lookup("shared")->id, "first");
  EXPECT_EQ(registry.lookup("second")->id, "second");
  EXPECT_FALSE(registry.lookup("Shared"));  // exact match only
  EXPECT_FALSE(registry.lookup("missing"));
}

}  // namespace
}  // namespace triggers
