/*
 * Checks that the embedded interface files can be found by exact name, that the main page mentions
 * its script, and that unknown names are not found.
 */
#include "shell/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace shell {
namespace {

TEST(EmbeddedUi, HoldsTheMainPageAndTheBridge) {
  const auto index = find_embedded_ui("index.html");
  ASSERT_TRUE(index);
  const std::string page(index->bytes.begin(), index->bytes.end());
  EXPECT_NE(page.find("zarnell.js"), std::string::npos);
  EXPECT_TRUE(find_embedded_ui("zarnell.js"));
  EXPECT_FALSE(find_embedded_ui("missing.html"));
  EXPECT_FALSE(find_embedded_ui("../CMakeLists.txt"));
  const auto files = embedded_ui();
  // Ascending path order is what a binary search by path would rely on.
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end(),
                             [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; }));
}

}  // namespace
}  // namespace shell
