/*
 * Follows lists of object keys through one parsed document with find, which returns a pointer into
 * it: the root for an empty list, and null where the path breaks off.
 */
#include "json/path.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"

namespace json {
namespace {

TEST(FindPath, FollowsObjectMembersOnly) {
  const Value doc = *parse(R"({"a":{"b":[1],"c":null},"d":2})");
  EXPECT_EQ(find(doc, {}), &doc);
  ASSERT_TRUE(find(doc, {"a", "b"}));
  EXPECT_EQ(*find(doc, {"a", "b"}), Value(Array{Value(1)}));
  ASSERT_TRUE(find(doc, {"a", "c"}));
  EXPECT_TRUE(find(doc, {"a", "c"})->is_null());
  EXPECT_FALSE(find(doc, {"a", "x"}));
  EXPECT_FALSE(find(doc, {"d", "e"}));      // through a number
  EXPECT_FALSE(find(doc, {"a", "b", "0"}));  // arrays are not indexed
}

}  // namespace
}  // namespace json
