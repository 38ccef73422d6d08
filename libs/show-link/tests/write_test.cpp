// Writing messages: one of every kind, with its exact compact text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "show_link/msg/msg.hpp"

namespace show_link::testing {
namespace {

using namespace msg;
using media::MediaAsk;
using media::MediaKey;

struct WriteCase {
  Msg msg;
  std::string text;
};

// The base of three rows. What isn't set here keeps its default, and the rows expect those members
// written too: null for the absent ones, false for the flags.
StageStatus stage_without_beat() {
  StageStatus s;
  s.playing = true;
  // A whole number, to show that a float keeps its fraction in the text: 128.0, not 128.
  s.bpm = 128;
  s.dmx = Dmx::Down;
  s.fixtures = Fixtures{8, std::nullopt};
  return s;
}

// Only the two ends are set, so the hex text shows the byte order: 0xAB and 0x0F give "ab", zeros,
// then "0f", with lower-case digits and the leading zero kept.
MediaKey key_of(std::uint8_t first, std::uint8_t last) {
  MediaKey::Bytes bytes{};
  bytes.front() = first;
  bytes.back() = last;
  return MediaKey(bytes);
}

// Compares whole texts, so key order, spacing and number format are all fixed here; a change to
// any of them breaks a row even if the message would still read back equal.
TEST(WriteMsg, EveryKindExactly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  StageStatus nan_bpm = stage_without_beat();
  // This one holds infinity, while the NaN above goes into a clock row. JSON has no number for
  // either, and both are written as null.
  nan_bpm.bpm = std::numeric_limits<double>::infinity();
  StageStatus full = stage_without_beat();
  full.track = "A";
  full.next = "B";
  full.beat = Beat{0.5, 3, 1000};
  full.section = "drop";
  full.fixtures.online = 7;
  full.dmx = Dmx::Ok;
  // Two digits for each of the 30 zero bytes between the ends of a 32-byte key.
  const std::string zeros(60, '0');

  // Absent values differ by kind: a cue, an ack or a studio's status leaves the key out, a stage's
  // status writes null. Empty `caps` are left out of a hello, but an empty catalog keeps both
  // arrays. The first ack sets its last member to 99 and the second names it `link_us`; neither
  // text shows it. The clock's 0.1f must come out as 0.1, not as the digits it gets when widened
  // to a double (0.10000000149...).
  const std::vector<WriteCase> rows = {
      {Msg{Hello{1, "studio", "0.1.0", "Zarnell Zovuzo", {}}},
       R"({"t":"hello","v":1,"app":"studio","ver":"0.1.0","name":"Zarnell Zovuzo"})"},
      {Msg{Hello{1, "studio", "0.1.0", "a\"b\nc\x01", {"x", "y"}}},
       R"({"t":"hello","v":1,"app":"studio","ver":"0.1.0","name":"a\"b\nc\u0001","caps":["x","y"]})"},
      {Msg{Cue{.id = "a", .seq = 3}}, R"({"t":"cue","id":"a","seq":3})"},
      {Msg{Cue{"a", 500, At::Bar, "drop", 3, "show"}},
       R"({"t":"cue","id":"a","hold_ms":500,"at":"bar","section":"drop","seq":3,"src":"show"})"},
      {Msg{Msg::Release{18446744073709551615u}}, R"({"t":"release","seq":18446744073709551615})"},
      {Msg{Signal{SignalKind::Gift, 4294967295u, true, 1700000000000}},
       R"({"t":"signal","kind":"gift","amount":4294967295,"big":true,"t_ms":1700000000000})"},
      {Msg{Ack{7, false, Why::NotNow, 1500, 99}}, R"({"t":"ack","seq":7,"ok":false,"why":"not_now","gk_us":1500})"},
      {Msg{Ack{.seq = 7, .ok = true, .link_us = 99}}, R"({"t":"ack","seq":7,"ok":true})"},
      {Msg{Fire{Fire::Section{"drop", 9, 5000}}},
       R"({"t":"fire","what":"section","kind":"drop","tag":9,"at_ms":5000})"},
      {Msg{Fire{Fire::Beat{3, 12, 5000}}}, R"({"t":"fire","what":"beat","n":3,"bar":12,"at_ms":5000})"},
      {Msg{Fire{Fire::Key{"k1"}}}, R"({"t":"fire","what":"key","id":"k1"})"},
      {Msg{Msg::Want{true}}, R"({"t":"want","beats":true})"},
      {Msg{Status{StudioStatus{false}}}, R"({"t":"status","live":false})"},
      {Msg{Status{StudioStatus{true, "r", 12}}}, R"({"t":"status","live":true,"room":"r","viewers":12})"},
      {Msg{Status{stage_without_beat()}},
       R"({"t":"status","track":null,"next":null,"playing":true,"bpm":128.0,"beat":null,"section":null,)"
       R"("blackout":false,"killed":false,"live_mode":false,"laser_armed":false,"dmx":"down",)"
       R"("fixtures":{"count":8,"online":null}})"},
      {Msg{Status{full}},
       R"({"t":"status","track":"A","next":"B","playing":true,"bpm":128.0,"beat":{"phase":0.5,"bar":3,"stamp_ms":1000},)"
       R"("section":"drop","blackout":false,"killed":false,"live_mode":false,"laser_armed":false,"dmx":"ok",)"
       R"("fixtures":{"count":8,"online":7}})"},
      {Msg{Status{nan_bpm}},
       R"({"t":"status","track":null,"next":null,"playing":true,"bpm":null,"beat":null,"section":null,)"
       R"("blackout":false,"killed":false,"live_mode":false,"laser_armed":false,"dmx":"down",)"
       R"("fixtures":{"count":8,"online":null}})"},
      {Msg{Catalog{{CatalogKey{"k1", "Strobe", true, false, true}}, {CatalogSection{"Intro", "intro", 0, 12.5}}}},
       R"({"t":"catalog","keys":[{"id":"k1","label":"Strobe","hold":true,"critical":false,"linkable":true}],)"
       R"("sections":[{"name":"Intro","kind":"intro","start":0.0,"end":12.5}]})"},
      {Msg{Catalog{}}, R"({"t":"catalog","keys":[],"sections":[]})"},
      {Msg{MediaAsk{key_of(0xAB, 0x0F), 7000, true, false, 4194304}},
       R"({"t":"media","key":"ab)" + zeros + R"(0f","port":7000,"audio":true,"video":false,"rcvbuf":4194304})"},
      {Msg{Msg::Keyframe{}}, R"({"t":"keyframe"})"},
      {Msg{Msg::Clock{12, 3, 127.5f, 5000}}, R"({"t":"clock","bar":12,"beat":3,"bpm":127.5,"at_ms":5000})"},
      {Msg{Msg::Clock{12, 3, 0.1f, 5000}}, R"({"t":"clock","bar":12,"beat":3,"bpm":0.1,"at_ms":5000})"},
      {Msg{Msg::Clock{12, 3, nan, 5000}}, R"({"t":"clock","bar":12,"beat":3,"bpm":null,"at_ms":5000})"},
      {Msg{Msg::Scene{"Main"}}, R"({"t":"scene","name":"Main"})"},
      {Msg{Msg::Live{"big_gift"}}, R"({"t":"live","what":"big_gift"})"},
      {Msg{Msg::Unknown{}}, R"({"t":"unknown"})"},
  };
  // EXPECT rather than ASSERT, so one wrong row doesn't hide the ones after it.
  for (const WriteCase& row : rows) EXPECT_EQ(row.msg.to_json(), row.text);
}

TEST(WriteMsg, TextEscapes) {
  const Msg scene{Msg::Scene{"q\" s\\ \b\t\n\f\r \x1f\x7f \xc3\xa9 \xf0\x9f\x8e\xb5 /"}};
  // The expected text changes from a raw to an ordinary literal halfway, because a raw one would
  // keep \x7f and the UTF-8 escapes as written instead of turning them into bytes.
  EXPECT_EQ(scene.to_json(), R"({"t":"scene","name":"q\" s\\ \b\t\n\f\r \u001f)"
                             "\x7f \xc3\xa9 \xf0\x9f\x8e\xb5 /\"}");
  // The length of 3 is needed: built from the pointer alone, the string would end at the zero byte
  // and hold just "a".
  EXPECT_EQ(Msg{Msg::Scene{std::string("a\0b", 3)}}.to_json(), R"({"t":"scene","name":"a\u0000b"})");
}

}  // namespace
}  // namespace show_link::testing
