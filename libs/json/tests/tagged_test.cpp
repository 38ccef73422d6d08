// Tagged elements whose tag comes first are read straight from the text; they
// must read exactly as the buffered road reads the same element with its tag
// further on: the same record, or the same error at the same position.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "json/text_source.hpp"
#include "records.hpp"

namespace fixture {

// An alternative that ignores unknown keys, and so would take a second tag
// as one of them if nothing stopped it.
struct Lenient {
  std::uint32_t a = 0;
  friend bool operator==(const Lenient&, const Lenient&) = default;
};
using Loose = std::variant<Lenient, Fog>;

}  // namespace fixture

template <>
inline constexpr auto json::shape<fixture::Lenient> =
    json::record("Lenient", json::field("a", &fixture::Lenient::a)).ignore_unknown();
template <>
inline constexpr auto json::shape<fixture::Loose> = json::internally_tagged<fixture::Loose>("Loose", "kind", "lenient", "fog");

namespace {

using fixture::Element;

// The element as JSON text with its tag first, or last.
std::string element(const std::string& tag, const std::string& members, bool tag_first) {
  const std::string tagged = R"("type":")" + tag + "\"";
  if (members.empty()) return "{" + tagged + "}";
  return tag_first ? "{" + tagged + "," + members + "}" : "{" + members + "," + tagged + "}";
}

// The record written back, or the error.
template <typename T>
std::string reading(const std::string& text, const json::Road& road) {
  const auto r = json::read<T>(text, road);
  return r ? json::write(*r) : r.error().message;
}

TEST(TaggedStraight, ReadsAsTheBufferedRoad) {
  struct Case {
    const char* tag;
    const char* members;
  };
  for (const Case& c : {
           Case{"fog", R"("density":2)"},
           Case{"fog", ""},
           Case{"model", R"("size":2,"inner":{"w":1,"look":2})"},
           // Kept whole as buffered content is copied: ascending, last value kept, whatever the road keeps.
           Case{"model", R"("face":{"b":1,"a":{"d":1,"c":2},"b":3})"},
           Case{"model", R"("face":{"b":1} , "size" : 3)"},
           // Content errors: the buffered rules' texts, positioned after the element.
           Case{"model", R"("inner":{"w":1,"w":2})"},
           Case{"model", R"("inner":{"look":-1})"},
           Case{"model", R"("inner":[1,2,3])"},
           Case{"model", R"("size":"x","inner":{"w":1,"w":2})"},
           Case{"model", R"("size":1,"size":2)"},
           Case{"fog", R"("density":1,"x":2)"},
           Case{"fog", R"("density":null)"},
       }) {
    for (const json::Road& road : {json::kTextRoad, json::kSceneTextRoad}) {
      const std::string first = element(c.tag, c.members, true), last = element(c.tag, c.members, false);
      EXPECT_EQ(reading<Element>(first, road), reading<Element>(last, road)) << first;
      // Inside a list, errors take their position where the list goes on.
      const std::string listed_first = "[" + first + " , {\"type\":\"fog\"}]";
      const std::string listed_last = "[" + last + " , {\"type\":\"fog\"}]";
      EXPECT_EQ(reading<std::vector<Element>>(listed_first, road), reading<std::vector<Element>>(listed_last, road))
          << listed_first;
    }
  }
}

TEST(TaggedStraight, ASyntaxErrorAfterAContentErrorWins) {
  // Buffering the element meets the syntax error before its record is read.
  EXPECT_EQ(reading<Element>(R"({"type":"model","size":"x","inner":{"w":1,}})", json::kTextRoad),
            "trailing comma at line 1 column 43");
}

TEST(TaggedStraight, ASecondTagFailsEvenWhereUnknownKeysAreIgnored) {
  EXPECT_EQ(reading<fixture::Loose>(R"({"kind":"lenient","a":1,"kind":"lenient"})", json::kTextRoad),
            "duplicate field `kind` at line 1 column 30");
  // A nested key of the tag's name is any other key.
  EXPECT_EQ(reading<fixture::Loose>(R"({"kind":"lenient","a":1,"other":{"kind":2}})", json::kTextRoad),
            R"({"kind":"lenient","a":1})");
}

TEST(TaggedStraight, ReadingAgainAfterAFailureStartsClean) {
  // The first element fails straight and is read again buffered; the next
  // one is read straight from where the first ended.
  const auto r = json::read<std::vector<Element>>(
      R"([{"type":"model","inner":{"w":1,"look":2},"face":{"b":1,"b":2}}, {"type":"fog","density":3}])");
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[1], Element{fixture::Fog{3}});
}

// Buffered content holds numbers as values, without the text's spelling.
TEST(TaggedStraight, BufferRulesDropTheSpellingOfNumbers) {
  json::TextSource source("[12, 1.50]");
  ASSERT_TRUE(source.begin_array());
  ASSERT_EQ(source.next_item(), 1);
  ASSERT_EQ(source.peek(), json::Peek::Number);
  json::Number n;
  ASSERT_TRUE(source.take_number(n));
  EXPECT_EQ(n.text, "12");
  const bool was = source.use_buffer_rules(true);
  EXPECT_FALSE(was);
  ASSERT_EQ(source.next_item(), 1);
  ASSERT_EQ(source.peek(), json::Peek::Number);
  ASSERT_TRUE(source.take_number(n));
  EXPECT_TRUE(n.text.empty());
  EXPECT_EQ(n.d, 1.5);
}

}  // namespace
