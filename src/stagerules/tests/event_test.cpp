// Events, cue requests and firings: the event reader's messages, the
// writers' key orders, the cuts of long texts and the reason texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "parsed.hpp"
#include "stagerules/event.hpp"

namespace stagerules {
namespace {

using stagerules_test::parse;

// Returns either the event written back or the reader's message, so one expected text covers both
// outcomes. The tree keeps repeated keys, without which the duplicate field messages could not
// come up.
std::string event_round_trip(std::string_view text) {
  auto event = read_event(parse(text));
  return event ? json::to_text(event_json(*event)) : event.error();
}

struct EventCase {
  std::string input;
  std::string expected;
};

TEST(Events, ReadAndWriteBack) {
  // An event reads from an object or from an array with the kind first and its members after it in
  // order. Missing gift members become 0, 0 and a count of 1, and unknown keys are dropped
  // whatever their type, as with the text 5 on a follow. Lengths in the array messages leave out
  // the kind: ["bar", 1] counts as 1 and ["bar", 1, 2, 3] as 3.
  const std::vector<EventCase> cases{
      {R"({"kind":"gift"})", R"({"kind":"gift","gift":0,"coins":0,"count":1})"},
      {R"({"coins":500,"kind":"gift","gift":7,"x":1})", R"({"kind":"gift","gift":7,"coins":500,"count":1})"},
      {R"({"kind":"like"})", R"({"kind":"like","count":1})"},
      {R"({"kind":"follow","text":5})", R"({"kind":"follow"})"},
      {R"({"kind":"bar","bpm":120,"bar":4})", R"({"kind":"bar","bar":4,"bpm":120})"},
      {R"({"kind":"section","name":"drop"})", R"({"kind":"section","name":"drop"})"},
      {R"({"kind":"hands"})", R"({"kind":"hands"})"},
      {R"(["bar", 8, 124])", R"({"kind":"bar","bar":8,"bpm":124})"},
      {R"(["chat", "hi"])", R"({"kind":"chat","text":"hi"})"},
      {R"(["gift"])", R"({"kind":"gift","gift":0,"coins":0,"count":1})"},
      // Reading errors.
      {"5", "invalid type: integer `5`, expected internally tagged enum Event"},
      {"null", "invalid type: null, expected internally tagged enum Event"},
      {"{}", "missing field `kind`"},
      {"[]", "missing field `kind`"},
      {R"({"kind":"like","kind":"like"})", "duplicate field `kind`"},
      {R"({"kind":1})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"kind":"Gift"})",
       "unknown variant `Gift`, expected one of `gift`, `follow`, `share`, `like`, `chat`, `battle_win`, "
       "`battle_lose`, `stage`, `section`, `track_change`, `bar`, `hands`"},
      {R"({"kind":"chat"})", "missing field `text`"},
      {R"({"kind":"stage"})", "missing field `id`"},
      {R"({"kind":"section"})", "missing field `name`"},
      {R"({"kind":"bar"})", "missing field `bar`"},
      {R"({"kind":"bar","bar":1})", "missing field `bpm`"},
      {R"({"kind":"chat","text":"a","text":"b"})", "duplicate field `text`"},
      {R"({"kind":"chat","text":5})", "invalid type: integer `5`, expected a string"},
      {R"({"kind":"like","count":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"kind":"gift","coins":1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"(["chat"])", "invalid length 0, expected struct variant Event::Chat with 1 element"},
      {R"(["stage"])", "invalid length 0, expected struct variant Event::Stage with 1 element"},
      {R"(["section"])", "invalid length 0, expected struct variant Event::Section with 1 element"},
      {R"(["bar", 1])", "invalid length 1, expected struct variant Event::Bar with 2 elements"},
      {R"(["bar", 1, 2, 3])", "invalid length 3, expected fewer elements in array"},
  };
  for (const EventCase& c : cases) EXPECT_EQ(event_round_trip(c.input), c.expected) << c.input;
}

TEST(Events, CueRequestsAndFiringsWriteEveryMember) {
  // An empty hold is written as null and its key stays, unlike in stored rules, where an absent
  // holdMs is left out.
  const CueRequest cue{.id = "c1", .src = "follow", .hold_ms = std::nullopt, .quantize = Quantize::Bar};
  EXPECT_EQ(json::write(cue), R"({"id":"c1","quantize":"bar","hold_ms":null,"src":"follow"})");

  // value() throws if the text is no readable rule, so a broken fixture ends the test before
  // anything is compared.
  const auto rule = [](std::string_view text) { return json::read<Rule>(*json::parse(text)).value(); };
  // The reason is passed in as text and shows up in the cue's src, so for a rule without a stage
  // action it appears nowhere.
  EXPECT_EQ(json::write(fired_of(rule(R"({"id":"r1","when":{"kind":"follow"},"power":{"id":"p1"}})"), "follow")),
            R"({"rule":"r1","cue":null,"power":"p1","scene":null})");
  // The stage action has no `at`, so the cue gets the default beat, and holdMs turns into hold_ms
  // on the way.
  EXPECT_EQ(json::write(fired_of(rule(R"({"id":"r2","when":{"kind":"gift"},"stage":{"cue":"c","holdMs":900},)"
                                      R"("scene":{"id":"cam2","transition":"fade","ms":800}})"),
                                 "gift:5")),
            R"({"rule":"r2","cue":{"id":"c","quantize":"beat","hold_ms":900,"src":"gift:5"},"power":null,)"
            R"("scene":{"id":"cam2","transition":"fade","ms":800}})");
}

TEST(Events, ReasonTexts) {
  // Gift, stage, section and bar carry a value after the colon; the like count of 9 and the chat
  // text stay out of the reason.
  const std::vector<std::pair<Event, std::string>> cases{
      {event::Gift{.gift = 5678}, "gift:5678"}, {event::Follow{}, "follow"},
      {event::Share{}, "share"},                 {event::Like{.count = 9}, "like"},
      {event::Chat{.text = "hi"}, "chat"},       {event::BattleWin{}, "battle_win"},
      {event::BattleLose{}, "battle_lose"},      {event::Stage{.id = "intro"}, "stage:intro"},
      {event::Section{.name = "drop"}, "section:drop"},
      {event::TrackChange{}, "track_change"},    {event::Bar{.bar = 12, .bpm = 120}, "bar:12"},
      {event::Hands{}, "hands"},
  };
  for (const auto& [event, reason] : cases) EXPECT_EQ(reason_of(event), reason);
}

TEST(Events, LongTextsAreCutByCharacters) {
  std::string chat;
  for (int i = 0; i < 500; ++i) chat += "\xc3\xa9";  // é, two bytes each
  const Event cut_chat = cut_texts(event::Chat{.text = chat});
  // 600 bytes are 300 characters here. A cut at 300 bytes would keep only 150 of them, and one at
  // an odd byte count would split a character.
  EXPECT_EQ(std::get<event::Chat>(cut_chat).text, chat.substr(0, 600));

  const Event cut_stage = cut_texts(event::Stage{.id = std::string(70, 's')});
  EXPECT_EQ(std::get<event::Stage>(cut_stage).id, std::string(64, 's'));
  // 1 + 1 + 63 = 65 characters in 67 bytes: the cut takes one b and leaves 64 characters in 66
  // bytes, with the three-byte euro sign counted once.
  const Event cut_section = cut_texts(event::Section{.name = "a\xe2\x82\xac" + std::string(63, 'b')});
  EXPECT_EQ(std::get<event::Section>(cut_section).name, "a\xe2\x82\xac" + std::string(62, 'b'));
  // A text below the limit comes through unchanged.
  const Event short_one = cut_texts(event::Chat{.text = "gg"});
  EXPECT_EQ(std::get<event::Chat>(short_one).text, "gg");
}

}  // namespace
}  // namespace stagerules
