/*
 * Pins the text form of recorded events: one line with the time, the kind's name and then the
 * fields, separated by single spaces. Both tests call format_event() and compare whole strings, so
 * a change to the order, the spacing or the number format shows up here.
 */
#include "showdirector/replay.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace showdirector::replay {
namespace {

using namespace types;

TEST(Replay, FormatsEveryEventKind) {
  struct Case {
    Time at;
    Event event;
    std::string line;
  };
  // Free text such as a chat line or camera name stands last, so the spaces in it cannot be taken
  // for field breaks; double spaces stay as they are. Empty text leaves the trailing space, and an
  // empty list of framings is written as "-". Flags are 1 or 0.
  const Case cases[] = {
      {1'500'000, event::Gift{"ann", "Rose", 5, 2}, "1500000 gift ann Rose 5 2"},
      {0, event::Like{"ann", 30}, "0 like ann 30"},
      {1, event::Share{"bob"}, "1 share bob"},
      {2, event::Join{"cat"}, "2 join cat"},
      {3, event::Chat{"ann", "hi there  you", true}, "3 chat ann 1 hi there  you"},
      {3, event::Chat{"ann", "", false}, "3 chat ann 0 "},
      {4, event::BattleStart{}, "4 battle_start"},
      {5, event::BattleScore{3, 4'294'967'295}, "5 battle_score 3 4294967295"},
      {6, event::BattleEnd{}, "6 battle_end"},
      {7, event::Beat{120, true, 0.5f}, "7 beat 120 1 0.5"},
      {7, event::Beat{128.25f, false, 0.1f}, "7 beat 128.25 0 0.1"},
      {8, event::Drop{}, "8 drop"},
      {9, event::Hands{0}, "9 hands 0"},
      {9, event::Hands{6.5f}, "9 hands 6.5"},
      {10, event::Key{{DeckKey::StopAll}}, "10 key stopall"},
      {10, event::Key{{DeckKey::Drop}}, "10 key drop"},
      {11, event::CamAdd{{3, "Desk cam", {Framing::Wide, Framing::Face, Framing::Hands, Framing::Stage}}},
       "11 cam_add 3 wide,face,hands,stage Desk cam"},
      {11, event::CamAdd{{4, "Phone", {}}}, "11 cam_add 4 - Phone"},
      {12, event::CamRemove{65535}, "12 cam_remove 65535"},
      {std::numeric_limits<Time>::max(), event::Drop{}, "18446744073709551615 drop"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_event(c.at, c.event), c.line);
}

TEST(Replay, FloatsAreTheShortestPlainDecimal) {
  struct Case {
    float value;
    const char* text;
  };
  // Digits are only as many as needed to read back the same float, and never in exponent form.
  // 16777217 does not fit a float and is already 16777216 before formatting. Floats near 3e10 lie
  // 2048 apart, so 30000000000 would read back as well but is no shorter than the stored value.
  const Case cases[] = {
      {120, "120"},
      {0.5f, "0.5"},
      {0.1f, "0.1"},
      {1e-7f, "0.0000001"},
      {-2.25f, "-2.25"},
      {16777217.0f, "16777216"},
      // Every 11-digit form that reads back is as short; the exact value wins the tie.
      {3e10f, "30000001024"},
  };
  for (const Case& c : cases) {
    // Hands serves as the carrier because its single field is a float.
    EXPECT_EQ(format_event(0, event::Hands{c.value}), std::string("0 hands ") + c.text) << c.text;
  }
}

}  // namespace
}  // namespace showdirector::replay
