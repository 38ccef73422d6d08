// Rule records: reading from a value tree with the reader's exact messages,
// writing back in the stored key order, `Rule::checked`'s drops and clamps,
// and `parse_rules` over stored lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/json.hpp"
#include "parsed.hpp"
#include "stagerules/records.hpp"

namespace stagerules {
namespace {

using stagerules_test::parse;

// The rule read from `text` and written back, or the reader's message.
std::string round_trip(std::string_view text) {
  // Only reads and writes, without the limits of checked: a cooldownMs of 900000 or a rule without
  // an action comes back as it was.
  auto rule = json::read<Rule>(parse(text));
  return rule ? json::write(*rule) : rule.error().message;
}

// The rule read from `text`, checked and written back, or "dropped".
std::string checked(std::string_view text) {
  // A text that cannot be read gets its own prefix, so a slip in a case's JSON is not taken for a
  // rule that checked dropped.
  auto rule = json::read<Rule>(parse(text));
  if (!rule) return "unreadable: " + rule.error().message;
  // checked gives back a rule with its values pulled into range, or nothing if the rule cannot be
  // used; writing the result out makes each clamp visible in the text.
  auto usable = rule->checked();
  return usable ? json::write(*usable) : "dropped";
}

// Wraps a trigger in a rule that is otherwise usable, with a good id and one action, so a drop or
// a message can only come from the trigger. Doubled braces are literal ones to fmt: a follow
// trigger gives {"id":"r","when":{"kind":"follow"},"power":{"id":"p"}}.
std::string with_when(std::string_view when) {
  return fmt::format(R"({{"id":"r","when":{},"power":{{"id":"p"}}}})", when);
}

// `expected` is compared as exact text, so key order, omitted keys and the wording of messages all
// count.
struct Case {
  std::string input;
  std::string expected;
};

// In the array form the members stand in the order id, on, when, stage, power, scene, cooldownMs.
// Two elements are too few, five are enough, with the rest taking their defaults, and an eighth is
// an error. Within a trigger the kind comes first and is left out of the length, so ["chat_word"]
// counts as 0.
TEST(RuleRecords, ReadAndWriteBack) {
  // The kinds that end the unknown variant message. Their order is part of the compared text, so a
  // new kind has to go in at the place where the reader lists it.
  const std::string tags =
      "one of `gift`, `follow`, `share`, `likes`, `chat_word`, `battle_win`, `battle_lose`, `stage`, `section`, "
      "`track_change`, `deck_key`, `beat`, `bpm_over`, `hands`";
  // Reading stops at the first error in document order: with cooldownMs -1 before a null `when`,
  // the message is about -1. Defaults are written out (on true, cooldownMs 3000, 100 likes in
  // 10000 ms, a beat every 4 bars), while a null or absent giftId and a minCount of 0 are left
  // out. Keys of another kind are ignored even with a wrong type, as word 7 on a hands trigger.
  // The `at` of a stage action may also be a map of one key, so {"bar":null} reads as bar.
  const std::vector<Case> cases{
      {R"({"id":"a","when":{"kind":"follow"},"power":{"id":"p"}})",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"power":{"id":"p"},"cooldownMs":3000})"},
      // Triggers with their defaults and omitted keys.
      {with_when(R"({"kind":"gift"})"), R"({"id":"r","on":true,"when":{"kind":"gift"},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"gift","giftId":null,"minCount":0})"),
       R"({"id":"r","on":true,"when":{"kind":"gift"},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"minCoins":5,"kind":"gift","giftId":7,"minCount":2})"),
       R"({"id":"r","on":true,"when":{"kind":"gift","giftId":7,"minCount":2,"minCoins":5},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"gift","giftId":"7"})"), R"(invalid type: string "7", expected u64)"},
      {with_when(R"({"kind":"likes"})"),
       R"({"id":"r","on":true,"when":{"kind":"likes","likes":100,"windowMs":10000},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"word":"GG","kind":"chat_word"})"),
       R"({"id":"r","on":true,"when":{"kind":"chat_word","word":"GG"},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"beat"})"),
       R"({"id":"r","on":true,"when":{"kind":"beat","everyBars":4},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"hands","n":5,"word":7})"),
       R"({"id":"r","on":true,"when":{"kind":"hands"},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"bpm_over"})"), "missing field `n`"},
      {with_when(R"({"kind":"beat","everyBars":4294967296})"), "invalid value: integer `4294967296`, expected u32"},
      // Actions.
      {R"({"id":"a","when":{"kind":"follow"},"stage":{"cue":"c","holdMs":null}})",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"stage":{"cue":"c","at":"beat"},"cooldownMs":3000})"},
      {R"({"id":"a","when":{"kind":"follow"},"stage":{"cue":"c","at":{"bar":null},"holdMs":20}})",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"stage":{"cue":"c","at":"bar","holdMs":20},"cooldownMs":3000})"},
      {R"({"id":"a","when":{"kind":"follow"},"stage":{"cue":"c","at":{"bar":null,"now":null}}})",
       "invalid value: map, expected map with a single key"},
      {R"({"id":"a","when":{"kind":"follow"},"stage":{"cue":"c","at":"Bar"}})",
       "unknown variant `Bar`, expected one of `now`, `beat`, `bar`"},
      {R"({"id":"a","when":{"kind":"follow"},"stage":{"cue":"c","at":1}})",
       "invalid type: integer `1`, expected string or map"},
      {R"({"id":"a","when":{"kind":"follow"},"scene":{"id":"s"}})",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"scene":{"id":"s","transition":"cut","ms":500},"cooldownMs":3000})"},
      {R"({"id":"a","when":{"kind":"follow"},"scene":{"id":"s","transition":"Fade"}})",
       "unknown variant `Fade`, expected one of `cut`, `fade`, `wipe`, `zoom`"},
      {R"({"id":"a","when":{"kind":"follow"},"stage":null,"power":null,"scene":null})",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"cooldownMs":3000})"},
      {R"({"id":"a","when":{"kind":"follow"},"stage":"c"})", R"(invalid type: string "c", expected struct StageCue)"},
      {R"({"id":"a","when":{"kind":"follow"},"power":true})", "invalid type: boolean `true`, expected struct PowerAction"},
      {R"({"id":"a","when":{"kind":"follow"},"scene":7})", "invalid type: integer `7`, expected struct SceneAction"},
      // Unknown keys anywhere are ignored and gone on writing.
      {R"({"x":1,"id":"a","when":{"kind":"follow","y":[1]},"power":{"id":"p","z":{}},"on":false})",
       R"({"id":"a","on":false,"when":{"kind":"follow"},"power":{"id":"p"},"cooldownMs":3000})"},
      // Reading errors.
      {R"({"id":"a","when":null})", "invalid type: null, expected internally tagged enum When"},
      {R"({"id":"a","when":{"kind":"Follow"}})", "unknown variant `Follow`, expected " + tags},
      {R"({"id":"a","when":{"kind":5}})", "invalid type: integer `5`, expected variant identifier"},
      {R"({"id":"a","when":{}})", "missing field `kind`"},
      {R"({"id":"a","when":[]})", "missing field `kind`"},
      {R"({"id":"a","when":{"kind":"follow"},"cooldownMs":-5})", "invalid value: integer `-5`, expected u64"},
      {R"({"id":"a","when":{"kind":"follow"},"cooldownMs":2.5})", "invalid type: floating point `2.5`, expected u64"},
      {R"({"id":"a","when":{"kind":"follow"},"cooldownMs":3000.0})",
       "invalid type: floating point `3000.0`, expected u64"},
      {R"({"id":"a","when":{"kind":"follow"},"cooldownMs":900000})",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"cooldownMs":900000})"},
      {R"({"id":"a","when":{"kind":"follow"},"on":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"id":7,"when":{"kind":"follow"}})", "invalid type: integer `7`, expected a string"},
      {R"({"when":{"kind":"follow"},"id":null})", "invalid type: null, expected a string"},
      {"{}", "missing field `id`"},
      {R"({"when":{"kind":"follow"}})", "missing field `id`"},
      {R"({"id":"a"})", "missing field `when`"},
      {R"({"cooldownMs":-1,"when":null})", "invalid value: integer `-1`, expected u64"},  // document order
      {"5", "invalid type: integer `5`, expected struct Rule"},
      {"null", "invalid type: null, expected struct Rule"},
      // The array form.
      {R"(["a", true, ["follow"], null, ["p"]])",
       R"({"id":"a","on":true,"when":{"kind":"follow"},"power":{"id":"p"},"cooldownMs":3000})"},
      {R"(["a", false, ["chat_word", "gg"], ["c", "now", 5], null, ["s", "fade", 800], 10])",
       R"({"id":"a","on":false,"when":{"kind":"chat_word","word":"gg"},"stage":{"cue":"c","at":"now","holdMs":5},)"
       R"("scene":{"id":"s","transition":"fade","ms":800},"cooldownMs":10})"},
      {"[]", "invalid length 0, expected struct Rule with 7 elements"},
      {R"(["a", true])", "invalid length 2, expected struct Rule with 7 elements"},
      {R"(["a", true, ["follow"], null, null, null, 1, 2])", "invalid length 8, expected fewer elements in array"},
      {R"(["a", true, ["chat_word"]])", "invalid length 0, expected struct variant When::ChatWord with 1 element"},
      {R"(["a", true, ["bpm_over"]])", "invalid length 0, expected struct variant When::BpmOver with 1 element"},
      {R"(["a", true, ["follow"], null, []])", "invalid length 0, expected struct PowerAction with 1 element"},
      {R"(["a", true, ["follow"], null, ["p", 1]])", "invalid length 2, expected fewer elements in array"},
      {R"(["a", true, ["follow"], []])", "invalid length 0, expected struct StageCue with 3 elements"},
      {R"(["a", true, ["follow"], null, null, []])", "invalid length 0, expected struct SceneAction with 3 elements"},
  };
  for (const Case& c : cases) EXPECT_EQ(round_trip(c.input), c.expected) << c.input;
}

TEST(RuleRecords, TheValueTreeKeepsTheWrittenOrder) {
  // The keys come with cooldownMs first and id last, so the order found below can only be the
  // writer's own.
  const auto rule = json::read<Rule>(parse(R"({"cooldownMs":1,"power":{"id":"p"},"when":{"kind":"follow"},"id":"a"})"));
  ASSERT_TRUE(rule);
  const json::Value written = json::to_value(*rule);
  std::vector<std::string> keys;
  // `on` turns up though the input lacks it, since its default is written; stage and scene are
  // absent because the rule has neither.
  for (const json::Member& member : *written.if_object()) keys.emplace_back(member.key.view());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "on", "when", "power", "cooldownMs"}));
  // A list built as a value tree and rules written straight to text must agree byte for byte, so
  // the two ways of writing cannot drift apart unnoticed.
  EXPECT_EQ(json::to_text(rules_value(std::vector<Rule>{*rule, *rule})),
            "[" + json::write(*rule) + "," + json::write(*rule) + "]");
}

// Bad names, a likes count of 0 and a missing action drop the rule; times and bar counts are
// clamped. windowMs goes into 1000 to 60000, everyBars into 1 to 64, holdMs down to 10000, a
// scene's ms down to 3000 and cooldownMs down to 600000. So everyBars 0 turns into 1 where likes 0
// loses the whole rule. A bpm_over n of 0 and a minCount of 4294967295 pass as they are.
TEST(RuleRecords, CheckedDropsAndClamps) {
  const std::string a40(40, 'a');
  // A chat word is trimmed of Unicode blanks such as U+3000 and U+2003 and lower-cased, and its
  // length is taken after lower-casing: 40 characters pass, 41 drop the rule and are not cut.
  // Characters count, not bytes: 38 letters and the lowered U+0130 are 40 characters in 41 bytes
  // and still pass. A word of blanks alone is empty once trimmed and drops the rule.
  const std::vector<Case> cases{
      // Identifiers.
      {with_when(R"({"kind":"follow"})"), R"({"id":"r","on":true,"when":{"kind":"follow"},"power":{"id":"p"},"cooldownMs":3000})"},
      {fmt::format(R"({{"id":"{}","when":{{"kind":"follow"}},"power":{{"id":"p"}}}})", std::string(65, 'i')), "dropped"},
      {fmt::format(R"({{"id":"{}","when":{{"kind":"follow"}},"power":{{"id":"p"}}}})", std::string(64, 'i')),
       fmt::format(R"({{"id":"{}","on":true,"when":{{"kind":"follow"}},"power":{{"id":"p"}},"cooldownMs":3000}})",
                   std::string(64, 'i'))},
      {R"({"id":"a b","when":{"kind":"follow"},"power":{"id":"p"}})", "dropped"},
      {R"({"id":"caf\u00e9","when":{"kind":"follow"},"power":{"id":"p"}})", "dropped"},
      {R"({"id":"","when":{"kind":"follow"},"power":{"id":"p"}})", "dropped"},
      {R"({"id":"Mix-3_x","when":{"kind":"follow"},"power":{"id":"P-1_a"}})",
       R"({"id":"Mix-3_x","on":true,"when":{"kind":"follow"},"power":{"id":"P-1_a"},"cooldownMs":3000})"},
      // Actions.
      {R"({"id":"r","when":{"kind":"follow"}})", "dropped"},
      {R"({"id":"r","when":{"kind":"follow"},"power":{"id":"p!"}})", "dropped"},
      {R"({"id":"r","when":{"kind":"follow"},"scene":{"id":"cam 2"}})", "dropped"},
      {R"({"id":"r","when":{"kind":"follow"},"stage":{"cue":""}})", "dropped"},
      {R"({"id":"r","when":{"kind":"follow"},"scene":{"id":"s","ms":5000},"stage":{"cue":"c","holdMs":20000},"cooldownMs":900000})",
       R"({"id":"r","on":true,"when":{"kind":"follow"},"stage":{"cue":"c","at":"beat","holdMs":10000},)"
       R"("scene":{"id":"s","transition":"cut","ms":3000},"cooldownMs":600000})"},
      // Triggers.
      {with_when(R"({"kind":"likes","likes":0})"), "dropped"},
      {with_when(R"({"kind":"likes","likes":5,"windowMs":10})"),
       R"({"id":"r","on":true,"when":{"kind":"likes","likes":5,"windowMs":1000},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"likes","windowMs":120000})"),
       R"({"id":"r","on":true,"when":{"kind":"likes","likes":100,"windowMs":60000},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"chat_word","word":" \u3000\t"})"), "dropped"},
      {with_when(R"({"kind":"chat_word","word":"\u2003 GoOd Game\n"})"),
       R"({"id":"r","on":true,"when":{"kind":"chat_word","word":"good game"},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(fmt::format(R"({{"kind":"chat_word","word":"{}"}})", std::string(40, 'A'))),
       fmt::format(R"({{"id":"r","on":true,"when":{{"kind":"chat_word","word":"{}"}},"power":{{"id":"p"}},"cooldownMs":3000}})",
                   a40)},
      {with_when(fmt::format(R"({{"kind":"chat_word","word":"{}"}})", std::string(41, 'a'))), "dropped"},
      // U+0130 lower-cases to two characters: 38 + 2 fits, 39 + 2 does not.
      {with_when(fmt::format(R"({{"kind":"chat_word","word":"{}\u0130"}})", std::string(38, 'a'))),
       fmt::format(R"({{"id":"r","on":true,"when":{{"kind":"chat_word","word":"{}"}},"power":{{"id":"p"}},"cooldownMs":3000}})",
                   std::string(38, 'a') + "i\u0307")},
      {with_when(fmt::format(R"({{"kind":"chat_word","word":"{}\u0130"}})", std::string(39, 'a'))), "dropped"},
      {with_when(R"({"kind":"stage","id":"a b"})"), "dropped"},
      {with_when(R"({"kind":"section","name":"drop!"})"), "dropped"},
      {with_when(R"({"kind":"deck_key","key":""})"), "dropped"},
      {with_when(R"({"kind":"beat","everyBars":0})"),
       R"({"id":"r","on":true,"when":{"kind":"beat","everyBars":1},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"beat","everyBars":100})"),
       R"({"id":"r","on":true,"when":{"kind":"beat","everyBars":64},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"gift","giftId":0,"minCount":4294967295})"),
       R"({"id":"r","on":true,"when":{"kind":"gift","giftId":0,"minCount":4294967295},"power":{"id":"p"},"cooldownMs":3000})"},
      {with_when(R"({"kind":"bpm_over","n":0})"),
       R"({"id":"r","on":true,"when":{"kind":"bpm_over","n":0},"power":{"id":"p"},"cooldownMs":3000})"},
  };
  for (const Case& c : cases) EXPECT_EQ(checked(c.input), c.expected) << c.input;
}

// An id is 1 to 64 ASCII letters, digits, hyphens or underscores.
TEST(RuleRecords, IdentifierRule) {
  EXPECT_TRUE(id_ok("a"));
  EXPECT_TRUE(id_ok(std::string(64, 'Z')));
  // The accented letter is refused for not being ASCII, since its length would fit. Blanks are not
  // trimmed off first, so a leading one fails the id.
  for (std::string_view bad : {"", "a.b", "a/b", "\xc3\xa9", " a"}) EXPECT_FALSE(id_ok(bad)) << bad;
  EXPECT_FALSE(id_ok(std::string(65, 'a')));
}

// A stored list of `count` rules with ids r0, r1, …; every `bad_every`-th is unusable.
json::Array stored(int count, int bad_every = 0) {
  json::Array list;
  for (int i = 0; i < count; ++i) {
    // A bad_every of 0 means none and is tested first, as i % 0 is undefined. Otherwise entry 0 is
    // unusable too, since 0 % n is 0.
    const bool bad = bad_every > 0 && i % bad_every == 0;
    // An unusable entry reads without error but has no action, so it is the check that drops it
    // and not the reader.
    list.push_back(parse(fmt::format(R"({{"id":"r{}","when":{{"kind":"follow"}}{}}})", i,
                                     bad ? "" : R"(,"power":{"id":"p"})")));
  }
  return list;
}

// Keeps the list order, so a comparison shows both which rules were kept and how they are ordered.
std::vector<std::string> ids(const std::vector<Rule>& rules) {
  std::vector<std::string> out;
  for (const Rule& rule : rules) out.push_back(rule.id);
  return out;
}

TEST(RuleRecords, ParseRulesKeepsTheFirst64UsableRules) {
  // Six more than fit: r64 to r69 are left out without an error, so the place in the list decides
  // which rules stay.
  const json::Array seventy = stored(70);
  const auto first = parse_rules(seventy);
  ASSERT_EQ(first.size(), 64u);
  EXPECT_EQ(first.front().id, "r0");
  EXPECT_EQ(first.back().id, "r63");

  const json::Array some_bad = stored(70, 7);  // r0, r7, … r63: 10 unusable
  // The limit counts usable rules, not entries looked at. Of 70 entries 60 are usable, so it is
  // not reached and r69 gets in; stopping after 64 entries would have left 54 rules, ending at
  // r62.
  const auto usable = parse_rules(some_bad);
  EXPECT_EQ(usable.size(), 60u);
  EXPECT_EQ(usable.front().id, "r1");
  EXPECT_EQ(usable.back().id, "r69");

  json::Array mixed = stored(2);
  // A plain string is no rule and fails the reader. Sitting between r0 and r1, it shows that a bad
  // entry does not end the reading.
  mixed.insert(mixed.begin() + 1, json::Value("r9"));
  // The id and the action are good here, but the null trigger makes the whole entry unreadable.
  mixed.push_back(parse(R"({"id":"x","when":null,"power":{"id":"p"}})"));
  EXPECT_EQ(ids(parse_rules(mixed)), (std::vector<std::string>{"r0", "r1"}));
  // Read rules come back normalised.
  const json::Array chat{parse(with_when(R"({"kind":"chat_word","word":" GG "})"))};
  // at() throws on an empty result, so a dropped rule fails the test here instead of reading past
  // the end.
  EXPECT_EQ(std::get<when::ChatWord>(parse_rules(chat).at(0).when).word, "gg");
}

TEST(RuleRecords, HandsWanted) {
  // The hands rule is off, yet parse_rules keeps it: being off does not make a rule unusable, and
  // it can be switched on later in the same list.
  const json::Array list{parse(R"({"id":"h","on":false,"when":{"kind":"hands"},"power":{"id":"p"}})"),
                         parse(R"({"id":"f","when":{"kind":"follow"},"power":{"id":"p"}})")};
  auto rules = parse_rules(list);
  EXPECT_FALSE(hands_wanted({}));
  // Both conditions must hold in one rule: here the hands rule is off, and the rule that is on
  // waits for a follow.
  EXPECT_FALSE(hands_wanted(rules));
  // The front rule is the hands rule because parse_rules keeps the list order.
  rules.front().on = true;
  EXPECT_TRUE(hands_wanted(rules));
}

}  // namespace
}  // namespace stagerules
