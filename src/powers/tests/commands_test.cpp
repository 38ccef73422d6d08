// The editor's save with the stage sync, the power styles from the web
// service, and the running power's time left.
#include "powers/commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "api/testing/fake_service.hpp"
#include "json/write_record.hpp"
#include "powers/powers.hpp"

namespace powers::testing {
namespace {

// The doubled braces are fmt's escapes for single ones. The number goes into the id alone, so
// card(2) is the power "p2" and cards() makes a list without repeated ids.
std::string card(int i) {
  return fmt::format(
      R"({{"id":"p{}","name":"N","kind":"card","design":"x2","at":[0.5,0.5],"size":0.6,"entry":"smash"}})", i);
}
json::Array cards(int count) {
  json::Array out;
  for (int i = 0; i < count; ++i) out.push_back(*json::parse(card(i)));
  return out;
}

class Save : public BoardTest {
 protected:
  std::expected<std::vector<model::Power>, std::string> save(json::Array values) {
    return tasks.run(save_synced(state, std::move(values)));
  }
  api::testing::Tasks tasks;
};

TEST_F(Save, AllInvalidEntriesStoreAnEmptyList) {
  // A space in the id, a value that is no object and a blank name: nothing is left, yet the save
  // succeeds, stores the empty list and tells it once.
  const auto saved = save(*json::parse(R"([{"id":"a b"},7,{"id":"x","name":" "}])")->if_array());
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->empty());
  EXPECT_EQ(links->stored, json::Array{});
  EXPECT_EQ(links->sent("power://list").size(), 1u);
}

TEST_F(Save, KeepsTheFirst48) {
  const auto saved = save(cards(60));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 48u);
  EXPECT_EQ(links->stored->size(), 48u);
}

TEST_F(Save, AListTheSyncBringsIsToldAgain) {
  links->on_refresh = [](FakeLinks& stage) { stage.stored = cards(2); };
  const auto saved = save(cards(3));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->size(), 2u);
  EXPECT_EQ(links->sent("power://list").size(), 2u);
}

TEST_F(Save, AFailedStoreChangesNothing) {
  links->stored = cards(1);
  links->store_fails = true;
  // The error comes back before anything is told: the one card stored earlier stays and no list
  // message goes out.
  EXPECT_EQ(save(cards(3)), std::unexpected(std::string("save_failed")));
  EXPECT_EQ(links->stored, cards(1));
  EXPECT_TRUE(links->sent("power://list").empty());
}

TEST_F(BoardTest, TheRunningCardsTimeLeft) {
  EXPECT_EQ(power_live(state), std::nullopt);
  // No value from fire_from means the power started; a value would be the reason it did not.
  ASSERT_EQ(fire_from(state, "x2", Source::FrontEnd), std::nullopt);
  EXPECT_EQ(json::write(*power_live(state)), R"({"id":"x2","playing":true,"ends_ms":2500,"sound":null})");
  // The clock moves by hand: 2500 - 1000 leaves 1500. After 6000 ms in total the end has passed,
  // and the time left stays at 0 instead of going below it.
  links->clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(power_live(state)->ends_ms, 1500u);
  links->clock->advance(std::chrono::seconds(5));
  EXPECT_EQ(power_live(state)->ends_ms, 0u);  // over, until the frame step takes it off
}

class Styles : public api::testing::ServiceTest {
 protected:
  void answer(std::string body) {
    // The handler keeps its own copy of the body, because it runs when the request comes in, after
    // answer() has returned.
    fake.route("api.zarnell.app", "/app/studio/v1/samples",
               [body](const httplib::Request&, httplib::Response& response) {
                 response.set_content(body, "application/json");
               });
  }
};

std::string styles(std::string_view prefix, int count) {
  std::string out = "[";
  for (int i = 0; i < count; ++i)
    out += fmt::format(R"({}{{"id":"{}{}","name":"Style {}"}})", i ? "," : "", prefix, i, i);
  return out + "]";
}

TEST_F(Styles, AreCappedForTheEditor) {
  // Twenty of each are offered, and the two lists have different limits: 8 styles and 11 boosts.
  // The second answer has no "powerBoosts", which counts as an empty list and not as an error.
  answer(fmt::format(R"({{"powerStyles":{},"powerBoosts":{}}})", styles("s", 20), styles("b", 20)));
  const auto choices = tasks.run(power_styles(service));
  ASSERT_TRUE(choices) << choices.error().to_json();
  EXPECT_EQ(choices->styles.size(), 8u);
  EXPECT_EQ(choices->boosts.size(), 11u);

  answer(fmt::format(R"({{"powerStyles":{}}})", styles("s", 2)));
  const auto styles_only = tasks.run(power_styles(service));
  ASSERT_TRUE(styles_only);
  EXPECT_EQ(json::write(*styles_only),
            R"({"boosts":[],"styles":[{"id":"s0","name":"Style 0"},{"id":"s1","name":"Style 1"}]})");
}

TEST_F(Styles, AnUnreadableAnswerIsABadResponse) {
  answer(R"({"powerStyles":7})");
  const auto choices = tasks.run(power_styles(service));
  ASSERT_FALSE(choices);
  EXPECT_EQ(choices.error().code, "bad_response");
  EXPECT_EQ(choices.error().message, "Something went wrong. Please try again.");
}

}  // namespace
}  // namespace powers::testing
