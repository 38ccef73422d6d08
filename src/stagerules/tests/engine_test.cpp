// The rules engine: from a rule list and events at given times to the rules
// that fire; the effect line of the live state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/json.hpp"
#include "stagerules/engine.hpp"

namespace stagerules {
namespace {

// parse_rules leaves out the rules it finds unusable. The size check turns a slip in a case's JSON
// into a failure here; without it the rule would just be missing and its events would read "-".
std::vector<Rule> rules_of(std::string_view list) {
  const auto value = json::parse(list);
  EXPECT_TRUE(value && value->if_array()) << list;
  auto rules = parse_rules(*value->if_array());
  EXPECT_EQ(rules.size(), value->if_array()->size()) << "every rule of a case is usable: " << list;
  return rules;
}

struct At {
  std::uint64_t ms;
  std::string event;  // JSON
};

// The id of the rule each event fired, "-" for none, joined by blanks.
std::string run(Engine& engine, const std::vector<Rule>& rules, const std::vector<At>& events) {
  // The engine comes by reference and is not reset, so a second call goes on from the tempo, likes
  // and firings of the first.
  std::string out;
  for (const At& at : events) {
    auto event = read_event(*json::parse(at.event));
    EXPECT_TRUE(event) << at.event;
    const auto fired = engine.on_event(rules, *event, at.ms);
    out += (out.empty() ? "" : " ") + (fired ? fired->rule : std::string("-"));
  }
  return out;
}

// `more` goes in as it is after the power object, so it must be empty or start with a comma.
// Without a cooldownMs in it the rule gets the default of 3000 ms; passing 0 keeps the cool-down
// out of a case.
std::string rule(std::string_view id, std::string_view when, std::string_view more = "") {
  return fmt::format(R"({{"id":"{}","when":{},"power":{{"id":"p"}}{}}})", id, when, more);
}

// Event i comes at from + i * step: repeated(like, 10, 100, 100) gives likes at 100, 200 and so on
// to 1000.
std::vector<At> repeated(std::string event, int count, std::uint64_t from = 0, std::uint64_t step = 1) {
  std::vector<At> out;
  for (int i = 0; i < count; ++i) out.push_back({from + static_cast<std::uint64_t>(i) * step, event});
  return out;
}

// Appends without sorting, so b's times should follow a's; run hands the events over in list
// order.
std::vector<At> joined(std::vector<At> a, const std::vector<At>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string repeated_text(std::string_view word, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (out.empty() ? "" : " ") + std::string(word);
  return out;
}

struct EngineCase {
  std::string name;
  std::string rules;  // a JSON list
  std::vector<At> events;
  std::string fired;
};

// A cooling or switched-off rule is passed over and the next match in the list gets the event. A
// firing at 10 ms blocks its rule up to 3009; at 3010 it fires again. A match held back by the cap
// starts no cool-down, so r9 can fire at 1000 after missing at 80 and 999.
TEST(Engine, FiresTheFirstMatchingRuleWithinItsLimits) {
  const std::string like = R"({"kind":"like"})";
  const std::string follow = R"({"kind":"follow"})";
  const auto bar = [](int n, int bpm) { return fmt::format(R"({{"kind":"bar","bar":{},"bpm":{}}})", n, bpm); };
  const auto chat = [](std::string_view text) { return fmt::format(R"({{"kind":"chat","text":"{}"}})", text); };
  const std::string gg = "[" + rule("gg", R"({"kind":"chat_word","word":"GG"})", R"(,"cooldownMs":0)") + "]";
  // Nine rules with one trigger and the default cool-down: each follow finds the earlier rules
  // cooling down and falls through to the next, so a burst reaches r1 to r9 in turn.
  const std::string nine_follows = [] {
    std::string list;
    for (int i = 1; i <= 9; ++i) list += (i > 1 ? "," : "") + rule(fmt::format("r{}", i), R"({"kind":"follow"})");
    return "[" + list + "]";
  }();

  // Five likes at 100 to 500 ms fire and the count starts again, so the next firing is at 1000.
  // With a window of 1000 ms, the 4 likes at 0 are too old at 1001, leaving 4; one more at 1500
  // makes 5. The sum 1 + 4294967295 would wrap to 0 in 32 bits, yet it must reach the threshold.
  // Follows at 0 to 70 ms fire r1 to r8, those at 80 and 999 find eight firings in the last
  // second, and at 1000 the one at 0 has left.
  const std::vector<EngineCase> cases{
      {"likes fire on the fifth, then need five new ones",
       "[" + rule("burst", R"({"kind":"likes","likes":5,"windowMs":10000})", R"(,"cooldownMs":0)") + "]",
       repeated(like, 10, 100, 100), "- - - - burst - - - - burst"},
      {"likes count their counts, older than the window not",
       "[" + rule("burst", R"({"kind":"likes","likes":5,"windowMs":1000})") + "]",
       {{0, R"({"kind":"like","count":4})"}, {1001, R"({"kind":"like","count":4})"}, {1500, like}},
       "- - burst"},
      {"likes beyond the newest 1024 are not counted",
       "[" + rule("burst", R"({"kind":"likes","likes":1025,"windowMs":60000})") + "]", repeated(like, 1100),
       repeated_text("-", 1100)},
      {"likes are summed without wrapping",
       "[" + rule("burst", R"({"kind":"likes","likes":4294967295,"windowMs":60000})") + "]",
       {{0, like}, {1, R"({"kind":"like","count":4294967295})"}}, "- burst"},
      {"beat every 4 bars", "[" + rule("beat", R"({"kind":"beat","everyBars":4})", R"(,"cooldownMs":0)") + "]",
       {{0, bar(0, 120)}, {1, bar(1, 120)}, {2, bar(2, 120)}, {3, bar(3, 120)}, {4, bar(4, 120)}, {5, bar(8, 120)}},
       "beat - - - beat beat"},
      {"bpm over 120 fires as the tempo rises past it",
       "[" + rule("fast", R"({"kind":"bpm_over","n":120})", R"(,"cooldownMs":0)") + "]",
       {{0, bar(1, 118)}, {1, bar(2, 124)}, {2, bar(3, 124)}}, "- fast -"},
      {"bpm over: the first bar counts from 0", "[" + rule("fast", R"({"kind":"bpm_over","n":120})") + "]",
       {{0, bar(1, 124)}}, "fast"},
      {"bpm over: exactly n is not over it", "[" + rule("fast", R"({"kind":"bpm_over","n":120})") + "]",
       {{0, bar(1, 120)}}, "-"},
      {"an empty list still keeps the tempo", "[]", {{0, bar(1, 118)}}, "-"},
      {"a deck key fires on a stage event",
       "[" + rule("deck", R"({"kind":"deck_key","key":"intro"})") + "," + rule("stage", R"({"kind":"stage","id":"outro"})") + "]",
       {{0, R"({"kind":"stage","id":"intro"})"}, {1, R"({"kind":"stage","id":"Intro"})"},
        {2, R"({"kind":"stage","id":"outro"})"}},
       "deck - stage"},
      {"a chat word is a word of its own in any case", gg,
       {{0, chat("GG well played")}, {1, chat("nice, Gg!")}, {2, chat("eggs")}, {3, chat("g g")},
        {4, chat("\u00c9GG")}},
       "gg gg - - -"},
      {"a chat word with a blank is looked for as it is",
       "[" + rule("gw", R"({"kind":"chat_word","word":"good  game"})", R"(,"cooldownMs":0)") + "]",
       {{0, chat("a GOOD  GAME!")}, {1, chat("good game")}, {2, chat("xgood  gamey")}}, "gw - gw"},
      {"a chat word with punctuation never fires",
       "[" + rule("gg", R"({"kind":"chat_word","word":"gg!"})", R"(,"cooldownMs":0)") + "]", {{0, chat("gg!")}}, "-"},
      {"gifts by id, count and coins",
       "[" + rule("big", R"({"kind":"gift","giftId":5,"minCount":2,"minCoins":100})", R"(,"cooldownMs":0)") + "]",
       {{0, R"({"kind":"gift","gift":5,"count":2,"coins":100})"}, {1, R"({"kind":"gift","gift":6,"count":2,"coins":100})"},
        {2, R"({"kind":"gift","gift":5,"count":1,"coins":100})"}, {3, R"({"kind":"gift","gift":5,"count":9,"coins":99})"}},
       "big - - -"},
      {"every other kind meets its own trigger only",
       "[" + rule("share", R"({"kind":"share"})", R"(,"cooldownMs":0)") + "," +
           rule("win", R"({"kind":"battle_win"})", R"(,"cooldownMs":0)") + "," +
           rule("lose", R"({"kind":"battle_lose"})", R"(,"cooldownMs":0)") + "," +
           rule("track", R"({"kind":"track_change"})", R"(,"cooldownMs":0)") + "," +
           rule("drop", R"({"kind":"section","name":"drop"})", R"(,"cooldownMs":0)") + "," +
           rule("hands", R"({"kind":"hands"})", R"(,"cooldownMs":0)") + "]",
       {{0, R"({"kind":"share"})"}, {1, R"({"kind":"battle_win"})"}, {2, R"({"kind":"battle_lose"})"},
        {3, R"({"kind":"track_change"})"}, {4, R"({"kind":"section","name":"drop"})"},
        {5, R"({"kind":"section","name":"Drop"})"}, {6, R"({"kind":"hands"})"}, {7, follow}},
       "share win lose track drop - hands -"},
      {"the first match wins", "[" + rule("a", R"({"kind":"follow"})") + "," + rule("b", R"({"kind":"follow"})") + "]",
       {{0, follow}, {1, follow}, {3000, follow}}, "a b a"},
      {"an off rule is passed over",
       "[" + rule("a", R"({"kind":"follow"})", R"(,"on":false)") + "," + rule("b", R"({"kind":"follow"})") + "]",
       {{0, follow}}, "b"},
      {"the cool-down ends at its last millisecond", "[" + rule("a", R"({"kind":"follow"})") + "]",
       {{10, follow}, {3009, follow}, {3010, follow}}, "a - a"},
      {"eight firings a second, the ninth match waits without its cool-down", nine_follows,
       joined(repeated(follow, 9, 0, 10), {{999, follow}, {1000, follow}}), "r1 r2 r3 r4 r5 r6 r7 r8 - - r9"},
      {"two rules sharing an id share their last firing",
       "[" + rule("x", R"({"kind":"follow"})") + "," + rule("x", R"({"kind":"share"})") + "]",
       {{0, follow}, {10, R"({"kind":"share"})"}, {3000, R"({"kind":"share"})"}}, "x - x"},
  };
  for (const EngineCase& c : cases) {
    Engine engine;
    EXPECT_EQ(run(engine, rules_of(c.rules), c.events), c.fired) << c.name;
  }
}

TEST(Engine, AnEmptyListKeepsCountingForTheNextList) {
  Engine engine;
  // Without rules nothing can fire, but the engine still notes the tempo of 118 and the 3 likes.
  EXPECT_EQ(run(engine, {}, {{0, R"({"kind":"bar","bar":1,"bpm":118})"}, {1, R"({"kind":"like","count":3})"}}), "- -");
  // Both rules need what came before them: 118 to 124 passes 120, and 3 + 1 likes reach 4.
  const auto rules = rules_of("[" + rule("fast", R"({"kind":"bpm_over","n":120})") + "," +
                              rule("burst", R"({"kind":"likes","likes":4})") + "]");
  EXPECT_EQ(run(engine, rules, {{2, R"({"kind":"bar","bar":2,"bpm":124})"}, {3, R"({"kind":"like"})"}}), "fast burst");
}

TEST(Engine, FireNowIgnoresOnAndCoolDownButNotTheCap) {
  Engine engine;
  const auto rules = rules_of("[" + rule("off", R"({"kind":"follow"})", R"(,"on":false)") + "," +
                              rule("cue", R"({"kind":"follow"})", R"(,"stage":{"cue":"c","at":"now"})") + "]");
  const auto off = engine.fire_now(rules, "off", 0);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->rule, "off");
  EXPECT_EQ(engine.on_event(rules, event::Follow{}, 1)->rule, "cue");
  const auto cue = engine.fire_now(rules, "cue", 2);  // still cooling down
  ASSERT_TRUE(cue && cue->cue);
  // A direct firing has no event to take a reason from; its source is the fixed text deck.
  EXPECT_EQ(cue->cue->src, "deck");
  EXPECT_EQ(engine.fire_now(rules, "nothing", 3), std::nullopt);
  // Its last firing moved: a follow at 3001 finds it cooling down still.
  EXPECT_EQ(engine.on_event(rules, event::Follow{}, 3001), std::nullopt);
  // The direct firing at 2 ms restarted the cool-down, which ends at 2 + 3000 = 3002. Counted from
  // the event firing at 1 ms it would have ended at 3001.
  EXPECT_TRUE(engine.on_event(rules, event::Follow{}, 3002));

  Engine busy;
  // Firings at 0 to 7 ms fill the cap of eight. At 999 the one at 0 still counts; at 1000 it has
  // left and one place is free.
  for (std::uint64_t t = 0; t < 8; ++t) EXPECT_TRUE(busy.fire_now(rules, "off", t));
  EXPECT_EQ(busy.fire_now(rules, "off", 999), std::nullopt);
  EXPECT_TRUE(busy.fire_now(rules, "off", 1000));
}

TEST(Engine, LastFiringsOfRemovedRulesAreKeptUntil128AreHeld) {
  Engine engine;
  // Builds a list of a single rule, so each call replaces the whole list the engine sees.
  const auto list = [](std::string_view id, std::string_view kind) {
    return rules_of("[" + rule(id, fmt::format(R"({{"kind":"{}"}})", kind)) + "]");
  };
  // One firing a second stays under the cap. Each rule leaves its last firing behind though the
  // next list no longer has it, which makes 127 held after old126 fires at 126'000.
  for (int i = 0; i < 127; ++i)
    ASSERT_TRUE(engine.on_event(list(fmt::format("old{}", i), "follow"), event::Follow{}, i * 1000ull));
  // A rule removed and added again keeps its cool-down…
  EXPECT_EQ(engine.on_event(list("old126", "follow"), event::Follow{}, 126'500), std::nullopt);
  ASSERT_TRUE(engine.on_event(list("new", "share"), event::Share{}, 127'000));  // 128 held now
  // …until a firing finds 128 held and drops those of rules not in its list.
  ASSERT_TRUE(engine.on_event(list("other", "share"), event::Share{}, 127'001));
  // old126 would be cooling down until 129'000. It fires because its entry went when other fired,
  // so a removed rule can lose its cool-down.
  EXPECT_TRUE(engine.on_event(list("old126", "follow"), event::Follow{}, 127'002));
}

TEST(Engine, TheEffectLineQueuesGiftPowers) {
  Live live;
  const std::uint64_t now = 1'000'000;
  std::vector<std::optional<std::uint64_t>> delays;
  // Each call books the line for 4000 ms behind the ones before it, and the delay counts from the
  // given now: 2500, then 2500 + 4000 and so on. The eighth would have to wait 30'500 ms and gets
  // nothing.
  for (int i = 0; i < 8; ++i) delays.push_back(live.queue_effect(now, 4000));
  EXPECT_EQ(delays, (std::vector<std::optional<std::uint64_t>>{2500, 6500, 10'500, 14'500, 18'500, 22'500, 26'500,
                                                                std::nullopt}));
  Live short_one;
  // A length below 1000 ms counts as 1000, so the second effect starts at 2500 + 1000 and not at
  // 2800.
  EXPECT_EQ(short_one.queue_effect(now, 300), 2500u);
  EXPECT_EQ(short_one.queue_effect(now, 300), 3500u);  // the first held the line for 1 s
  EXPECT_EQ(short_one.queue_effect(now + 10'000, 0), 2500u);  // a free line waits 2.5 s
}

}  // namespace
}  // namespace stagerules
