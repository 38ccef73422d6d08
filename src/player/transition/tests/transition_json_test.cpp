/*
 * Pins the JSON form of a transition, where reading forgives absent and unknown keys but refuses
 * repeated keys, unknown kinds and numbers out of range, and writing gives one fixed text.
 */
#include "player/transition/transition_json.hpp"

#include <gtest/gtest.h>

namespace {

using player::transition::Kind;
using player::transition::Transition;

TEST(TransitionJson, ReadTable) {
  // Whatever the text leaves out becomes fade or 400; an array fills kind, then ms, by position
  // and may stop early.
  const std::pair<const char*, Transition> cases[] = {
      {R"({"kind": "zoom"})", {Kind::Zoom, 400}},
      {"{}", {Kind::Fade, 400}},
      {"[]", {Kind::Fade, 400}},
      {R"(["wipe"])", {Kind::Wipe, 400}},
      {R"(["cut", 0])", {Kind::Cut, 0}},
      {R"({"ms": 4294967295, "other": 1})", {Kind::Fade, 4294967295u}},
      {R"({"kind": {"wipe": null}})", {Kind::Wipe, 400}},
  };
  for (const auto& [text, want] : cases) {
    auto got = json::read<Transition>(text);
    ASSERT_TRUE(got) << text << ": " << got.error().message;
    EXPECT_EQ(*got, want) << text;
  }
}

TEST(TransitionJson, Rejected) {
  auto slide = json::read<Transition>(R"({"kind": "slide"})");
  ASSERT_FALSE(slide);
  EXPECT_NE(slide.error().message.find("unknown variant `slide`, expected one of `cut`, `fade`, `wipe`, `zoom`"),
            std::string::npos)
      << slide.error().message;
  // 4294967296 is one more than 32 unsigned bits hold. A third array element is refused, although
  // an unknown object key is ignored.
  for (const char* text : {R"({"ms": -1})", R"({"ms": 1.5})", R"({"ms": 4294967296})", R"(["fade", 400, 1])",
                           R"({"ms": 1, "ms": 2})", R"({"kind": 2})"})
    EXPECT_FALSE(json::read<Transition>(text)) << text;
}

TEST(TransitionJson, WrittenWithBothKeysKindFirst) {
  EXPECT_EQ(json::write(Transition{}), R"({"kind":"fade","ms":400})");
  EXPECT_EQ(json::write(Transition{Kind::Cut, 0}), R"({"kind":"cut","ms":0})");
}

}  // namespace
