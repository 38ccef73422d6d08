/*
 * Checks how a list of powers from JSON is cleaned, how powers and the running state are written,
 * and what the default list holds. Most cases send text through parse, clean and write and compare
 * the result as text, so the order of keys and the form of numbers count too. Cleaning treats bad
 * input in three ways: it drops the power, pulls the value into range, or ignores the key. Writing
 * and cleaning must agree, since what was written has to read back as an equal power.
 */
#include "powers/model.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace powers::model {
namespace {

// A valid card power; keys appended after it replace earlier ones (the last
// value of a repeated key counts).
std::string card(std::string_view more = "") {
  // The extra text goes in just before the closing brace, so it has to start with a comma. It is
  // passed as an argument, so its own braces need no doubling.
  return fmt::format(
      R"({{"id":"a","name":"A","kind":"card","design":"x2","at":[0.5,0.4],"size":0.6,"entry":"smash"{}}})", more);
}
const std::string kCard = card();

std::string cleaned(std::string_view list) {
  const auto values = json::parse(list);
  EXPECT_TRUE(values) << list;
  // EXPECT does not stop the function, so this return keeps the code from using a missing value.
  // No case expects "unreadable", so the test fails either way.
  if (!values || !values->is_array()) return "unreadable";
  return write(clean(*values->if_array()));
}

struct Case {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  std::string list;
  // The exact text written, with keys in the writer's order whatever their order in the list; "[]"
  // means the power was dropped.
  std::string out;
};

class Cleaning : public ::testing::TestWithParam<Case> {};

TEST_P(Cleaning, KeepsWhatIsValidInRange) { EXPECT_EQ(cleaned(GetParam().list), GetParam().out); }

// Longer than the limit of 24: a name is cut to fit, while an id of 65 or a sound of 129
// characters drops the power.
const std::string kLetters30(30, 'n');
// A whole ms is pulled into 800 to 6000, but a fraction or a negative number drops the power. Null
// counts as missing for ms, yet is invalid for behind. In the expected texts, replace(7, 1, ...)
// swaps the "a" after {"id":" for another id, and substr takes off the closing brace so that more
// keys can follow. The last case shows that a dropped power does not use up its id: the valid one
// after it is kept.
INSTANTIATE_TEST_SUITE_P(
    Powers, Cleaning,
    ::testing::Values(
        Case{"valid", "[" + kCard + "]", "[" + kCard + "]"},
        Case{"repeated_key_last_wins", "[" + card(R"(,"id":"b","id":"c")") + "]",
             R"([{"id":"c","name":"A","kind":"card","design":"x2","at":[0.5,0.4],"size":0.6,"entry":"smash"}])"},
        Case{"name_trimmed", "[" + card(R"(,"name":"\u00a0 Fire \t")") + "]",
             R"([{"id":"a","name":"Fire","kind":"card","design":"x2","at":[0.5,0.4],"size":0.6,"entry":"smash"}])"},
        Case{"name_cut_to_24", "[" + card(R"(,"name":")" + kLetters30 + R"(")") + "]",
             R"([{"id":"a","name":")" + std::string(24, 'n') +
                 R"(","kind":"card","design":"x2","at":[0.5,0.4],"size":0.6,"entry":"smash"}])"},
        Case{"name_of_spaces", "[" + card(R"(,"name":"   ")") + "]", "[]"},
        Case{"id_with_space", "[" + card(R"(,"id":"a b")") + "]", "[]"},
        Case{"id_empty", "[" + card(R"(,"id":"")") + "]", "[]"},
        Case{"id_of_65", "[" + card(R"(,"id":")" + std::string(65, 'i') + R"(")") + "]", "[]"},
        Case{"ids_kept",
             "[" + card(R"(,"id":"sample-1")") + "," + card(R"(,"id":"battles:user:x")") + "," +
                 card(R"(,"id":"a_b")") + "]",
             "[" + card().replace(7, 1, "sample-1") + "," + card().replace(7, 1, "battles:user:x") + "," +
                 card().replace(7, 1, "a_b") + "]"},
        Case{"card_without_design",
             R"([{"id":"a","name":"A","kind":"card","at":[0.5,0.4],"size":0.6,"entry":"smash"}])", "[]"},
        Case{"card_design_empty", "[" + card(R"(,"design":"")") + "]", "[]"},
        Case{"card_design_null", "[" + card(R"(,"design":null)") + "]", "[]"},
        Case{"clip_without_clip", "[" + card(R"(,"kind":"clip")") + "]", "[]"},
        Case{
            "clip_keeps_design", "[" + card(R"(,"kind":"clip","clip":"c1")") + "]",
            R"([{"id":"a","name":"A","kind":"clip","design":"x2","clip":"c1","at":[0.5,0.4],"size":0.6,"entry":"smash"}])"},
        Case{"sound_line_feed", "[" + card(R"(,"sound":"a\nb")") + "]", "[]"},
        Case{"sound_of_129", "[" + card(R"(,"sound":")" + std::string(129, 's') + R"(")") + "]", "[]"},
        Case{"fx_of_128", "[" + card(R"(,"fx":")" + std::string(128, 'f') + R"(")") + "]",
             "[" + kCard.substr(0, kCard.size() - 1) + R"(,"fx":")" + std::string(128, 'f') + R"("}])"},
        Case{
            "ms_low", "[" + card(R"(,"ms":100)") + "]",
            R"([{"id":"a","name":"A","kind":"card","design":"x2","ms":800,"at":[0.5,0.4],"size":0.6,"entry":"smash"}])"},
        Case{
            "ms_high", "[" + card(R"(,"ms":10000)") + "]",
            R"([{"id":"a","name":"A","kind":"card","design":"x2","ms":6000,"at":[0.5,0.4],"size":0.6,"entry":"smash"}])"},
        Case{"ms_fraction", "[" + card(R"(,"ms":2500.5)") + "]", "[]"},
        Case{"ms_negative", "[" + card(R"(,"ms":-5)") + "]", "[]"},
        Case{"ms_null", "[" + card(R"(,"ms":null)") + "]", "[" + kCard + "]"},
        Case{"size_and_at_clamped", "[" + card(R"(,"size":0,"at":[-1,2])") + "]",
             R"([{"id":"a","name":"A","kind":"card","design":"x2","at":[0.0,1.0],"size":0.2,"entry":"smash"}])"},
        Case{"size_high", "[" + card(R"(,"size":5)") + "]",
             R"([{"id":"a","name":"A","kind":"card","design":"x2","at":[0.5,0.4],"size":1.0,"entry":"smash"}])"},
        Case{"at_of_one", "[" + card(R"(,"at":[0.5])") + "]", "[]"},
        Case{"at_of_three", "[" + card(R"(,"at":[0.5,0.5,0.5])") + "]", "[]"},
        Case{"kind_unknown", "[" + card(R"(,"kind":"video")") + "]", "[]"},
        Case{"entry_unknown", "[" + card(R"(,"entry":"boom")") + "]", "[]"},
        Case{"unknown_key", "[" + card(R"(,"colour":"red")") + "]", "[" + kCard + "]"},
        Case{"behind_null", "[" + card(R"(,"behind":null)") + "]", "[]"},
        Case{"behind_true_written", "[" + card(R"(,"behind":true,"from":"deck:1")") + "]",
             "[" + kCard.substr(0, kCard.size() - 1) + R"(,"from":"deck:1","behind":true})" + "]"},
        Case{"behind_false_left_out", "[" + card(R"(,"behind":false)") + "]", "[" + kCard + "]"},
        Case{"not_an_object", R"([["a","A","card"],7,null])", "[]"},
        Case{"first_of_an_id", "[" + kCard + "," + card(R"(,"name":"B")") + "]", "[" + kCard + "]"},
        Case{"invalid_before_the_id_test", "[" + card(R"(,"name":" ")") + "," + kCard + "]", "[" + kCard + "]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cleaning, KeepsTheFirst48) {
  std::string list = "[";
  // The ids differ, so none of the 60 is dropped as a repeat and only the limit can shorten the
  // list; it keeps p0 to p47.
  for (int i = 0; i < 60; ++i) list += (i ? "," : "") + card(fmt::format(R"(,"id":"p{}")", i));
  const auto values = json::parse(list + "]");
  ASSERT_TRUE(values);
  const auto powers = clean(*values->if_array());
  ASSERT_EQ(powers.size(), 48u);
  EXPECT_EQ(powers.front().id, "p0");
  EXPECT_EQ(powers.back().id, "p47");
}

TEST(Writing, AllKeysInTheirOrder) {
  Power power{.id = "p", .name = "Boom"};
  power.kind = Kind::Clip;
  power.design = "fire";
  power.clip = "c-1";
  power.sound = "boom.mp3";
  // Inside 800 to 6000, as the other values are inside their limits; otherwise cleaning would
  // change the power and the comparison at the end would fail.
  power.ms = 900;
  // 0.25, 0.5 and 1.0 are exact in binary, so the text shows them without rounding digits.
  power.at = {0.25f, 1.0f};
  power.size = 0.5f;
  power.entry = stage_overlay::power::Entry::Flash;
  power.from = "deck:3";
  power.behind = true;
  power.fx = "rain";
  const std::vector<Power> list{power};
  EXPECT_EQ(write(list),
            R"([{"id":"p","name":"Boom","kind":"clip","design":"fire","clip":"c-1","sound":"boom.mp3","ms":900,)"
            R"("at":[0.25,1.0],"size":0.5,"entry":"flash","from":"deck:3","behind":true,"fx":"rain"}])");
  // What is written reads back as the same power.
  const auto again = json::parse(write(list));
  ASSERT_TRUE(again);
  EXPECT_EQ(clean(*again->if_array()), list);
}

TEST(Writing, StateWithoutASoundHasNull) {
  // The state always carries its sound key, with null for none, whereas a power without a sound
  // leaves the key out.
  EXPECT_EQ(write(PowerState{"x2", std::nullopt, 0, false}), R"({"id":"x2","playing":false,"ends_ms":0,"sound":null})");
  EXPECT_EQ(write(PowerState{"x2", "ding", 2500, true}), R"({"id":"x2","playing":true,"ends_ms":2500,"sound":"ding"})");
}

TEST(Defaults, OneCardPerDesign) {
  const auto powers = defaults();
  ASSERT_EQ(powers.size(), 6u);
  // Only the first power is compared in full; the ids and names below cover the order of the rest.
  EXPECT_EQ(
      write(std::span(powers).first(1)),
      R"([{"id":"x2","name":"X2","kind":"card","design":"x2","ms":2500,"at":[0.5,0.4],"size":0.6,"entry":"smash"}])");
  std::vector<std::string> ids;
  for (const Power& power : powers) ids.push_back(power.id + "/" + power.name);
  EXPECT_EQ(ids,
            (std::vector<std::string>{"x2/X2", "x3/X3", "glove/Glove", "snipe/Snipe", "shield/Shield", "fire/Fire"}));
  // The defaults survive cleaning unchanged.
  EXPECT_EQ(clean(to_array(powers)), powers);
}

TEST(Equality, EveryFieldCounts) {
  auto a = defaults();
  auto b = defaults();
  EXPECT_EQ(a, b);
  // The change is small and sits in the last power, so the comparison must go through the whole
  // list and into the position.
  b[5].at[1] = 0.41f;
  EXPECT_NE(a, b);
  b = defaults();
  // The shorter list matches as far as it goes, so this covers the length alone.
  b.pop_back();
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace powers::model
