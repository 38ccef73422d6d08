// Sample powers from the pages: the active list without a stored one, and
// each sample offered once to the stored list.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "board_fixture.hpp"
#include "powers/powers.hpp"
#include "test_support/log_lines.hpp"

namespace powers::testing {
namespace {

// Only the id differs between cards, so tests can tell powers apart by id alone. The doubled
// braces are fmt's escape for literal ones.
std::string card(std::string_view id) {
  return fmt::format(
      R"({{"id":"{}","name":"N","kind":"card","design":"x2","at":[0.5,0.5],"size":0.6,"entry":"smash"}})", id);
}
// The second argument is a count, not an end: list(1, 2, "sample-") gives sample-1 and sample-2. A
// count of 0 gives "[]".
std::string list(int from, int count, std::string_view prefix) {
  std::string out = "[";
  for (int i = from; i < from + count; ++i) out += (i > from ? "," : "") + card(fmt::format("{}{}", prefix, i));
  return out + "]";
}
// The text must be a valid JSON array, because neither the parse result nor the array pointer is
// checked. The array is returned by value, since the parsed document is gone when the function
// returns.
json::Array values(std::string_view text) { return *json::parse(text)->if_array(); }
std::vector<std::string> ids(const std::vector<model::Power>& powers) {
  std::vector<std::string> out;
  for (const auto& power : powers) out.push_back(power.id);
  return out;
}

TEST_F(BoardTest, SamplesAreTheActiveListUntilTheDocumentHasOne) {
  links->stage = false;
  const auto active = power_samples(state, values(list(1, 2, "sample-")));
  EXPECT_EQ(ids(active), (std::vector<std::string>{"sample-1", "sample-2"}));
  EXPECT_EQ(links->sent("power://list").size(), 1u);
  power_samples(state, values(list(1, 2, "sample-")));  // the same again: no news
  EXPECT_EQ(links->sent("power://list").size(), 1u);
  // Without samples the defaults become active. That differs from the two samples before, so a
  // second message goes out.
  EXPECT_EQ(power_samples(state, values("[]")), model::defaults());
  EXPECT_EQ(links->sent("power://list").size(), 2u);
}

TEST_F(BoardTest, EachSampleIsOfferedOnceWhileThereIsRoom) {
  // 47 stored powers leave one free place of 48, for which three samples compete.
  store(list(0, 47, "mine-"));
  links->offered = std::vector<std::string>{};
  const auto active = power_samples(state, values(list(1, 3, "sample-")));
  ASSERT_EQ(active.size(), 48u);
  EXPECT_EQ(active.back().id, "sample-1");
  // sample-2 and sample-3 found no room but are noted as offered too, so a place freed later does
  // not bring them in.
  EXPECT_EQ(links->offered, (std::vector<std::string>{"sample-1", "sample-2", "sample-3"}));
  EXPECT_EQ(links->sent("power://list").size(), 1u);

  // The user deletes the offered sample: it does not come back.
  store(list(0, 47, "mine-"));
  EXPECT_EQ(power_samples(state, values(list(1, 3, "sample-"))).size(), 47u);
  EXPECT_EQ(links->sent("power://list").size(), 1u);
}

TEST_F(BoardTest, StoredSampleIdsCountAsOfferedWithoutTheOfferedList) {
  // sample-1 is stored while no offered list has been set up here. It must not be added twice, yet
  // it has to appear in the offered list written afterwards.
  store(list(1, 1, "sample-"));
  const auto active = power_samples(state, values(list(1, 2, "sample-")));
  EXPECT_EQ(ids(active), (std::vector<std::string>{"sample-1", "sample-2"}));
  EXPECT_EQ(links->offered, (std::vector<std::string>{"sample-1", "sample-2"}));
}

TEST_F(BoardTest, ASampleThatCannotBeStoredIsReported) {
  store("[]");
  EXPECT_TRUE(power_list(state).empty());  // the board knows the document has a list
  // When the store fails, the sample must not show up as active either: the result stays empty,
  // one line is logged and no message is sent.
  links->store_fails = true;
  test_support::LogLines log;
  EXPECT_TRUE(power_samples(state, values(list(1, 1, "sample-"))).empty());
  EXPECT_EQ(log.take(), "new sample powers not saved\n");
  EXPECT_TRUE(links->sent("power://list").empty());
}

TEST(Offering, KeepsTheNewest200Ids) {
  std::vector<std::string> offered;
  // 199 old ids and 3 new ones make 202, so the two oldest, old-0 and old-1, drop out and old-2
  // comes first.
  for (int i = 0; i < 199; ++i) offered.push_back(fmt::format("old-{}", i));
  const auto samples = model::clean(values(list(0, 3, "sample-")));
  const auto offer = board::offer_samples({}, offered, samples);
  ASSERT_TRUE(offer);
  ASSERT_EQ(offer->second.size(), 200u);
  EXPECT_EQ(offer->second.front(), "old-2");
  EXPECT_EQ(offer->second.back(), "sample-2");
  EXPECT_EQ(ids(offer->first), (std::vector<std::string>{"sample-0", "sample-1", "sample-2"}));
  // Nothing new to offer: nothing to store.
  EXPECT_FALSE(board::offer_samples({}, offer->second, samples));
}

}  // namespace
}  // namespace powers::testing
