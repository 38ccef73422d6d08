// The live-key lists as they are built from the studio's sources, rules,
// show keys and stage cues.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "json/write_record.hpp"
#include "livekeys/livekeys.hpp"

namespace livekeys {
namespace {

// Reduces the keys to their ids, so one comparison checks both membership and order.
std::vector<std::string> ids(const std::vector<triggers::Trigger>& keys) {
  std::vector<std::string> out;
  for (const auto& k : keys) out.push_back(k.id);
  return out;
}

// The cases cover a cut at 16 characters, trimming of the ideographic space U+3000, a count in
// characters rather than bytes (18 Japanese characters become 16), and a blank label, which shows
// the first 16 characters of the full key id.
TEST(LiveKey, LabelIsTrimmedAndCutOrTheId) {
  const struct {
    std::string_view label;
    const char* shown;
  } cases[] = {
      {"Follow Desk camera left", "Follow Desk came"},
      {" \u3000Beat effects\t", "Beat effects"},
      {"ありがとうございます今日の配信楽しい", "ありがとうございます今日の配信楽"},
      {"  ", "live:cue:a-very-"},
  };
  for (const auto& c : cases) {
    const auto k = key("live:cue:a-very-long-id", c.label, "cue", triggers::live::Cue{"x"});
    EXPECT_EQ(k.label, c.shown) << c.label;
    EXPECT_EQ(k.group, "live");
    EXPECT_TRUE(k.aliases.empty());
  }
}

// With 300 sources the full list would be 3 + 600 keys. The follow key of source n sits at index 3
// + 2(n - 1), so s249 has its follow key at 499 and its green key would be at 500, just past the
// limit. That last source is left with half its pair.
TEST(LiveKey, SwitchKeysPerSourceCutTo500) {
  std::vector<player::setup::DeckSource> sources;
  for (int i = 1; i <= 300; ++i) sources.push_back({fmt::format("s{}", i), fmt::format("Cam {}", i)});
  sources[0].label = "Desk camera left";
  const auto keys = switch_keys(sources);
  ASSERT_EQ(keys.size(), 500u);
  // Pins the exact JSON, including the null source that marks the live source.
  EXPECT_EQ(json::write(keys[0]),
            R"({"id":"live:follow","label":"Face follow","icon":"follow","group":"live","run":{"kind":"live","action":{"do":"follow","source":null}}})");
  EXPECT_EQ(ids({keys.begin(), keys.begin() + 5}),
            (std::vector<std::string>{"live:follow", "live:green", "live:beat", "live:follow:s1", "live:green:s1"}));
  EXPECT_EQ(keys[3].label, "Follow Desk came");
  EXPECT_EQ(keys[4].run, triggers::Run(triggers::run::Live{triggers::live::Green{"s1"}}));
  EXPECT_EQ(keys[498].id, "live:green:s248");
  EXPECT_EQ(keys[499].id, "live:follow:s249");
  // Without sources the fixed keys remain.
  EXPECT_EQ(switch_keys({}).size(), 3u);
}

TEST(LiveKey, RuleKeys) {
  std::vector<stagerules::Rule> rules{{.id = "big_gift-rain"}, {.id = "hands"}};
  const auto keys = rule_keys(rules);
  ASSERT_EQ(keys.size(), 2u);
  // The label has spaces while the key id and the action id keep the underscore and the dash.
  EXPECT_EQ(json::write(keys[0]),
            R"({"id":"live:rule:big_gift-rain","label":"big gift rain","icon":"rule","group":"live","run":{"kind":"live","action":{"do":"rule","id":"big_gift-rain"}}})");
  // 600 equal rules still give 500 keys, which shows that the limit, not the removal of
  // duplicates, shortens the list.
  rules.assign(600, {.id = "r"});
  EXPECT_EQ(rule_keys(rules).size(), 500u);
}

// Checks the code order and the one label that is special-cased; the action keeps the raw name
// "stopall", because run() looks the key up by it.
TEST(LiveKey, ShowKeysInDeckOrder) {
  std::vector<std::string> labels;
  for (const auto& k : show_keys()) labels.push_back(k.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Drop", "Calm", "Story", "Battle", "Hype", "Hold", "Blackout", "Stop all"}));
  EXPECT_EQ(show_keys().back().id, "live:show:stopall");
  EXPECT_EQ(show_keys().back().run, triggers::Run(triggers::run::Live{triggers::live::Show{"stopall"}}));
}

// Nine elements, of which four pass: "intro", the 64-byte id, "lab" and "n". The others fail for a
// missing or non-boolean "linkable", an id of 65 bytes, an empty id and a numeric id. Doubled
// braces are fmt's escape for literal ones.
TEST(LiveKey, CueKeysFromTheCatalogue) {
  const std::string id64(64, 'c'), id65(65, 'c');
  const auto keys = cue_keys(fmt::format(
      R"({{"keys":[{{"id":"intro","linkable":true}},{{"id":"outro"}},{{"id":"x","linkable":"true"}},)"
      R"({{"id":"{}","linkable":true}},{{"id":"{}","label":"Long","linkable":true}},{{"id":"","linkable":true}},)"
      R"({{"id":7,"linkable":true}},{{"id":"lab","label":"  Big drop  ","linkable":true}},{{"id":"n","label":3,"linkable":true}}]}})",
      id65, id64));
  ASSERT_TRUE(keys);
  EXPECT_EQ(ids(*keys), (std::vector<std::string>{"live:cue:intro", "live:cue:" + id64, "live:cue:lab", "live:cue:n"}));
  EXPECT_EQ((*keys)[0].label, "intro");
  EXPECT_EQ((*keys)[0].run, triggers::Run(triggers::run::Live{triggers::live::Cue{"intro"}}));
  EXPECT_EQ((*keys)[1].label, "Long");
  EXPECT_EQ((*keys)[2].label, "Big drop");
  // A numeric label is ignored and the id is shown instead.
  EXPECT_EQ((*keys)[3].label, "n");

  std::string many = R"({"keys":[)";
  for (int i = 0; i < 600; ++i) many += fmt::format(R"({}{{"id":"k{}","linkable":true}})", i ? "," : "", i);
  many += "]}";
  const auto cut = cue_keys(many);
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->size(), 500u);
  // Cues are taken in catalogue order, so k0 to k499 remain out of 600.
  EXPECT_EQ(cut->back().id, "live:cue:k499");

  // Broken JSON gives nullopt, whereas valid JSON without a "keys" array, or with an object in its
  // place, gives an empty list.
  EXPECT_FALSE(cue_keys("not json"));
  EXPECT_EQ(cue_keys(R"({"other":[]})"), std::vector<triggers::Trigger>{});
  EXPECT_EQ(cue_keys(R"({"keys":{"id":"x"}})"), std::vector<triggers::Trigger>{});
}

}  // namespace
}  // namespace livekeys
