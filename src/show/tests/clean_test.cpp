/*
 * Checks how viewer names, chat text and whole events are cleaned before they reach the log. Each
 * test runs a table of raw inputs against the expected result. The first covers single names
 * through token(), the others whole events through clean(). The last one also formats the cleaned
 * event, so its log line shows what cleaning left.
 */
#include "show/record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "showdirector/replay.hpp"
#include "test_support/float_specials.hpp"

namespace show::record {
namespace {

using namespace showdirector::types;
using test_support::kNaN;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A name is trimmed before it is cut to 64, and each space, control or # left inside becomes its
// own underscore without merging, so "Ann Lee #1" gets two of them before the 1. A name with
// nothing left becomes one underscore, so its field in a space-separated log line is not lost.
TEST(Clean, NamesBecomeOneToken) {
  struct Case {
    std::string name;
    std::string token;
  };
  const Case cases[] = {
      {"  Ann Lee #1 ", "Ann_Lee__1"},
      {"   ", "_"},
      {"", "_"},
      {std::string(70, 'a'), std::string(64, 'a')},
      {"\t" + std::string(63, 'b') + "  c d", std::string(63, 'b') + "_"},  // cut to 64 after trimming
      {"a\x01" "b\x7f" "c\xc2\x85" "d", "a_b_c_d"},                         // controls, C1 and NEL
      {"\xe3\x80\x80" "ann\xe2\x80\x83" "lee\xe3\x80\x80", "ann_lee"},      // wide spaces trimmed and replaced
      {"Zoë🌟", "Zoë🌟"},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},  // invalid UTF-8 becomes U+FFFD
  };
  for (const Case& c : cases) EXPECT_EQ(token(c.name), c.token) << c.name;
}

// Comment text keeps single spaces and may end up empty. The limit here is 300, and the trim
// follows the cut: 299 x and " z" are cut after the space, which the trim then drops, leaving 299.
TEST(Clean, CommentText) {
  struct Case {
    std::string text;
    std::string cleaned;
  };
  const Case cases[] = {
      {"hello\tthere\nsee #tag  ", "hello there see _tag"},
      {"  \t ", ""},
      {"#1 fan", "_1 fan"},
      {std::string(299, 'x') + "yz", std::string(299, 'x') + "y"},
      {std::string(299, 'x') + " z", std::string(299, 'x')},  // the cut, then the trim
  };
  for (const Case& c : cases) {
    const Event cleaned = clean(event::Chat{"ann", c.text, true});
    EXPECT_EQ(cleaned, Event(event::Chat{"ann", c.cleaned, true})) << c.text;
  }
}

// NaN and both infinities become 0, while a gift count of 0 stays 0. The camera name keeps its
// spaces and comes last on its line, after a dash for the empty framing list.
TEST(Clean, EventsAsTheyAreLoggedAndPushed) {
  struct Case {
    Event event;
    Event cleaned;
    std::string line;  // at show clock 1,500,000
  };
  const Case cases[] = {
      {event::Gift{"ann", "Rose", 5, 2}, event::Gift{"ann", "Rose", 5, 2}, "1500000 gift ann Rose 5 2"},
      {event::Gift{" Ann Lee ", "Tiny Diny", 1, 0}, event::Gift{"Ann_Lee", "Tiny_Diny", 1, 0},
       "1500000 gift Ann_Lee Tiny_Diny 1 0"},
      {event::Like{"a b", 3}, event::Like{"a_b", 3}, "1500000 like a_b 3"},
      {event::Share{""}, event::Share{"_"}, "1500000 share _"},
      {event::Join{"#x"}, event::Join{"_x"}, "1500000 join _x"},
      {event::Beat{kNaN, true, kInfinity}, event::Beat{0, true, 0}, "1500000 beat 0 1 0"},
      {event::Beat{128.5f, false, 0.75f}, event::Beat{128.5f, false, 0.75f}, "1500000 beat 128.5 0 0.75"},
      {event::Hands{-kInfinity}, event::Hands{0}, "1500000 hands 0"},
      {event::CamAdd{{2, "  My  cam ", {}}}, event::CamAdd{{2, "  My  cam ", {}}}, "1500000 cam_add 2 -   My  cam "},
      {event::Key{{DeckKey::Hold}}, event::Key{{DeckKey::Hold}}, "1500000 key hold"},
  };
  for (const Case& c : cases) {
    const Event cleaned = clean(c.event);
    EXPECT_EQ(cleaned, c.cleaned) << c.line;
    EXPECT_EQ(showdirector::replay::format_event(1'500'000, cleaned), c.line);
    EXPECT_EQ(clean(cleaned), cleaned) << "cleaning twice changes nothing: " << c.line;
  }
}

}  // namespace
}  // namespace show::record
