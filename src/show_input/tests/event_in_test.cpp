// Live events as the front end sends them: what reads, into which director
// event, and what is refused; and what a gift does while no show runs.
#include "show_input/event_in.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "show_input/show_event.hpp"
#include "show_out/gift_choice.hpp"
#include "show_out/gift_powers.hpp"
#include "show_out/show.hpp"
#include "show_out/testing/fake_sinks.hpp"
#include "show_switches/show_switches.hpp"

namespace show_input {
namespace {

namespace ev = showdirector::types::event;
using showdirector::types::Event;

// Read the way the command router reads a record argument: repeated keys kept.
std::expected<ShowEventIn, std::string> read(const std::string& text) {
  // A tree that keeps repeated keys lets the read below see and refuse them; the cases with a key
  // given twice rest on this.
  auto value = json::parse(text, json::kBufferedTree);
  if (!value) return std::unexpected(value.error().message);
  auto event = json::read<ShowEventIn>(*value);
  if (!event) return std::unexpected(event.error().message);
  return std::move(*event);
}

// Repeats whole pieces, so a letter of several bytes stays intact: 64 times "é" is 64 characters
// in 128 bytes.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ShowEventIn, ReadsIntoTheDirectorsEvent) {
  // Names at the limit and one past it, in one-byte and two-byte letters. A cut that counted bytes
  // would pass with "u" and fail with "é".
  const std::string u64 = repeat("u", 64), u65 = repeat("u", 65), e64 = repeat("é", 64), e65 = repeat("é", 65);
  const std::string c300 = repeat("c", 300);
  struct Case {
    std::string text;
    Event event;
  };
  // The rows also show that "kind" need not come first, that missing names become empty texts, and
  // that unlisted keys such as "round" are ignored. In the second gift, 10 coins over a count of 3
  // become 3 coins each.
  const Case cases[] = {
      {R"({"kind":"gift","coins":10,"count":0})", ev::Gift{"", "", 10, 1}},
      {R"({"count":3,"kind":"gift","coins":10,"user":"Ana","name":"Rose","id":5655})", ev::Gift{"Ana", "Rose", 3, 3}},
      {R"({"kind":"like","count":0})", ev::Like{"", 0}},
      {R"({"kind":"like","count":15,"user":"Bo"})", ev::Like{"Bo", 15}},
      {R"({"kind":"share","user":")" + u65 + R"("})", ev::Share{u64}},
      {R"({"kind":"join","user":")" + u64 + R"("})", ev::Join{u64}},
      {R"({"kind":"join","user":")" + e64 + R"("})", ev::Join{e64}},
      {R"({"kind":"gift","coins":1,"count":1,"name":")" + e65 + R"("})", ev::Gift{"", e64, 1, 1}},
      {R"({"kind":"chat","user":"Cy","text":")" + c300 + R"(c","first_time":true})", ev::Chat{"Cy", c300, true}},
      {R"({"kind":"chat"})", ev::Chat{"", "", false}},
      {R"({"kind":"battle_start","round":2})", ev::BattleStart{}},
      {R"({"kind":"battle_score","left":3,"right":4000000000})", ev::BattleScore{3, 4'000'000'000u}},
      {R"({"kind":"battle_end","extra":{"a":[1,2]}})", ev::BattleEnd{}},
  };
  for (const Case& c : cases) {
    // Some texts hold more than 300 characters, so only the start names the failing case.
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto event = read(c.text);
    ASSERT_TRUE(event) << event.error();
    EXPECT_EQ(event_from(*event), c.event);
  }
}

TEST(ShowEventIn, RefusesWhatIsNotAnEvent) {
  // In order: required fields left out, numbers that are negative or not written as integers, a
  // coin value one above the 32-bit maximum, an unknown, wrongly cased or missing kind, repeated
  // keys, null or a number in place of the right type, and JSON that is not an object.
  for (const char* text : {
           R"({"kind":"gift","count":1})",
           R"({"kind":"gift","coins":1})",
           R"({"kind":"like"})",
           R"({"kind":"battle_score","left":1})",
           R"({"kind":"battle_score","left":-1,"right":1})",
           R"({"kind":"battle_score","left":1.5,"right":1})",
           R"({"kind":"battle_score","left":1e2,"right":1})",
           R"({"kind":"gift","coins":4294967296,"count":1})",
           R"({"kind":"follow","user":"Ana"})",
           R"({"kind":"Gift","coins":1,"count":1})",
           R"({"user":"Ana"})",
           R"({"kind":"gift","coins":1,"count":1,"coins":2})",
           R"({"kind":"join","kind":"join"})",
           R"({"kind":"join","user":null})",
           R"({"kind":"chat","first_time":1})",
           R"(["join","Ana"])",
           R"("join")",
       }) {
    EXPECT_FALSE(read(text)) << text;
  }
}

// Sends two gifts with no show running: the first checks that the output's sinks stay silent, the
// second that the gift lists still learn the name and id.
TEST(ShowEvent, WhileNoShowRunsAGiftIsHeardButNotFed) {
  // An output left without its show thread must not hear of the gift either.
  auto log = std::make_shared<show_out::testing::SinkLog>();
  show_out::ShowOutput output;
  const auto gifts = std::make_shared<show_out::gift_powers::GiftLists>();
  show::Feed into;
  {
    // Fills the output by hand with recording sinks, without starting a show. The block ends the
    // lock before the event is sent.
    std::lock_guard lock(output.out.mutex);
    output.out.out.emplace(::testing::TempDir() + "/jobs", 0, show_out::testing::fake_sinks(log),
                           std::make_shared<show_switches::Flags>(), gifts);
  }
  EXPECT_FALSE(show_event(output, into, *gifts, *read(R"({"kind":"gift","name":"Rose","coins":1,"count":1,"id":5655})")));
  {
    std::lock_guard lock(output.out.mutex);
    // The tick gives a gift that was wrongly passed on its chance to reach the sinks before the
    // log is checked.
    output.out.out->apply_tick(1000, {});
    output.out.out.reset();
  }
  EXPECT_TRUE(log->fired.empty());

  // The name carries spaces at both ends, and the check below compares with `same`, so it does not
  // depend on how the stored name is spaced.
  const auto event = read(R"({"kind":"gift","name":"  Comet Tail ","coins":30,"count":3,"id":98765})");
  ASSERT_TRUE(event);
  EXPECT_FALSE(show_event(output, into, *gifts, *event));
  // Held to the end of the test, because `learned` is a reference into the guarded lists.
  std::lock_guard lock(gifts->mutex);
  const auto& learned = gifts->lists.learned;
  // Must stop the test when it fails, since back() on an empty list is undefined.
  ASSERT_FALSE(learned.empty());
  EXPECT_TRUE(show_out::gift_powers::same(learned.back().name, "Comet Tail"));
  EXPECT_EQ(learned.back().id, 98765u);
}

}  // namespace
}  // namespace show_input
